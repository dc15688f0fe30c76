// The in-memory world behind the host stand-in of the Win32 calls. Each
// test resets it, describes the machine (files, settings files, registry,
// version resources, windows of other programs, answers to message boxes)
// and afterwards reads what the launcher did (programs started, boxes
// shown, windows and timers, trace lines).
#ifndef HOST_STANDIN_FAKE_WIN32_H
#define HOST_STANDIN_FAKE_WIN32_H

#include <windows.h>

#include <stdarg.h>

#include <initializer_list>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct VersionResource {
    UINT cbFixed = sizeof(VS_FIXEDFILEINFO);   // length VerQueryValueA reports
    DWORD dwFileVersionMS = 0;
    DWORD dwFileVersionLS = 0;
    bool bInfoFails = false;                   // GetFileVersionInfoA fails
    bool bQueryFails = false;                  // VerQueryValueA fails
};

struct RegValue {
    DWORD dwType = REG_SZ;
    std::vector<BYTE> data;
};

struct MessageBoxCall {
    HWND hOwner;
    std::string sText;
    std::string sCaption;
    bool bCaptionNull;
    UINT uType;
    // A box of MessageBoxW: its texts as given, and as UTF-8 in sText and
    // sCaption.
    bool bWide = false;
    std::u16string wsText;
    std::u16string wsCaption;
};

struct Window {
    HWND hWnd;
    std::string sClass;
    std::string sTitle;
    WNDPROC pfnProc;          // null for windows of other programs
    HINSTANCE hInstance;
    DWORD dwStyle;
    DWORD dwExStyle;
    int x, y, cx, cy;
    HWND hParent;
    HMENU hMenu;
    LPVOID lpParam;
    bool bAlive;
    LONG lUserData;           // GWL_USERDATA
};

struct Timer {
    HWND hWnd;
    UINT_PTR uId;
    UINT uElapse;
    TIMERPROC pfn;
};

// A SetErrorMode call, with how much had touched files before it.
struct ErrorModeCall {
    UINT uMode;
    size_t nLibrariesBefore;   // LoadLibraryExA calls
    size_t nIniReadsBefore;    // settings-file reads
    size_t nKeysBefore;        // registry keys opened
};

// A ShellExecuteA call; a null string argument is kept as nullopt.
struct ShellExecuteCall {
    HWND hWnd;
    std::optional<std::string> sVerb;
    std::optional<std::string> sFile;
    std::optional<std::string> sParameters;
    std::optional<std::string> sDirectory;
    INT nShow;
    UINT_PTR uResult = 0;   // what the call returned
    bool bEx = false;       // a ShellExecuteExA call, with these flags
    ULONG fMask = 0;
};

// A process that CreateProcessA or ShellExecuteExA started: it runs until
// the test ends it (EndProcess). Its process and thread handles stay open
// until CloseHandle.
struct Process {
    std::string sCmd;            // its command line (UTF-8)
    BOOL bInheritHandles = FALSE;
    DWORD dwCreationFlags = 0;
    bool bEnded = false;
    bool bProcessOpen = true;
    bool bThreadOpen = true;     // a shell's start gives no thread handle
    // Its id (0: that of its place, 0x100 + 4 * its index), and its
    // parent's, as the process list names them.
    DWORD dwId = 0;
    DWORD dwParentId = 0;
    bool bRefusesOpen = false;   // OpenProcess is denied (an elevated process)
};

// A handle that OpenProcess gave: the process it names, open until closed.
struct OpenedProcess {
    size_t nProcess;
    bool bOpen = true;
};

// A list that CreateToolhelp32Snapshot took: (id, parent id) of each
// process that ran then, and where Process32Next stands.
struct ProcessList {
    std::vector<std::pair<DWORD, DWORD>> entries;
    size_t nNext = 0;
    bool bOpen = true;
};

