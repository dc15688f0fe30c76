// Fuzz target over the whole launcher: WinMain from the launch decision to
// the end of the watch, on the host stand-in of the platform. Each input
// describes one machine and what happens on it while the watch runs, as
// lines of text, so that a mutation changes one fact and leaves the rest.
//
// A line is a word, one blank and a value; a value of several fields
// separates them with '|'. In a value %XX (two hex digits) stands for that
// byte, so NULs, line ends and '|' can be written; %=N (decimal) pads the
// field with 'x' at that place to N bytes in all, so that lengths at the
// edges of the launcher's buffers are one number away; any other '%' is
// itself.
// Lines of another word, and lines starting with '#', are passed over.
//
//   module PATH              the program's own path (default D:\SETUP.EXE)
//   ini TEXT                 a line of the settings file beside the program
//   ini-raw TEXT             settings text without a line end after it
//   ini-path PATH            the settings file lies there instead
//   codepage N               the system's ANSI code page (1250, 1251, 1252
//                            the default, 932, 936, 949; any other: 1252,
//                            and every catalogue text is missing)
//   app ENTRY|BYTES[|TYPE]   default value of App Paths\ENTRY (AcroRd32.exe,
//                            Acrobat.exe): raw bytes, no NUL added; registry
//                            type, default 1 (REG_SZ)
//   app-key ENTRY            the key without a default value
//   app-gone ENTRY           the key removed
//   file PATH, file-gone PATH
//   short-fails PATH         the short form of that path cannot be had
//   version PATH|MS[|LS|CB|FLAGS]   version record of a file; CB the length
//                            VerQueryValueA reports (default 52); FLAGS
//                            i: GetFileVersionInfoA fails, q: the query fails
//   version-gone PATH
//   box N                    the next message box's answer (default IDOK)
//   start N                  the next program start's code (default 33;
//                            a program that is not there: 2)
//   platform N               dwPlatformId
//   sysdir PATH              the system directory
//   win95a, kernel-missing, versionex-fails, versiondll-missing,
//   alloc-fails, register-fails, window-fails, timer-fails [0]
//                            platform faults; a value of 0 takes one back
//   at N                     the lines after it happen just before the
//                            watch's tick N (1 to 400); "at 0" goes back to
//                            the machine as the launcher finds it
//   pdf-program PATH         the program for .pdf documents ("" or
//                            pdf-program-gone: none)
//   shell-code N             ShellExecuteA's next result (default 42:
//                            started; 32 and below: the shell failed)
//   ui-language N, locale-language N   the user's interface and locale
//                            language IDs (default 0x409)
//   ui-language-missing [0]  the kernel has no GetUserDefaultUILanguage
//   window CLASS|TITLE       another program's top-level window appears
//   window-gone CLASS|TITLE  ... and goes
//   close-watch              WM_CLOSE reaches the watch window
//   installer-ends [0]       the installer's process ends (it runs until
//                            then); before the watch ("at 0"): as soon as
//                            it has started
//   child-starts [N]         a child of the installer starts (of its child
//                            N, counted from 1, where N is given); it runs
//                            until child-ends names it; one that has ended
//                            starts none
//   child-ends N             child N (from 1) ends
//   child-refuses [0]        the children started from now on refuse to be
//                            opened (elevated)
//   list-missing [0]         the kernel has no process list (NT 4.0)
//   second-start [1]         the disc's launcher is started again: its
//                            message reaches the watch window (1: another
//                            folder's launcher)
//
// Besides the sanitizers, each run checks what must hold on every road: exit
// code 0; every command started fits its buffer and is the installer's or
// the document's with a reader file or the disc's viewer (Viewer) that is
// there; the installer starts at most once and before the watch, and
// nothing starts once the document is open; the disc's viewer never while
// an installer runs unwatched, and in the watch only at its last tick,
// once the installer is gone or at the time limit; a
// launch that ends with no installer started and nothing opened has tried
// the disc's viewer whenever it is there; the shell opens only the
// document, only with AnyViewer on, once the system has named a program
// for it, before any box or program start or else during the watch;
// boxes only before the watch, two at most, without owner, never through
// the wide calls on Windows 95, 98 or Me; the language is one of the
// catalogue's or the number the settings give above it, never 0; the watch
// never outlives 180 ticks of an installer; the watch takes the installer
// for shown at the first look that finds its windows, and for gone exactly
// when it is over: once seen, at the first look without its windows when
// its process has ended (a package's wizard, its pages one window after
// the other, always at the second), else at the second in a row; never
// seen, at the second look in a row without them after its process ended
// (never while its windows are on the screen); besides, at the first look
// without them once its whole family has ended, where the family can be
// known whole (and only once it has ended); a look out of turn (a member's
// end, a second start) counts as a look but for the missed ones; keys, libraries and memory
// all given back (SHELL32 stays loaded once the shell has opened the
// document);
// every text of the launcher's state ends inside its buffer.
// Once the machine stops changing and the watcher waits for an installer
// that is not there and whose process runs, it would wait for ever: the
// run then closes the watch window as a user would.
//
// Not reached here: the platform notice, which nothing calls; the message
// loop's end on a queue that is gone, which the target counts as a
// finding; and the tests that the calls before them already rule out.
//
// LAUNCH_FUZZ_SHOW=1 in the environment prints the boxes, the programs
// started and the ticks of each input run.
#include <windows.h>

#include "fake_win32.h"
#include "catalogue.h"
#include "../../src/launcher/settings.h"
#include "../../src/watcher/watcher.h"

#include <link.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

const int MAX_SCHEDULED_TICK = 400;
const int RUNNING_TICKS = 180;   // the watcher gives up this long after the installer showed
const size_t MAX_PADDED = 4096;

const char kStateWaiting[] = "MainWndProc : Still waiting\n";
const char kStateRunning[] = "MainWndProc : Still waiting wProgress=1\n";
const char kInstallerGone[] = "MainWndProc : Install may finished\n";
const char kTimerLine[] = "MainWndProc : MSG WM_TIMER ";
const char kFamilyChanged[] = "MainWndProc : Family changed\n";
const char kSecondStart[] = "MainWndProc : Second start\n";

std::map<unsigned, std::map<UINT, std::string>> g_catalogues;   // by code page
std::map<UINT, std::u16string> g_wideCatalogue;                  // as stored

// The catalogues are lent to each input's world and taken back at its end
// instead of copied into it: a copy is hundreds of allocations. A
// catalogue held by the world is missing here (swapped out), and
// g_nLent says which one that is (0: none).
std::map<unsigned, std::map<UINT, std::string>> g_lendable;   // by code page
std::map<UINT, std::u16string> g_lendableWide;
unsigned g_nLent = 0;

