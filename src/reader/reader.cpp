// Acrobat Reader is found through the registry's application paths. The
// programs are started without waiting for them (an installer that must run
// elevated through the shell); only the installer's process handle is used,
// for the watcher to ask whether it has ended.
#include "reader.h"
#include "../launcher/settings.h"
#include "../launcher/textbuf.h"
#include "../launcher/libraries.h"

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L   // Windows Vista on
#endif

typedef BOOL (WINAPI *PFN_SHELLEXECUTEEXA)(SHELLEXECUTEINFOA *);

static const char c_szAppPathsBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
static const LPCSTR c_rgszReaderEntries[] = {
    "App Paths\\AcroRd32.exe",
    "App Paths\\Acrobat.exe",
};
#define READER_ENTRY_COUNT (sizeof(c_rgszReaderEntries) / sizeof(c_rgszReaderEntries[0]))

// Zero but for what each start sets.
static STARTUPINFOA s_si;
static SHELLEXECUTEINFOA s_sei;

// Starts a program with its window shown, without waiting for it: the
// command line szFile, or, through the shell's ShellExecuteExA where
// pfnShell is given, the file szFile with the arguments szArgs (or none)
// in the folder szDir (or the current one). 1 when it started; its process
// handle then goes to *phProcess where one is asked for (null when the
// shell had another program start it). Neither handle is ever closed: the
// launcher ends soon after.
// The programs started get the system's default error mode, not the quiet
// one the launcher probes drives with: an installer that asks for its disc,
// a reader opening a file on an empty drive, must have the system's box.
// Setting the mode leaves the thread's last error alone, which
// StartInstaller reads after the start.
static int StartProgram(PFN_SHELLEXECUTEEXA pfnShell, LPSTR szFile, LPCSTR szArgs, LPCSTR szDir,
                        HANDLE *phProcess)
{
    PROCESS_INFORMATION pi;
    UINT uQuiet = SetErrorMode(0);
    BOOL bStarted;

    if (pfnShell) {
        s_sei.cbSize = sizeof(s_sei);
        s_sei.fMask = SEE_MASK_NOCLOSEPROCESS;
        s_sei.lpVerb = "open";
        s_sei.lpFile = szFile;
        s_sei.lpParameters = szArgs;
        s_sei.lpDirectory = szDir;
        s_sei.nShow = SW_SHOW;
        bStarted = pfnShell(&s_sei);
        pi.hProcess = s_sei.hProcess;
    } else {
        s_si.cb = sizeof(s_si);
        s_si.dwFlags = STARTF_USESHOWWINDOW;
        s_si.wShowWindow = SW_SHOW;
        bStarted = CreateProcessA(NULL, szFile, NULL, NULL, FALSE, 0, NULL, NULL, &s_si, &pi);
    }
    SetErrorMode(uQuiet);
    if (bStarted && phProcess) {
        *phProcess = pi.hProcess;
        LauncherSettings.dwInstallerId = pfnShell ? 0 : pi.dwProcessId;
    }
    return bStarted ? 1 : 0;
}

static int FileExists(LPCSTR szPath)
{
    OFSTRUCT of;

    if (!szPath[0])
        return 0;
    return OpenFile(szPath, &of, OF_EXIST) != HFILE_ERROR;
}

// Reads the default value of an application-path key as a path. A value
// that fills the buffer without a terminating NUL does not fit.
static int ReadAppPath(HKEY hKey, LPSTR szValue, DWORD cbValue)
{
    DWORD cbData = cbValue;
    DWORD i;

    if (RegQueryValueExA(hKey, "", NULL, NULL, (LPBYTE)szValue, &cbData) != ERROR_SUCCESS)
        return 0;
    for (i = 0; i < cbData; i++) {
        if (!szValue[i])
            return 1;
    }
    if (cbData == cbValue)
        return 0;
    szValue[cbData] = '\0';   // a value stored without its NUL
    return 1;
}

int CheckAcrobatReader(void)
{
    char szKey[PATH_CCH];
    char szValue[PATH_CCH];
    HKEY hKey;
    DWORD cchShort;
    int nResult = 0;
    UINT i;

    for (i = 0; i < READER_ENTRY_COUNT && !nResult; i++) {
        if (!JoinPath(szKey, PATH_CCH, c_szAppPathsBase, c_rgszReaderEntries[i]))
            continue;
        if (RegOpenKeyA(HKEY_LOCAL_MACHINE, szKey, &hKey) != ERROR_SUCCESS)
            continue;
        if (ReadAppPath(hKey, szValue, sizeof(szValue))) {
            // The short form keeps blanks out of the document command. When
            // it cannot be had, the entry counts as absent, so that
            // szReaderPath only ever names the file just tested.
            cchShort = GetShortPathNameA(szValue, LauncherSettings.szReaderPath, PATH_CCH);
            if (cchShort == 0 || cchShort >= PATH_CCH)
                LauncherSettings.szReaderPath[0] = '\0';
            else if (FileExists(LauncherSettings.szReaderPath))
                nResult = 1;
        }
        RegCloseKey(hKey);
    }
    return nResult;
}