// A first-in first-out list on one vector. A std::deque allocates its
// blocks even while empty, and the fuzz target makes a world for every
// input it runs.
template <class T> struct Fifo {
    std::vector<T> items;
    size_t nHead = 0;

    Fifo() = default;
    Fifo(std::initializer_list<T> l) : items(l) {}
    Fifo &operator=(std::initializer_list<T> l)
    {
        items = l;
        nHead = 0;
        return *this;
    }
    void assign(size_t n, const T &v)
    {
        items.assign(n, v);
        nHead = 0;
    }
    void push_back(const T &v) { items.push_back(v); }
    bool empty() const { return nHead == items.size(); }
    size_t size() const { return items.size() - nHead; }
    T &front() { return items[nHead]; }
    const T &front() const { return items[nHead]; }
    void pop_front()
    {
        if (++nHead == items.size())
            clear();
    }
    void clear()
    {
        items.clear();
        nHead = 0;
    }
};

struct World {
    // Module and settings files. Every path of the world (the module, the
    // files, the settings files, the current folder) is UTF-8, as the wide
    // calls see it; the ANSI calls take and give paths in code page
    // uAnsiCodePage. Where that code page lacks a letter, the ANSI calls
    // spell it as Windows does with its best-fit tables: a look-alike for the
    // few the stand-in knows (the Polish L with stroke as L, the German
    // umlauts as their plain vowels, full-width forms of ASCII as ASCII,
    // the full-width quotation mark as '"'), else '?'.
    std::string sModulePath = "D:\\SETUP.EXE";
    // GetModuleFileNameW, GetShortPathNameW and SetCurrentDirectoryW, looked
    // up in the kernel library: Windows NT and later have them.
    bool bKernelHasWidePaths = true;
    int nModuleNameCallsA = 0;                     // GetModuleFileNameA calls
    // The current folder: SetCurrentDirectoryW sets it, and a path of the
    // ANSI calls that starts with ".\\" or is "." is taken below it.
    std::string sCurrentDir = "C:\\WINDOWS";
    // Drives ("E:") whose volume keeps no short names (exFAT, NTFS with 8.3
    // names off): there GetShortPathNameW gives the long path back.
    std::set<std::string> noShortNameDrives;
    std::map<std::string, std::string> iniFiles;   // path -> file text
    std::vector<std::string> iniReads;             // files the profile calls were asked for

    // Kernel library probe and dynamic loading
    bool bKernelLoads = true;                      // also: GetModuleHandleA finds it
    bool bKernelHasDiskFreeEx = true;
    std::string sSystemDir = "C:\\WINDOWS\\SYSTEM32";
    bool bVersionDllLoads = true;
    std::vector<std::string> librariesLoaded;
    // Whether LoadLibraryExA and RegOpenKeyA are recorded, in
    // librariesLoaded and regOpened (the counts of ErrorModeCall with
    // them). The fuzz target reads neither and turns it off: a record of a
    // full path is an allocation, at every look for the reader.
    bool bRecordOpens = true;
    int nLibrariesHeld = 0;
    // Activation contexts (Windows XP on): the kernel exports
    // ActivateActCtx, and the manifest's context resolves the bare name
    // COMCTL32.DLL to the system's version 6 library, which then loads.
    bool bKernelHasActCtx = false;
    // Where libraries loaded by their bare names come from. The system's
    // own libraries in sSystemDir, by name ("UXTHEME.DLL"), which a load by
    // their full path finds. SetDefaultDllDirectories (Windows 8 on) and
    // SetDllDirectoryA (XP SP1 on) are found in the kernel library only
    // where a test says so. A bare name is taken from the modules already
    // in the process first, then, unless the default search was limited to
    // the system folder, from the program's folder when a file of that
    // name lies there, else from the system folder. COMCTL32 of version 6
    // pulls in UXTHEME.DLL by its bare name as it loads.
    std::set<std::string> systemLibraries;
    bool bKernelHasDefaultDllDirs = false;
    bool bKernelHasSetDllDirectory = false;
    DWORD dwDefaultDllDirs = 0;                    // what SetDefaultDllDirectories set
    std::optional<std::string> sDllDirectory;      // what SetDllDirectoryA set
    std::optional<size_t> nLibrariesAtDllSearch;   // LoadLibraryExA calls before either was called
    std::map<std::string, std::string> modules;    // base name, lower case -> path loaded from
    std::vector<std::string> bareNameLoads;        // path each bare-name load of the system's code came from
    // GetLongPathNameA and GetLongPathNameW (Windows 98 and 2000 on).
    bool bKernelHasLongPaths = true;