// The world gets the catalogue of code page nCp (0: none, its tables
// empty), as the ANSI and the wide string loads find them.
void LendCatalogue(fake::World &w, unsigned nCp)
{
    if (g_nLent) {
        w.strings.swap(g_lendable[g_nLent]);
        w.wideStrings.swap(g_lendableWide);
        g_nLent = 0;
    }
    w.strings.clear();
    w.wideStrings.clear();
    if (nCp) {
        w.strings.swap(g_lendable[nCp]);
        w.wideStrings.swap(g_lendableWide);
        g_nLent = nCp;
    }
}

// What the run has seen of the program starts.
struct Starts {
    int nInstaller = 0;
    bool bInstallerStarted = false;   // ... and it did start
    bool bDocumentOpened = false;
    int nViewerTick = -1;        // the watch's tick when the disc's viewer was started
    bool bShellOpened = false;   // the shell opened the document
    bool bShellOpenedFirst = false;   // ... in the launch decision, before any watch
    int nInstallerProcess = -1;  // the installer's in the stand-in's processes
    bool bInstallerEndsAtStart = false;
} g_starts;

// The watcher's course, as its trace lines tell it: the tick at which the
// installer first showed (a tick that neither waits nor sees it gone), and
// whether this tick saw it gone.
struct Course {
    int nRunningFrom = -1;
    bool bWaitedThisTick = false;
    bool bGoneThisTick = false;
    bool bWaiting = false;   // it said it still waits, since the last tick
    bool bLookedThisTick = false;   // the timer reached the watcher
    // What the last look found: the installer's windows on the screen, its
    // process ended.
    bool bShownBefore = false;
    bool bEndedBefore = false;
    // A look out of turn (a member of the family ended, a second start)
    // in this tick's time, before its timer; the installer first taken for
    // shown at one (its count of ticks starts a tick earlier).
    bool bOutOfTurnThisTick = false;
    bool bRunningOutOfTurn = false;
    // The tick whose time it is (its changes made, its timer to come), and
    // what its looks find.
    int nWindow = 0;
    bool bShownNow = false;
    bool bEndedNow = false;
    bool bFamilyOverNow = false;
    bool bAllEndedBefore = false;
} g_course;

// The installer's children (the stand-in's indexes), and whether its
// family can be known whole: the process list there, no child that
// refuses to be opened, no more than the watch holds.
// The launcher finds them at its looks, by their parent: a child is taken
// when a look finds it running with the installer or a child taken before
// as its parent (one whose parent ended untaken is lost to it, as to the
// launcher).
struct FamilyModel {
    std::vector<size_t> children;
    std::vector<size_t> parents;   // each child's parent, the stand-in's index
    std::vector<bool> taken;
    size_t nTaken = 0;
    bool bRefusing = false;
    bool bRefused = false;         // a child the launcher tried to take refused
} g_family;

// Word and value are views into the input, which outlives its run: a line
// costs no copy until a value is decoded.
struct Line {
    std::string_view sWord;
    std::string_view sValue;
};

// A change just before a tick; nSeq keeps the order of one tick's lines.
struct TickLine {
    int nTick;
    size_t nSeq;
    Line l;
};

struct Input {
    std::vector<Line> start;        // the machine as the launcher finds it
    std::vector<TickLine> ticks;    // changes just before a tick, by tick
    int nLastTick = 0;
    bool bIni = false;
    std::string sIni;
    std::string sIniPath;
};

[[noreturn]] void Fail(const char *szWhat, const std::string &sDetail = "")
{
    fprintf(stderr, "launch_fuzz: %s%s%s\n", szWhat, sDetail.empty() ? "" : ": ", sDetail.c_str());
    abort();
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes %XX, and pads the field at its first %=N to N bytes; the text
// goes at the end of r.
void UnescapeTo(std::string_view s, std::string &r)
{
    const size_t nStart = r.size();
    size_t nPadAt = std::string::npos;
    size_t cbWanted = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            r += (char)(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '=' && isdigit((unsigned char)s[i + 2])) {
            size_t n = 0;
            for (i += 2; i < s.size() && isdigit((unsigned char)s[i]) && n < MAX_PADDED; i++)
                n = n * 10 + (size_t)(s[i] - '0');
            i--;
            if (nPadAt == std::string::npos) {
                nPadAt = r.size();
                cbWanted = n < MAX_PADDED ? n : MAX_PADDED;
            }
        } else {
            r += s[i];
        }
    }
    if (nPadAt != std::string::npos && r.size() - nStart < cbWanted)
        r.insert(nPadAt, cbWanted - (r.size() - nStart), 'x');
}

// A line's fields, decoded. One set serves every line, its texts keeping
// their room from one input to the next (a line is applied at every tick
// it names, and allocations cost the most of all here).
struct FieldSet {
    std::vector<std::string> texts;
    size_t n = 0;
    size_t size() const { return n; }
    const std::string &operator[](size_t i) const { return texts[i]; }
};

const FieldSet &Fields(std::string_view sValue)
{
    static FieldSet f;
    f.n = 0;
    size_t b = 0;
    for (;;) {
        size_t e = sValue.find('|', b);
        if (f.n == f.texts.size())
            f.texts.emplace_back();
        std::string &t = f.texts[f.n++];
        t.clear();
        UnescapeTo(sValue.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b), t);
        if (e == std::string_view::npos)
            return f;
        b = e + 1;
    }
}

unsigned long Number(const std::string &s) { return strtoul(s.c_str(), nullptr, 0); }

// The input's lines; one Input serves every run, keeping its room.
const Input &Parse(const uint8_t *pData, size_t cbData)
{
    static Input in;
    in.start.clear();
    in.ticks.clear();
    in.nLastTick = 0;
    in.bIni = false;
    in.sIni.clear();
    in.sIniPath.clear();
    const std::string_view sText((const char *)pData, cbData);
    int nTick = 0;
    size_t pos = 0;
    while (pos < sText.size()) {
        size_t nl = sText.find('\n', pos);
        std::string_view s = sText.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? sText.size() : nl + 1;
        if (!s.empty() && s.back() == '\r')
            s.remove_suffix(1);
        if (s.empty() || s[0] == '#')
            continue;
        size_t sp = s.find(' ');
        Line l{s.substr(0, sp), sp == std::string_view::npos ? std::string_view() : s.substr(sp + 1)};
        if (l.sWord == "at") {
            long n = strtol(std::string(l.sValue).c_str(), nullptr, 0);
            nTick = n < 0 ? 0 : n > MAX_SCHEDULED_TICK ? MAX_SCHEDULED_TICK : (int)n;
            if (nTick > in.nLastTick)
                in.nLastTick = nTick;
        } else if (l.sWord == "ini" || l.sWord == "ini-raw") {
            // The settings file is read once, at the start: its text is
            // whole before the launcher runs, wherever its lines stand.
            in.bIni = true;
            UnescapeTo(l.sValue, in.sIni);
            if (l.sWord == "ini")
                in.sIni += "\r\n";
        } else if (l.sWord == "ini-path") {
            UnescapeTo(l.sValue, in.sIniPath);
        } else if (nTick == 0) {
            in.start.push_back(l);
        } else {
            in.ticks.push_back(TickLine{nTick, in.ticks.size(), l});
        }
    }
    std::sort(in.ticks.begin(), in.ticks.end(), [](const TickLine &a, const TickLine &b) {
        return a.nTick != b.nTick ? a.nTick < b.nTick : a.nSeq < b.nSeq;
    });
    return in;
}