typedef DWORD (WINAPI *PFN_GETFILEVERSIONINFOSIZEA)(LPCSTR, LPDWORD);
typedef BOOL (WINAPI *PFN_GETFILEVERSIONINFOA)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL (WINAPI *PFN_VERQUERYVALUEA)(LPCVOID, LPCSTR, LPVOID *, PUINT);
typedef HINSTANCE (WINAPI *PFN_FINDEXECUTABLEA)(LPCSTR, LPCSTR, LPSTR);
typedef void (*PFN_ANY)(void);

// VERSION.DLL and SHELL32.DLL are not among the libraries that every
// Windows takes from its own directory, so they are loaded by their full
// system path (LoadSystemDll). Neither is imported: the loader looks for an
// import beside the program first.

DWORD GetAcrobatVersion(LPCSTR szPath)
{
    PFN_GETFILEVERSIONINFOSIZEA pfnSize;
    PFN_GETFILEVERSIONINFOA pfnInfo;
    PFN_VERQUERYVALUEA pfnQuery;
    HMODULE hVersion;
    LPVOID pBlock;
    VS_FIXEDFILEINFO *pFixed = NULL;
    UINT cbFixed = 0;
    DWORD dwHandle = 0;
    DWORD cbInfo;
    DWORD dwVersion = 0;

    hVersion = LoadSystemDll("VERSION.DLL");
    if (!hVersion)
        return 0;
    pfnSize = (PFN_GETFILEVERSIONINFOSIZEA)(PFN_ANY)GetProcAddress(hVersion, "GetFileVersionInfoSizeA");
    pfnInfo = (PFN_GETFILEVERSIONINFOA)(PFN_ANY)GetProcAddress(hVersion, "GetFileVersionInfoA");
    pfnQuery = (PFN_VERQUERYVALUEA)(PFN_ANY)GetProcAddress(hVersion, "VerQueryValueA");
    if (pfnSize && pfnInfo && pfnQuery) {
        cbInfo = pfnSize(szPath, &dwHandle);
        if (cbInfo) {
            // A fixed block: its handle is its address.
            pBlock = (LPVOID)GlobalAlloc(GMEM_FIXED, cbInfo);
            if (pBlock) {
                if (pfnInfo(szPath, dwHandle, cbInfo, pBlock)
                    && pfnQuery(pBlock, "\\", (LPVOID *)&pFixed, &cbFixed)
                    && pFixed && cbFixed == sizeof(VS_FIXEDFILEINFO))
                    dwVersion = pFixed->dwFileVersionMS;
                GlobalFree((HGLOBAL)pBlock);
            }
        }
    }
    FreeLibrary(hVersion);
    return dwVersion;
}

int IsReaderNewEnough(void)
{
    return GetAcrobatVersion(LauncherSettings.szReaderPath) >= LauncherSettings.dwRequiredVersion;
}

// Starts the program szProgram names on the document; 1 when it started.
static int OpenWith(LPCSTR szProgram)
{
    char szCmd[PATH_CCH];
    LPCSTR ppParts[5];

    if (!FileExists(szProgram) || !LauncherSettings.szPdfPath[0])
        return 0;
    // Both paths quoted: a blank in either must not split it. A command
    // that does not fit is not started at all.
    ppParts[0] = "\"";
    ppParts[1] = szProgram;
    ppParts[2] = "\" \"";
    ppParts[3] = LauncherSettings.szPdfPath;
    ppParts[4] = "\"";
    if (!ConcatText(szCmd, PATH_CCH, ppParts, 5))
        return 0;
    return StartProgram(NULL, szCmd, NULL, NULL, NULL);
}

int OpenPdfDocument(void)
{
    return OpenWith(LauncherSettings.szReaderPath);
}

int OpenDiscViewer(void)
{
    char szLong[PATH_CCH];
    char szShort[PATH_CCH];
    DWORD cchShort;

    // Below the program's own folder, spelled as the reader's path is: its
    // short form, and none when that cannot be had (the file is missing).
    if (!LauncherSettings.szViewerPath[0]
        || !JoinPath(szLong, PATH_CCH, LauncherSettings.szExeDir, LauncherSettings.szViewerPath))
        return 0;
    cchShort = GetShortPathNameA(szLong, szShort, PATH_CCH);
    if (cchShort == 0 || cchShort >= PATH_CCH)
        return 0;
    return OpenWith(szShort);
}