    // Platform version
    bool bVersionExFails = false;
    DWORD dwPlatformId = VER_PLATFORM_WIN32_NT;

    // Files: existence, short names, version resources. A file is added by
    // its long path; its folders exist as long as a file lies below them.
    // A path names a file or folder when each of its names is the long or
    // the short name of one, without regard to case. Short names follow
    // from long ones as on a FAT or NTFS volume that makes 8.3 names:
    //   - a name that already has the 8.3 form (1 to 8 characters, at most
    //     one dot and 1 to 3 after it, no blank, none of "*+,/:;<=>?[\]|)
    //     is its own short name, spelled as it was added;
    //   - any other loses its blanks and every dot but the last, has
    //     +,;=[] turned into '_', and becomes its first 6 characters in
    //     upper case, "~N" and the first 3 characters after the last dot in
    //     upper case: "Program Files" -> PROGRA~1, "Acrobat Reader 5.0" ->
    //     ACROBA~1.0, "Setup Launcher.exe" -> SETUPL~1.EXE.
    //   a name with a letter outside ASCII is never its own short name,
    //   and each such letter becomes '_' in it ("Łukasz" -> _UKASZ~1);
    //   N counts the long names of the same folder that give the same six
    //   characters and extension, in alphabetical order without regard to
    //   case (Windows counts in order of creation; Wine makes hashed names).
    // GetShortPathNameA fails (0) for a path that names nothing, and spells
    // the drive as given and every other name by its short name. OpenFile
    // fails for a path of 128 characters or more, as the real call does
    // (its OFSTRUCT holds 128 with the NUL). Files come and go through
    // AddFile, RemoveFile and SetIni only: the look-ups are kept until then.
    std::set<std::string> files;
    std::set<std::string> shortNameFails;          // paths whose folder cannot be read
    std::map<std::string, VersionResource> versions;   // by long or short path
    bool bGlobalAllocFails = false;
    int nGlobalBlocksHeld = 0;

    // Registry: key path below HKLM -> its default value, if any
    std::map<std::string, std::optional<RegValue>> regKeys;
    std::vector<std::string> regOpened;
    int nRegKeysHeld = 0;

    // Program starts
    std::vector<std::string> execs;
    std::vector<UINT> execShows;
    Fifo<UINT> execCodes;                          // next start codes; 33 when empty
    // WinExec of a command whose program is not a file of the world fails
    // with ERROR_FILE_NOT_FOUND (2), as the real call does; a code from
    // execCodes still comes first.
    std::vector<UINT> execResults;                 // what each WinExec returned, known to onExec
    std::function<void(const std::string &)> onExec;
    // CreateProcessA goes by the same rules and lists (execs, execShows,
    // execCodes, execErrors, execResults, onExec): a code below 32 fails it
    // with that last error. Its show state is wShowWindow where the startup
    // information says so, else SW_SHOWDEFAULT. A start that would wait
    // (WaitForSingleObject with a time-out on a process that runs) fails
    // the test: the real call would hang the watch.
    std::vector<std::string> processStarts;        // CreateProcessA's command lines
    std::vector<Process> processes;                // and the shell's, in start order