// The settings file's place beside the program: its name with the last
// extension swapped for "ini".
std::string IniBeside(const std::string &sModule)
{
    size_t nSlash = sModule.rfind('\\');
    std::string sDir = nSlash == std::string::npos ? sModule : sModule.substr(0, nSlash);
    std::string sName = nSlash == std::string::npos ? sModule : sModule.substr(nSlash + 1);
    size_t nDot = sName.rfind('.');
    if (nDot != std::string::npos)
        sName.resize(nDot + 1);
    return sDir + "\\" + sName + "ini";
}

bool On(const std::string &sValue) { return sValue != "0"; }

// The watch has begun: its window was made.
bool Watching() { return fake::FindOwnWindow() != nullptr; }

void PostToWatch(UINT uMsg)
{
    const fake::Window *pOwn = fake::FindOwnWindow();
    if (!pOwn || !pOwn->bAlive)
        return;
    MSG m{};
    m.hwnd = pOwn->hWnd;
    m.message = uMsg;
    fake::W().queue.push_back(m);
}

void Apply(const Line &l)
{
    typedef FieldSet F;
    // Plain functions, not std::function: each word's stays a function of
    // its own, whose edges the fuzzer sees (the C++ library's are not
    // traced for coverage, and a std::function's call would take them in).
    typedef void (*PFN_WORD)(fake::World &, const F &);
    static const std::map<std::string, PFN_WORD, std::less<>> kWords = {
        {"module", [](fake::World &w, const F &f) { w.sModulePath = f[0]; }},
        {"codepage", [](fake::World &w, const F &f) {
             unsigned nCp = (unsigned)Number(f[0]);
             bool bKnown = g_catalogues.count(nCp) != 0;
             LendCatalogue(w, bKnown ? nCp : 0);
             w.uAnsiCodePage = bKnown ? nCp : 1252;
         }},
        {"platform", [](fake::World &w, const F &f) { w.dwPlatformId = (DWORD)Number(f[0]); }},
        {"sysdir", [](fake::World &w, const F &f) { w.sSystemDir = f[0]; }},
        {"app", [](fake::World &w, const F &f) {
             fake::RegValue v;
             if (f.size() > 1)
                 v.data.assign(f[1].begin(), f[1].end());
             v.dwType = f.size() > 2 ? (DWORD)Number(f[2]) : REG_SZ;
             w.regKeys[fake::AppPathKey(f[0])] = v;
         }},
        {"app-key", [](fake::World &w, const F &f) { w.regKeys[fake::AppPathKey(f[0])] = std::nullopt; }},
        {"app-gone", [](fake::World &w, const F &f) { w.regKeys.erase(fake::AppPathKey(f[0])); }},
        {"file", [](fake::World &, const F &f) { fake::AddFile(f[0]); }},
        {"file-gone", [](fake::World &, const F &f) { fake::RemoveFile(f[0]); }},
        {"short-fails", [](fake::World &w, const F &f) { w.shortNameFails.insert(f[0]); }},
        {"version", [](fake::World &w, const F &f) {
             fake::VersionResource v;
             v.dwFileVersionMS = f.size() > 1 ? (DWORD)Number(f[1]) : 0;
             v.dwFileVersionLS = f.size() > 2 ? (DWORD)Number(f[2]) : 0;
             if (f.size() > 3 && !f[3].empty())
                 v.cbFixed = (UINT)Number(f[3]);
             v.bInfoFails = f.size() > 4 && f[4].find('i') != std::string::npos;
             v.bQueryFails = f.size() > 4 && f[4].find('q') != std::string::npos;
             w.versions[f[0]] = v;
         }},
        {"version-gone", [](fake::World &w, const F &f) { w.versions.erase(f[0]); }},
        {"box", [](fake::World &w, const F &f) { w.boxAnswers.push_back((int)Number(f[0])); }},
        {"start", [](fake::World &w, const F &f) {
             w.execCodes.push_back((UINT)Number(f[0]));
         }},
        {"win95a", [](fake::World &w, const F &f) { w.bKernelHasDiskFreeEx = !On(f[0]); }},
        {"kernel-missing", [](fake::World &w, const F &f) { w.bKernelLoads = !On(f[0]); }},
        {"versionex-fails", [](fake::World &w, const F &f) { w.bVersionExFails = On(f[0]); }},
        {"versiondll-missing", [](fake::World &w, const F &f) { w.bVersionDllLoads = !On(f[0]); }},
        {"alloc-fails", [](fake::World &w, const F &f) { w.bGlobalAllocFails = On(f[0]); }},
        {"register-fails", [](fake::World &w, const F &f) { w.bRegisterClassFails = On(f[0]); }},
        {"window-fails", [](fake::World &w, const F &f) { w.bCreateWindowFails = On(f[0]); }},
        {"timer-fails", [](fake::World &w, const F &f) { w.bSetTimerFails = On(f[0]); }},
        {"window", [](fake::World &, const F &f) { fake::AddForeignWindow(f[0], f.size() > 1 ? f[1] : ""); }},
        {"window-gone", [](fake::World &w, const F &f) {
             for (const auto &win : w.windows)
                 if (!win.pfnProc && win.sClass == f[0] && win.sTitle == (f.size() > 1 ? f[1] : ""))
                     fake::CloseForeignWindow(win.hWnd);
         }},
        {"close-watch", [](fake::World &, const F &) { PostToWatch(WM_CLOSE); }},
        {"installer-ends", [](fake::World &w, const F &f) {
             if (w.nTicksDelivered == 0)
                 g_starts.bInstallerEndsAtStart = On(f[0]);
             else if (g_starts.nInstallerProcess >= 0 && On(f[0]))
                 fake::EndProcess((size_t)g_starts.nInstallerProcess);
         }},
        {"pdf-program", [](fake::World &w, const F &f) {
             if (f[0].empty())
                 w.associations.erase(".pdf");
             else
                 w.associations[".pdf"] = f[0];
         }},
        {"pdf-program-gone", [](fake::World &w, const F &) { w.associations.erase(".pdf"); }},
        {"child-starts", [](fake::World &w, const F &f) {
             if (g_starts.nInstallerProcess < 0 || g_family.children.size() >= 40)
                 return;
             size_t nParent = (size_t)g_starts.nInstallerProcess;
             long n = f[0].empty() ? 0 : Number(f[0]);
             if (n >= 1 && (size_t)n <= g_family.children.size())
                 nParent = g_family.children[(size_t)n - 1];
             // A process that has ended starts nothing; a process started
             // later under its id is another's (the id may be reused).
             if (w.processes[nParent].bEnded)
                 return;
             size_t nChild = fake::AddProcess(fake::ProcessId(nParent));
             w.processes[nChild].bRefusesOpen = g_family.bRefusing;
             g_family.children.push_back(nChild);
             g_family.parents.push_back(nParent);
             g_family.taken.push_back(false);
         }},
        {"child-ends", [](fake::World &w, const F &f) {
             long n = Number(f[0]);
             if (n >= 1 && (size_t)n <= g_family.children.size())
                 w.processes[g_family.children[(size_t)n - 1]].bEnded = true;
         }},
        {"child-refuses", [](fake::World &, const F &f) { g_family.bRefusing = On(f[0]); }},
        {"list-missing", [](fake::World &w, const F &f) { w.bKernelHasToolhelp = !On(f[0]); }},
        {"second-start", [](fake::World &, const F &f) {
             const fake::Window *pOwn = fake::FindOwnWindow();
             if (pOwn && pOwn->bAlive)
                 PostMessageA(pOwn->hWnd, WM_WATCH_LOOK,
                              (WPARAM)(LauncherSettings.dwFolderHash ^ (On(f[0]) && !f[0].empty() ? 1u : 0u)), 0);
         }},
        {"shell-code", [](fake::World &w, const F &f) { w.shellCodes.push_back((UINT_PTR)Number(f[0])); }},
        {"ui-language", [](fake::World &w, const F &f) { w.wUserUILanguage = (LANGID)Number(f[0]); }},
        {"locale-language", [](fake::World &w, const F &f) { w.wUserLangId = (LANGID)Number(f[0]); }},
        {"ui-language-missing", [](fake::World &w, const F &f) { w.bKernelHasUILanguage = !On(f[0]); }},
    };
    auto it = kWords.find(l.sWord);
    if (it != kWords.end())
        it->second(fake::W(), Fields(l.sValue));
}