// SHELL32's ShellExecuteExA, by the system library's full path; null when
// it cannot be had. *phShell is the library, to be let go once unused.
static PFN_SHELLEXECUTEEXA GetShellExecuteEx(HMODULE *phShell)
{
    *phShell = LoadSystemDll("SHELL32.DLL");
    if (!*phShell)
        return NULL;
    return (PFN_SHELLEXECUTEEXA)(PFN_ANY)GetProcAddress(*phShell, "ShellExecuteExA");
}

int OpenInAnyViewer(void)
{
    char szViewer[PATH_CCH];
    HMODULE hShell;
    PFN_FINDEXECUTABLEA pfnFind;
    PFN_SHELLEXECUTEEXA pfnShell;

    if (!LauncherSettings.bAnyViewer || !LauncherSettings.szPdfPath[0])
        return 0;
    pfnShell = GetShellExecuteEx(&hShell);
    if (!hShell)
        return 0;
    pfnFind = (PFN_FINDEXECUTABLEA)(PFN_ANY)GetProcAddress(hShell, "FindExecutableA");
    // Asking for the program first keeps the shell from showing its own
    // "Open with" box when there is none.
    if (pfnFind && pfnShell
        && (UINT_PTR)pfnFind(LauncherSettings.szPdfPath, NULL, szViewer) > 32
        && StartProgram(pfnShell, LauncherSettings.szPdfPath, NULL, NULL, NULL))
        return 1;   // SHELL32 stays loaded: the shell may still be at work
    FreeLibrary(hShell);
    return 0;
}

// The shell starts the installer, asking the user for consent to run it
// elevated. 1 when it did. SHELL32 stays loaded once called: the shell may
// still be at work on that start when the call returns.
static int StartInstallerElevated(LPSTR szProgram, LPCSTR szArgs)
{
    char szDir[PATH_CCH];
    LPCSTR ppDir[2];
    HMODULE hShell;
    PFN_SHELLEXECUTEEXA pfnShell;

    // The folder with a backslash: "D:\" is the drive's root, where "D:"
    // alone would name the drive's current directory.
    ppDir[0] = LauncherSettings.szExeDir;
    ppDir[1] = "\\";
    if (!ConcatText(szDir, PATH_CCH, ppDir, 2))
        return 0;
    pfnShell = GetShellExecuteEx(&hShell);
    if (!pfnShell) {
        if (hShell)
            FreeLibrary(hShell);
        return 0;
    }
    return StartProgram(pfnShell, szProgram, szArgs[0] ? szArgs : NULL, szDir,
                        &LauncherSettings.hInstallerProcess);
}

int StartInstaller(void)
{
    char szFile[PATH_CCH];
    char szProgram[PATH_CCH];
    char szArgs[PATH_CCH];
    LPCSTR ppParts[4];

    // The disc's installer itself, or for a package the system's own
    // Windows Installer by its full path: never an msiexec.exe beside the
    // program or the package, in the current folder or on the search path.
    szArgs[0] = '\0';
    if (!JoinPath(szFile, PATH_CCH, LauncherSettings.szExeDir, LauncherSettings.szInstallerPath))
        return 0;
    if (LauncherSettings.bInstallerPackage) {
        ppParts[0] = "/i \"";
        ppParts[1] = szFile;
        ppParts[2] = "\"";
        if (!GetSystemFilePath(szProgram, "msiexec.exe") || !ConcatText(szArgs, PATH_CCH, ppParts, 3))
            return 0;
    } else {
        lstrcpyA(szProgram, szFile);
    }
    // The program quoted, so that a blank in the disc's folder cannot make
    // the platform start some other program. A command that does not fit
    // is not started at all.
    ppParts[0] = "\"";
    ppParts[1] = szProgram;
    ppParts[2] = szArgs[0] ? "\" " : "\"";
    ppParts[3] = szArgs;
    if (!ConcatText(LauncherSettings.szInstallerCmd, PATH_CCH, ppParts, 4))
        return 0;
    // Started without waiting for it (WinExec would wait until it first
    // asks for input, up to half a minute): the watch begins at once.
    if (StartProgram(NULL, LauncherSettings.szInstallerCmd, NULL, NULL, &LauncherSettings.hInstallerProcess))
        return 1;
    // Windows Vista and later refuse to start a program that must run
    // elevated; only the shell may start it, after the user's consent.
    return GetLastError() == ERROR_ELEVATION_REQUIRED && StartInstallerElevated(szProgram, szArgs);
}