    // String table and message boxes. The entries are held as LoadStringA
    // hands them out on a system of the ANSI code page uAnsiCodePage; a
    // load cut short never splits a character of two bytes of code page
    // 932, 936, 949 or 950.
    UINT uAnsiCodePage = 1252;
    std::map<UINT, std::string> strings;
    // The same table as stored, in UTF-16, for LoadStringW. An ID held only
    // in strings loads through LoadStringW as its bytes read in code page
    // uAnsiCodePage; one held only here loads through LoadStringA converted
    // to uAnsiCodePage, a character the code page lacks becoming '?'.
    // MultiByteToWideChar and WideCharToMultiByte know the code pages 1250,
    // 1251, 1252, 932, 936, 949 and UTF-8 (CP_UTF8); CP_ACP is uAnsiCodePage.
    std::map<UINT, std::u16string> wideStrings;
    bool bUser32HasWide = true;                    // GetProcAddress finds LoadStringW, MessageBoxW, wsprintfW
    Fifo<int> boxAnswers;                          // next results; IDOK when empty
    std::vector<MessageBoxCall> boxes;
    std::function<void(const MessageBoxCall &)> onBox;

    // Windows, timers and the message queue
    std::vector<WNDCLASSA> classes;
    std::vector<std::string> classNames;
    bool bRegisterClassFails = false;
    bool bCreateWindowFails = false;
    std::vector<Window> windows;
    std::vector<Timer> timers;
    bool bSetTimerFails = false;
    Fifo<MSG> queue;
    // With the queue empty and no timer no message can ever come, and the
    // real GetMessageA would wait forever: the stand-in returns -1 and
    // fails the test, unless the test set bStarveExpected. A test stops a
    // watch that would go on by setting nMaxTicks (GetMessageA then returns
    // -1 and sets bStopped); a watch that no test stops fails the test
    // after kTickGuard ticks.
    unsigned long long nClockMs = 0;
    int nTicksDelivered = 0;
    int nMaxTicks = 0;                             // the test stops the watch after so many ticks
    bool bStopped = false;                         // ... and did
    bool bStarveExpected = false;
    bool bStarved = false;                         // GetMessageA found nothing could ever come
    std::function<void(int nTick)> onTick;         // before each timer message is handed out
    // MsgWaitForMultipleObjects, with nothing to report, lets time pass to
    // the next tick: what onTick has happen before it (a process ends, a
    // message comes) is answered first, then the timer's message is due
    // and PeekMessageA hands it out. It reports only input that came after
    // the last PeekMessageA, as the platform does.
    bool bTickDue = false;
    size_t nQueueAtPeek = 0;
    // Trace lines of the watcher, each as formatted; with bKeepTraces off
    // they are only handed to onTrace (the fuzz target runs thousands of
    // watches a second and reads none of them back).
    std::vector<std::string> traces;
    bool bKeepTraces = true;
    std::function<void(const char *pszLine)> onTrace;

    // Error mode and the thread's last error
    UINT uErrorMode = 0;
    std::vector<ErrorModeCall> errorModes;
    DWORD dwLastError = 0;
    Fifo<DWORD> execErrors;                        // last error of each failed WinExec; its code when empty

    // SHELL32, loaded at run time, and its ShellExecuteA
    bool bShell32Loads = true;
    bool bShell32HasShellExecute = true;           // ShellExecuteA and ShellExecuteExA
    std::vector<ShellExecuteCall> shellExecs;
    Fifo<UINT_PTR> shellCodes;                     // next results; 42 (started) when empty
    std::function<void(const ShellExecuteCall &)> onShellExecute;
    // The process list (Toolhelp32: CreateToolhelp32Snapshot, Process32First
    // and Process32Next, found in the kernel library only where
    // bKernelHasToolhelp: Windows NT 4.0 lacks them) names the processes
    // that have not ended, in start order. OpenProcess opens a process that
    // has not ended, or one that has while a handle on it is still open,
    // as the platform keeps its object; any other id fails with
    // ERROR_INVALID_PARAMETER, one that refuses with ERROR_ACCESS_DENIED.
    // An id goes to a new process (AddProcess) only once no handle on the
    // ended one that had it is open. Every wait on such a handle, and each
    // one's CloseHandle, goes by the same rules as for the started ones.
    bool bKernelHasToolhelp = true;
    bool bProcessListFails = false;                // CreateToolhelp32Snapshot fails
    std::vector<ProcessList> processLists;
    std::vector<OpenedProcess> openedProcesses;
    std::vector<DWORD> processOpens;               // the ids OpenProcess was asked for
    std::function<void(DWORD dwId)> onOpenProcess; // before OpenProcess looks for the id
    // Named mutexes: the number of open handles by name (a test holds a
    // name for another program, as HoldMutex does). A name with a
    // backslash is refused (ERROR_PATH_NOT_FOUND: no such namespace).
    std::map<std::string, int> mutexes;
    std::vector<std::string> mutexHandles;         // the name of each handle CreateMutexA gave
    // PostMessageA to a window of another program, and the windows
    // SetForegroundWindow was called on (it refuses where bForegroundLocked).
    std::vector<MSG> foreignPosts;
    std::vector<HWND> foregrounds;
    bool bForegroundLocked = false;