// Asks the stand-in itself, which finds a file by its long or its short
// name.
bool FilePresent(const std::string &sPath)
{
    OFSTRUCT of;
    return OpenFile(sPath.c_str(), &of, OF_EXIST) != HFILE_ERROR;
}

// The disc's viewer as the launcher must name it: its path below the
// program's folder, in its short form; "" when the disc has none or the
// short form cannot be had.
std::string DiscViewer()
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    char szShort[PATH_CCH];
    if (!s.szViewerPath[0])
        return "";
    std::string sLong = std::string(s.szExeDir) + "\\" + s.szViewerPath;
    if (sLong.size() >= PATH_CCH)
        return "";
    DWORD cch = GetShortPathNameA(sLong.c_str(), szShort, PATH_CCH);
    return cch == 0 || cch >= PATH_CCH ? "" : szShort;
}

std::string DocumentCommand(const std::string &sProgram)
{
    return "\"" + sProgram + "\" \"" + LauncherSettings.szPdfPath + "\"";
}

// Every command is the installer's or the document's, built whole from the
// launcher's state; the document's names a reader file or the disc's
// viewer that is there. The installer starts once, before the watch; once
// the document is open, nothing more starts.
void CheckCommand(const std::string &sCmd)
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    const UINT uCode = fake::W().execResults.back();
    // The stand-in hands over the command as the world spells it (UTF-8);
    // the launcher's state is ANSI.
    std::string sDocumentCmd = "\"" + std::string(s.szReaderPath) + "\" \"" + s.szPdfPath + "\"";
    if (g_starts.bDocumentOpened)
        Fail("a program started after the document was opened", sCmd);
    if (sCmd == fake::FromAnsi(s.szInstallerCmd)) {
        const std::string sInstaller = std::string(s.szExeDir) + "\\" + s.szInstallerPath;
        char szSystemDir[PATH_CCH] = "";
        GetSystemDirectoryA(szSystemDir, PATH_CCH);   // as the launcher reads it
        const std::string sExpected = s.bInstallerPackage
            ? "\"" + std::string(szSystemDir) + "\\msiexec.exe\" /i \"" + sInstaller + "\""
            : "\"" + sInstaller + "\"";
        if (std::string(s.szInstallerCmd) != sExpected)
            Fail("the installer command is not the quoted installer path (or the system's msiexec.exe on it)", sCmd);
        if (g_starts.nInstaller++ || Watching())
            Fail("the installer started again, or during the watch", sCmd);
        g_starts.bInstallerStarted = uCode >= 32;
        const auto &procs = fake::W().processes;
        if (uCode >= 32 && !procs.empty() && procs.back().sCmd == sCmd) {
            g_starts.nInstallerProcess = (int)procs.size() - 1;
            if (g_starts.bInstallerEndsAtStart)
                fake::EndProcess(procs.size() - 1);
        }
        return;
    }
    const std::string sViewer = DiscViewer();
    if (!sViewer.empty() && sCmd == fake::FromAnsi(DocumentCommand(sViewer))) {
        // In the watch only once the installer is gone or at the time
        // limit: 180 ticks after it showed, or after the watch began.
        const int nTick = fake::W().nTicksDelivered;
        const int nSince = g_course.nRunningFrom >= 0 ? g_course.nRunningFrom - g_course.bRunningOutOfTurn : 0;
        if (nTick > 0 && !g_course.bGoneThisTick && nTick - nSince < RUNNING_TICKS)
            Fail("the disc's viewer was started while the watch goes on", sCmd);
        if (DocumentCommand(sViewer).size() >= PATH_CCH)
            Fail("a viewer command longer than its buffer was started", sCmd);
        if (!FilePresent(sViewer))
            Fail("the disc's viewer was started with its file not there", sCmd);
        if (g_starts.bInstallerStarted && !Watching())
            Fail("the disc's viewer was started while the installer runs unwatched", sCmd);
        if (g_starts.nViewerTick >= 0 && sCmd != fake::FromAnsi(sDocumentCmd))
            Fail("the disc's viewer was started twice", sCmd);
        g_starts.nViewerTick = fake::W().nTicksDelivered;
        g_starts.bDocumentOpened = uCode >= 32;
        return;
    }
    if (sCmd != fake::FromAnsi(sDocumentCmd))
        Fail("a command that is neither the installer's nor the document's", sCmd);
    if (sDocumentCmd.size() >= PATH_CCH)
        Fail("a command longer than its buffer was started", sCmd);
    if (!FilePresent(s.szReaderPath))
        Fail("the document was opened with a reader file that is not there", sCmd);
    g_starts.bDocumentOpened = uCode >= 32;
}

// The shell opens the document, and only when the disc allows any viewer,
// the system has named a program for it, and nothing was shown or started.
void CheckShellExecute(const fake::ShellExecuteCall &c)
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    const fake::World &w = fake::W();
    if (c.sFile.value_or("") != s.szPdfPath || c.sVerb.value_or("") != "open")
        Fail("the shell was handed something other than opening the document", c.sFile.value_or("(null)"));
    if (!s.bAnyViewer)
        Fail("the document went to the shell without AnyViewer", c.sFile.value_or(""));
    if (w.findExecutables.empty() || !w.associations.count(".pdf"))
        Fail("the document went to the shell with no program named for it", c.sFile.value_or(""));
    // In the launch decision the shell comes first and once; in the watch,
    // whenever the reader cannot be started.
    if (!Watching() && (!w.boxes.empty() || !w.execs.empty() || w.shellExecs.size() > 1))
        Fail("the shell opened the document after a box or a program start", c.sFile.value_or(""));
    if (Watching() && !g_starts.bInstallerStarted)
        Fail("the shell was asked during a watch of no installer", c.sFile.value_or(""));
    g_starts.bShellOpened = c.uResult > 32;
    if (!Watching())
        g_starts.bShellOpenedFirst = c.uResult > 32;
    g_starts.bDocumentOpened = c.uResult > 32;
}

void CheckBox(const fake::MessageBoxCall &c)
{
    if (Watching())
        Fail("a message box during the watch", c.sText);
    if (fake::W().boxes.size() > 2)
        Fail("more than two message boxes", c.sText);
    if (c.hOwner)
        Fail("a message box with an owner window", c.sText);
    if (c.bWide && LauncherSettings.nPlatformFamily != 0)
        Fail("a message box through the wide calls on Windows 95, 98 or Me", c.sText);
}

void CheckTexts()
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    const struct { const char *szName; const char *p; size_t cb; } kTexts[] = {
        {"szExeDir", s.szExeDir, sizeof s.szExeDir},
        {"szDefaultPdfName", s.szDefaultPdfName, sizeof s.szDefaultPdfName},
        {"szIniPath", s.szIniPath, sizeof s.szIniPath},
        {"szInstallerPath", s.szInstallerPath, sizeof s.szInstallerPath},
        {"szInstallerCmd", s.szInstallerCmd, sizeof s.szInstallerCmd},
        {"szPdfPath", s.szPdfPath, sizeof s.szPdfPath},
        {"szMenuExe", s.szMenuExe, sizeof s.szMenuExe},
        {"szInstallerClass", s.szInstallerClass, sizeof s.szInstallerClass},
        {"szWnd1Title", s.szWnd1Title, sizeof s.szWnd1Title},
        {"szWnd2Title", s.szWnd2Title, sizeof s.szWnd2Title},
        {"szReaderPath", s.szReaderPath, sizeof s.szReaderPath},
        {"szViewerPath", s.szViewerPath, sizeof s.szViewerPath},
    };
    for (const auto &t : kTexts)
        if (strnlen(t.p, t.cb) == t.cb)
            Fail("a text of the launcher's state runs past its buffer", t.szName);
}

// What the launcher did, for a person replaying an input.
bool g_bShow = false;

// The stand-in's world is new: no input has used it yet.
bool g_bWorldNew = false;

void Show()
{
    const fake::World &w = fake::W();
    for (const auto &b : w.boxes)
        fprintf(stderr, "box %#x \"%s\": %s\n", b.uType, b.sCaption.c_str(), b.sText.c_str());
    for (const auto &e : w.execs)
        fprintf(stderr, "started %s\n", e.c_str());
    fprintf(stderr, "ticks %d%s\n", w.nTicksDelivered, fake::FindOwnWindow() ? "" : " (no watch)");
}

// The installer's process has ended: the launcher has its handle and the
// stand-in's process is over.
bool InstallerEnded()
{
    return LauncherSettings.hInstallerProcess && g_starts.nInstallerProcess >= 0
        && fake::W().processes[(size_t)g_starts.nInstallerProcess].bEnded;
}

// A look takes the children it can, in the order of their start.
void TakeChildren()
{
    if (g_starts.nInstallerProcess < 0 || !LauncherSettings.dwInstallerId)
        return;
    const auto &procs = fake::W().processes;
    for (size_t i = 0; i < g_family.children.size(); i++) {
        if (g_family.taken[i] || procs[g_family.children[i]].bEnded)
            continue;
        size_t nParent = g_family.parents[i];
        bool bHeld = (int)nParent == g_starts.nInstallerProcess;
        for (size_t j = 0; j < i && !bHeld; j++)
            bHeld = g_family.taken[j] && g_family.children[j] == nParent;
        if (!bHeld)
            continue;
        if (procs[g_family.children[i]].bRefusesOpen) {
            g_family.bRefused = true;
            continue;
        }
        g_family.taken[i] = true;
        g_family.nTaken++;
    }
}

// The installer and every child the launcher took have ended.
bool FamilyEnded()
{
    if (!InstallerEnded())
        return false;
    for (size_t i = 0; i < g_family.children.size(); i++)
        if (g_family.taken[i] && !fake::W().processes[g_family.children[i]].bEnded)
            return false;
    return true;
}

// Whether the family can be known whole: the start gave the installer's id,
// the list is there, no child refused, and no more than the watch holds.
// (Where it cannot, the family's end may still be seen, but need not be.)
bool FamilyWhole()
{
    return LauncherSettings.dwInstallerId && fake::W().bKernelLoads && fake::W().bKernelHasToolhelp && !g_family.bRefused
        && g_family.nTaken < 31;
}


// a and b alike but for the case of ASCII letters, as the stand-in's
// FindWindowA compares; by hand, as Is() below (at every tick).
bool SameLetters(const std::string &a, const char *b)
{
    auto Fold = [](char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; };
    size_t i = 0;
    for (; i < a.size() && b[i]; i++)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return i == a.size() && !b[i];
}