    // ShellExecuteExA (found where ShellExecuteA is) with SEE_MASK_NOCLOSEPROCESS
    // gives the handle of the process it started, unless the shell had
    // another program start it.
    bool bShellGivesNoProcess = false;

    // The user's languages: the locale's (GetUserDefaultLangID, every
    // Windows) and the interface's (GetUserDefaultUILanguage, only where
    // the kernel has it: Windows 2000 and Me on).
    LANGID wUserLangId = 0x0409;
    LANGID wUserUILanguage = 0x0409;
    bool bKernelHasUILanguage = true;

    // Programs for documents, by extension without regard to case (".pdf"
    // -> "C:\Viewer\Viewer.exe"). FindExecutableA answers from it for a
    // file that exists (SE_ERR_FNF otherwise, SE_ERR_NOASSOC without a
    // program); ShellExecuteA refuses to open a file of another extension
    // than .exe, .com or .bat that has none (SE_ERR_NOASSOC).
    std::map<std::string, std::string> associations;
    bool bShell32HasFindExecutable = true;
    std::vector<std::string> findExecutables;      // the files asked about
};

// Ticks after which a watch that the test does not stop counts as one
// that never ends (about 11 days of 5-second ticks).
const int kTickGuard = 200000;

World &W();
void Reset();

// Helpers for tests.
void AddFile(const std::string &sPath);
void RemoveFile(const std::string &sPath);
void SetIni(const std::string &sPath, const std::string &sText);   // also adds the file
// A path of the world (UTF-8) as the ANSI calls spell it, and back.
std::string ToAnsi(const std::string &sUtf8);
std::string FromAnsi(const std::string &sAnsi);
void SetAppPath(const std::string &sEntry, const std::string &sValue);   // "AcroRd32.exe" or "Acrobat.exe"
std::string AppPathKey(const std::string &sEntry);
HWND AddForeignWindow(const std::string &sClass, const std::string &sTitle);
// The process handle of processes[nIndex], and its end.
HANDLE ProcessHandle(size_t nIndex);
void EndProcess(size_t nIndex);
DWORD ProcessId(size_t nIndex);
// A process that another one started (no handle of it is the launcher's),
// with a new id, or dwId where the test reuses one; its index.
size_t AddProcess(DWORD dwParentId, DWORD dwId = 0);
// A named mutex held by another program.
void HoldMutex(const std::string &sName);
void CloseForeignWindow(HWND hWnd);
const Window *FindOwnWindow();
HINSTANCE TestInstance();
std::string Lower(const std::string &s);

}  // namespace fake

namespace fake {
// UTF-8 and UTF-16 of the same text, for tests and the wide boxes.
std::u16string Utf8ToUtf16(const std::string &s);
std::string Utf16ToUtf8(const std::u16string &s);
// iconv's name of a code page the stand-in knows (1250-1252, 932, 936,
// 949, UTF-8), or nullptr.
const char *IconvName(unsigned nCodePage);
}  // namespace fake

// Formats like wsprintfA, for the trace capture.
int StandinVsprintf(char *pOut, const char *pFmt, va_list ap);

#endif