// The installer's windows are on the screen, as the settings name them:
// a top-level window of its class (readers 4 and 5, and a package unless
// the disc names both titles), else one of each of its two titles.
bool InstallerShownNow()
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    const WORD wMajor = HIWORD(s.dwRequiredVersion);
    const bool bByClass = wMajor == 4 || wMajor == 5 || s.bPackageByClass;
    bool bTitle1 = false, bTitle2 = false;
    for (const auto &win : fake::W().windows) {
        if (!win.bAlive || win.hParent)
            continue;
        if (bByClass && SameLetters(win.sClass, s.szInstallerClass))
            return true;
        bTitle1 = bTitle1 || SameLetters(win.sTitle, s.szWnd1Title);
        bTitle2 = bTitle2 || SameLetters(win.sTitle, s.szWnd2Title);
    }
    return !bByClass && bTitle1 && bTitle2;
}

// InstallerShownNow's answer, worked out again only when the windows or
// the names it looks for changed: on most ticks nothing does. The
// stand-in's windows are only ever added, or end, and keep their names,
// so their number and the number still there tell every change.
struct ShownLook {
    bool bValid = false;
    bool bShown = false;
    size_t nWindows = 0, nAlive = 0;
    DWORD dwRequiredVersion = 0;
    BOOL bPackageByClass = FALSE;
    char szClass[sizeof LauncherSettings.szInstallerClass];
    char szTitle1[sizeof LauncherSettings.szWnd1Title];
    char szTitle2[sizeof LauncherSettings.szWnd2Title];
} g_shown;

// Whether the text szNow is the copy szKept, which it then becomes.
// Compared eight bytes at a time up to the word that holds the end of
// szNow (cb a multiple of eight; the bytes past the end are the same in
// both, the copy being of the whole buffer).
__attribute__((no_sanitize("coverage", "address"))) bool Kept(char *szKept, const char *szNow, size_t cb)
{
    static_assert(sizeof LauncherSettings.szInstallerClass % 8 == 0 && sizeof LauncherSettings.szWnd1Title % 8 == 0
                      && sizeof LauncherSettings.szWnd2Title % 8 == 0,
                  "the names are compared a word at a time");
    for (size_t i = 0; i < cb; i += 8) {
        uint64_t a, b;
        memcpy(&a, szKept + i, 8);
        memcpy(&b, szNow + i, 8);
        if (a != b)
            break;
        if ((b - 0x0101010101010101ull) & ~b & 0x8080808080808080ull)
            return true;   // the word holds the end, and all before it is the same
    }
    memcpy(szKept, szNow, cb);
    return false;
}

bool InstallerShown()
{
    const LAUNCHERSETTINGS &s = LauncherSettings;
    const auto &windows = fake::W().windows;
    size_t nAlive = 0;
    for (const auto &win : windows)
        nAlive += win.bAlive;
    bool bSame = g_shown.bValid && g_shown.nWindows == windows.size() && g_shown.nAlive == nAlive
        && g_shown.dwRequiredVersion == s.dwRequiredVersion && g_shown.bPackageByClass == s.bPackageByClass;
    // (Each copy is brought up to date, whatever the others say.)
    bSame = Kept(g_shown.szClass, s.szInstallerClass, sizeof s.szInstallerClass) && bSame;
    bSame = Kept(g_shown.szTitle1, s.szWnd1Title, sizeof s.szWnd1Title) && bSame;
    bSame = Kept(g_shown.szTitle2, s.szWnd2Title, sizeof s.szWnd2Title) && bSame;
    if (!bSame) {
        g_shown.bShown = InstallerShownNow();
        g_shown.bValid = true;
        g_shown.nWindows = windows.size();
        g_shown.nAlive = nAlive;
        g_shown.dwRequiredVersion = s.dwRequiredVersion;
        g_shown.bPackageByClass = s.bPackageByClass;
    }
    return g_shown.bShown;
}

// What the watcher made of look nTick, against what was on the screen then
// (bShown), before it (g_course.bShownBefore) and the installer's process.
void CheckLook(int nTick, bool bShown, bool bEnded)
{
    // Only the tick's look counts towards two looks in a row without the
    // installer; a look out of turn alone (the watch closed before the
    // tick) ends the watch only by its process or its family.
    const bool bTickLook = g_course.bLookedThisTick;
    if (g_course.bOutOfTurnThisTick)
        g_course.bLookedThisTick = true;
    if (!g_course.bLookedThisTick)
        return;   // closed before this look
    if (g_course.nRunningFrom == nTick) {
        if (!bShown)
            Fail("the watch took the installer for shown with none of its windows on the screen");
        return;
    }
    const bool bSeen = g_course.nRunningFrom >= 0 && g_course.nRunningFrom < nTick;
    if (!bSeen && bShown)
        Fail("the watch did not see the installer's windows on the screen");
    // Before the installer is seen the launcher asks after its family:
    // while a child it knows runs, the installer still runs. Which children
    // it knows the model does not say, so the looks' rules must end the
    // watch where every child has ended too, and may where the installer
    // alone has. Once it was seen, its own process alone holds a look: what
    // its family still runs is what it left behind.
    const bool bNoHandle = !LauncherSettings.hInstallerProcess;
    const bool bAllEnded = g_course.bFamilyOverNow;
    // A package's wizard shows its pages one window after the other: one
    // look may fall between two, whatever its process does.
    const bool bPageByPage = LauncherSettings.bInstallerPackage
        || SameLetters(LauncherSettings.szInstallerClass, "MsiDialogCloseClass");
    auto Over = [&](bool bStopped, bool bStoppedBefore, bool bCounted) {
        const bool bTwoMissed = bCounted && !g_course.bShownBefore;
        return bSeen ? !bShown && (((bNoHandle || bStopped) && !bPageByPage) || bTwoMissed)
                     : nTick >= 2 && !bShown && bTwoMissed && bStopped && bStoppedBefore;
    };
    // The whole family ended, and none of its windows: over at once.
    const bool bFamilyOver = !bShown && bAllEnded;
    const bool bMayBeOver = Over(bEnded, g_course.bEndedBefore, true) || bFamilyOver;
    const bool bMustBeOver = (bSeen ? Over(bEnded, g_course.bEndedBefore, bTickLook)
                                    : Over(bAllEnded, g_course.bAllEndedBefore, bTickLook))
        || (bFamilyOver && FamilyWhole());
    if (g_course.bGoneThisTick && bShown)
        Fail("the watch took the installer for gone with its windows on the screen");
    if (g_course.bGoneThisTick && !bMayBeOver)
        Fail(bSeen ? "the watch took the installer for gone at the first look without its windows, its process running or its pages a package's"
                   : "the watch took an installer never seen for gone before two looks without it after its process ended");
    if (bMustBeOver && !g_course.bGoneThisTick)
        Fail(bSeen ? "the watch went on with the installer over"
                   : "the watch went on two looks after the installer's process ended, none of its windows seen");
}

}  // namespace

// The watcher's trace lines come here: the fuzz build leaves out the host
// tests' sink, which formats and keeps every line, at every tick. The lines
// that tell the course carry no argument, so each is its format. A line
// with a text in it is still formatted, so that the sanitizers see the
// launcher's text read as the host tests' sink reads it.
namespace {

// Whether szLine is szWhole, or starts with it where bPrefix: compared
// here, not through the C library, whose every call the sanitizers and
// the fuzzer check and record (the trace comes several times a tick).
// Both read the launcher's formats, which are literals.
__attribute__((no_sanitize("coverage", "address"))) bool Is(const char *szLine, const char *szWhole, bool bPrefix = false)
{
    while (*szWhole && *szLine == *szWhole)
        szLine++, szWhole++;
    return !*szWhole && (bPrefix || !*szLine);
}

__attribute__((no_sanitize("coverage", "address"))) bool HasText(const char *szFormat)
{
    for (const char *p = szFormat; *p; p++)
        if (p[0] == '%' && p[1] == 's')
            return true;
    return false;
}

// Every line of the course starts so; each format is read past it once.
const char kCoursePrefix[] = "MainWndProc : ";
const size_t kCchCoursePrefix = sizeof kCoursePrefix - 1;

// What a format tells, once read: which line of the course it is, and
// whether it has a text to format.
enum : unsigned char {
    FORMAT_OTHER, FORMAT_TIMER, FORMAT_WAITING, FORMAT_RUNNING, FORMAT_GONE, FORMAT_OUT_OF_TURN,
    FORMAT_KIND = 7, FORMAT_TEXT = 8, FORMAT_KNOWN = 16,
};

__attribute__((no_sanitize("coverage", "address"))) unsigned char ReadFormat(const char *szFormat)
{
    // The lines that tell the course are whole formats without a text in
    // them; the timer's is a start, and its format is looked at further.
    unsigned char nKind = FORMAT_OTHER;
    if (Is(szFormat, kCoursePrefix, true)) {
        const char *pRest = szFormat + kCchCoursePrefix;
        if (Is(pRest, kTimerLine + kCchCoursePrefix, true))
            nKind = FORMAT_TIMER;
        else if (Is(pRest, kStateWaiting + kCchCoursePrefix))
            return FORMAT_WAITING;
        else if (Is(pRest, kStateRunning + kCchCoursePrefix))
            return FORMAT_RUNNING;
        else if (Is(pRest, kInstallerGone + kCchCoursePrefix))
            return FORMAT_GONE;
        else if (Is(pRest, kFamilyChanged + kCchCoursePrefix) || Is(pRest, kSecondStart + kCchCoursePrefix))
            return FORMAT_OUT_OF_TURN;
    }
    return nKind | (HasText(szFormat) ? FORMAT_TEXT : 0);
}

// The program's read-only data (its literals, the launcher's formats among
// them): a format there reads the same at every call, and what it tells
// is kept by its address. Any other is read again at every call.
struct ReadOnlyRange {
    uintptr_t uBegin, uEnd;
};
std::vector<ReadOnlyRange> g_readOnly;

int AddReadOnly(struct dl_phdr_info *pInfo, size_t, void *)
{
    if (pInfo->dlpi_name && pInfo->dlpi_name[0])
        return 1;   // the program itself comes first, without a name
    for (int i = 0; i < pInfo->dlpi_phnum; i++) {
        const ElfW(Phdr) &ph = pInfo->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && !(ph.p_flags & PF_W))
            g_readOnly.push_back({pInfo->dlpi_addr + ph.p_vaddr, pInfo->dlpi_addr + ph.p_vaddr + ph.p_memsz});
    }
    return 1;
}

bool IsReadOnly(const char *p)
{
    for (const auto &r : g_readOnly)
        if ((uintptr_t)p >= r.uBegin && (uintptr_t)p < r.uEnd)
            return true;
    return false;
}

struct KnownFormat {
    const char *p;
    unsigned char nWhat;
};
KnownFormat g_formats[64];

}  // namespace

__attribute__((no_sanitize("coverage"))) void DebugTrace(LPCSTR szFormat, ...)
{
    KnownFormat &k = g_formats[((uintptr_t)szFormat >> 3) % 64];
    unsigned char nWhat;
    if (k.p == szFormat && (k.nWhat & FORMAT_KNOWN)) {
        nWhat = k.nWhat;
    } else {
        nWhat = ReadFormat(szFormat);
        if (IsReadOnly(szFormat))
            k = KnownFormat{szFormat, (unsigned char)(nWhat | FORMAT_KNOWN)};
    }
    switch (nWhat & FORMAT_KIND) {
    case FORMAT_TIMER:
        g_course.bLookedThisTick = true;
        break;
    case FORMAT_WAITING:
        g_course.bWaiting = true;
        g_course.bWaitedThisTick = true;
        break;
    case FORMAT_RUNNING:
        g_course.bWaitedThisTick = true;
        break;
    case FORMAT_GONE:
        g_course.bGoneThisTick = true;
        break;
    case FORMAT_OUT_OF_TURN:
        // A look before the first tick's time (the installer ended as it
        // started) finds the machine as the launcher did.
        if (g_course.nWindow == 0) {
            g_course.bShownNow = InstallerShown();
            g_course.bEndedNow = InstallerEnded();
            TakeChildren();
            g_course.bFamilyOverNow = FamilyEnded();
        }
        // Waiting, with the windows there: it takes them for shown now.
        if (g_course.nRunningFrom < 0 && g_course.bShownNow && !g_course.bOutOfTurnThisTick) {
            g_course.nRunningFrom = g_course.nWindow;
            g_course.bRunningOutOfTurn = true;
        }
        g_course.bOutOfTurnThisTick = true;
        break;
    }
    if (nWhat & FORMAT_TEXT) {
        char szLine[1024];
        va_list ap;
        va_start(ap, szFormat);
        StandinVsprintf(szLine, szFormat, ap);
        va_end(ap);
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_bShow = getenv("LAUNCH_FUZZ_SHOW") != nullptr;
    for (const char *sz : {kTimerLine, kStateWaiting, kStateRunning, kInstallerGone, kFamilyChanged, kSecondStart})
        if (!Is(sz, kCoursePrefix, true))
            Fail("a line of the watcher's course without its start", sz);
    dl_iterate_phdr(AddReadOnly, nullptr);
    if (!IsReadOnly(kTimerLine))
        Fail("the program's read-only data not found");
    std::vector<CatalogueEntry> entries;
    std::string sErr;
    if (!ReadCatalogue(CATALOGUE_RC_PATH, &entries, &sErr))
        Fail("cannot read the catalogue", sErr);
    for (const auto &e : entries)
        g_wideCatalogue[e.nId] = fake::Utf8ToUtf16(e.sUtf8);
    for (unsigned nCp : {1250u, 1251u, 1252u, 932u, 936u, 949u}) {
        for (const auto &e : CatalogueForCodePage(entries, nCp))
            g_catalogues[nCp][e.first] = e.second;
    }
    g_lendable = g_catalogues;
    g_lendableWide = g_wideCatalogue;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t cbData)
{
    const Input &in = Parse(pData, cbData);

    // The last input left a new world behind (the first finds none yet).
    if (!g_bWorldNew)
        fake::Reset();
    g_bWorldNew = false;
    memset(&LauncherSettings, 0, sizeof(LauncherSettings));
    g_starts = Starts();
    g_family = FamilyModel();
    fake::World &w = fake::W();
    w.bRecordOpens = false;   // read by no rule here
    LendCatalogue(w, 1252);   // the last input's world gave back what it held
    for (const Line &l : in.start)
        Apply(l);
    if (in.bIni)
        fake::SetIni(in.sIniPath.empty() ? IniBeside(w.sModulePath) : in.sIniPath, in.sIni);

    // From this tick on the machine stays as it is; a watcher that still
    // waits then waits for ever, and a running installer is given up at
    // the latest 180 ticks later.
    const int nSettled = in.nLastTick > 1 ? in.nLastTick : 1;
    g_course = Course();
    g_shown.bValid = false;
    w.nMaxTicks = nSettled + RUNNING_TICKS + 2;
    w.bStarveExpected = true;   // reported below as a finding of its own
    // What the coming look will find; the last look is checked after the
    // run.
    bool &bShownNow = g_course.bShownNow, &bEndedNow = g_course.bEndedNow;
    size_t iNextLine = 0;
    w.onTick = [&](int nTick) {
        if (nTick > 1 && g_course.nRunningFrom < 0 && g_course.bLookedThisTick && !g_course.bWaitedThisTick
            && !g_course.bGoneThisTick)
            g_course.nRunningFrom = nTick - 1;
        if (nTick > 1 || g_course.bOutOfTurnThisTick) {
            CheckLook(nTick - 1, bShownNow, bEndedNow);
            g_course.bShownBefore = bShownNow;
            g_course.bEndedBefore = bEndedNow;
            g_course.bAllEndedBefore = g_course.bFamilyOverNow;
        }
        g_course.nWindow = nTick;
        g_course.bOutOfTurnThisTick = false;
        // The ticks come one by one, in order.
        while (iNextLine < in.ticks.size() && in.ticks[iNextLine].nTick < nTick)
            iNextLine++;
        for (; iNextLine < in.ticks.size() && in.ticks[iNextLine].nTick == nTick; iNextLine++)
            Apply(in.ticks[iNextLine].l);
        bShownNow = InstallerShown();
        bEndedNow = InstallerEnded();
        TakeChildren();
        g_course.bFamilyOverNow = FamilyEnded();
        bool bWaitedSince = g_course.bWaiting;
        g_course.bWaiting = false;
        g_course.bWaitedThisTick = false;
        g_course.bGoneThisTick = false;
        g_course.bLookedThisTick = false;
        if (nTick <= nSettled)
            return;
        if (bWaitedSince && !bEndedNow)
            PostToWatch(WM_CLOSE);   // waiting for an installer that will never show
        else if (nTick > nSettled + RUNNING_TICKS)
            Fail("the watch went on past 180 ticks of a running installer");
    };
    w.onExec = CheckCommand;
    w.onBox = CheckBox;
    w.onShellExecute = CheckShellExecute;

    int nExit = WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT);

    if (g_course.nWindow > 0 || g_course.bOutOfTurnThisTick)
        CheckLook(g_course.nWindow, bShownNow, bEndedNow);
    if (nExit != 0)
        Fail("exit code not 0", std::to_string(nExit));
    if (w.bStarved)
        Fail("the message loop ran dry with the watch window still there");
    const fake::Window *pOwn = fake::FindOwnWindow();
    if (pOwn && pOwn->bAlive)
        Fail("the launcher ended with its watch window still there");
    if (LauncherSettings.hInst && LauncherSettings.szIniPath[0]
        && (LauncherSettings.szInstallerPath[0] || LauncherSettings.szViewerPath[0])
        && LauncherSettings.wLanguage == 0)
        Fail("the language was left 0");
    // (A watch may end before its first tick, at the installer's end.)
    if (g_starts.bShellOpenedFirst && !w.boxes.empty())
        Fail("a box after the shell opened the document", w.boxes[0].sText);
    // A watch that gave up or saw the installer go ended there; the disc's
    // viewer only then.
    if (g_starts.nViewerTick > 0 && g_starts.nViewerTick != w.nTicksDelivered)
        Fail("the disc's viewer was started while the watch went on");
    // Ended with nothing opened and no installer running: the disc's
    // viewer, where it is there and its command fits, was tried.
    if (LauncherSettings.szPdfPath[0] && !g_starts.bDocumentOpened && !g_starts.bInstallerStarted
        && g_starts.nViewerTick < 0) {
        const std::string sViewer = DiscViewer();
        if (!sViewer.empty() && FilePresent(sViewer) && DocumentCommand(sViewer).size() < PATH_CCH)
            Fail("the launch ended with nothing opened and the disc's viewer not tried", sViewer);
    }
    if (w.nRegKeysHeld || w.nLibrariesHeld != (g_starts.bShellOpened ? 1 : 0) || w.nGlobalBlocksHeld)
        Fail("keys, libraries or memory not given back",
             std::to_string(w.nRegKeysHeld) + " " + std::to_string(w.nLibrariesHeld) + " "
                 + std::to_string(w.nGlobalBlocksHeld));
    CheckTexts();
    if (g_bShow)
        Show();

    // The world goes with the input that made it: libFuzzer counts what an
    // input allocates and frees, and runs it again under the leak checker
    // whenever the two differ, as they would for a world that outlived it.
    LendCatalogue(w, 0);
    fake::Reset();
    g_bWorldNew = true;
    return 0;
}
