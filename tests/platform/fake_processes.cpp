// Processes and program starts: WinExec, CreateProcessA, the shell's
// starts and FindExecutableA, process handles, waits, the error mode and
// the last error.
#include "fake_internal.h"

using namespace fake;

// The program of a command line, as the platform splits it: what the
// quotes enclose, else up to the first blank; "" for an unclosed quote,
// which names nothing.
static std::string CommandProgram(const std::string &sCmd)
{
    if (!sCmd.empty() && sCmd[0] == '"') {
        size_t nEnd = sCmd.find('"', 1);
        return nEnd == std::string::npos ? "" : sCmd.substr(1, nEnd - 1);
    }
    return sCmd.substr(0, sCmd.find_first_of(" \t"));
}

// Records a start of lpCmdLine and gives its start code, as WinExec's.
static UINT RecordStart(LPCSTR lpCmdLine, UINT uCmdShow)
{
    W().execs.push_back(FromAnsi(lpCmdLine));
    W().execShows.push_back(uCmdShow);
    UINT uCode = 33;
    // A program that is not there does not start (ERROR_FILE_NOT_FOUND),
    // unless the test gives the code itself.
    if (!FileExists(WorldPath(CommandProgram(lpCmdLine).c_str())))
        uCode = ERROR_FILE_NOT_FOUND;
    if (!W().execCodes.empty()) {
        uCode = W().execCodes.front();
        W().execCodes.pop_front();
    }
    // A failed start leaves its reason as the thread's last error: the
    // start code itself, or one that no code below 32 can carry (such as
    // ERROR_ELEVATION_REQUIRED, which comes with code 11).
    if (uCode < 32) {
        W().dwLastError = uCode;
        if (!W().execErrors.empty()) {
            W().dwLastError = W().execErrors.front();
            W().execErrors.pop_front();
        }
    }
    W().execResults.push_back(uCode);
    return uCode;
}

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow)
{
    UINT uCode = RecordStart(lpCmdLine, uCmdShow);
    if (W().onExec)
        W().onExec(W().execs.back());
    return uCode;
}

// Process i's handles: the process's, and its first thread's.
static const uintptr_t PROCESS_HANDLE_BASE = 0x50000;

HANDLE fake::ProcessHandle(size_t nIndex) { return (HANDLE)(PROCESS_HANDLE_BASE + nIndex * 8); }

void fake::EndProcess(size_t nIndex) { W().processes.at(nIndex).bEnded = true; }

static Process *ProcessOf(HANDLE h, bool *pbThread)
{
    uintptr_t u = (uintptr_t)h;
    if (u < PROCESS_HANDLE_BASE || (u - PROCESS_HANDLE_BASE) % 4)
        return nullptr;
    size_t n = (u - PROCESS_HANDLE_BASE) / 8;
    *pbThread = (u - PROCESS_HANDLE_BASE) % 8 != 0;
    if (n >= W().processes.size())
        return nullptr;
    Process &p = W().processes[n];
    return (*pbThread ? p.bThreadOpen : p.bProcessOpen) ? &p : nullptr;
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID,
                           LPCSTR, LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    // The real call reads both structures whole, and needs a program.
    if (!lpStartupInfo || !lpProcessInformation || lpStartupInfo->cb != sizeof(STARTUPINFOA)
        || (!lpApplicationName && !lpCommandLine)) {
        ADD_FAILURE() << "CreateProcessA without its startup information, process information or program";
        W().dwLastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (lpApplicationName)
        ADD_FAILURE() << "the stand-in finds the program in the command line only";
    UINT uShow = (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW) ? lpStartupInfo->wShowWindow : SW_SHOWDEFAULT;
    W().processStarts.push_back(FromAnsi(lpCommandLine));
    UINT uCode = RecordStart(lpCommandLine, uShow);
    BOOL bStarted = uCode >= 32;
    if (bStarted) {
        Process p;
        p.sCmd = W().execs.back();
        p.bInheritHandles = bInheritHandles;
        p.dwCreationFlags = dwCreationFlags;
        W().processes.push_back(p);
        size_t n = W().processes.size() - 1;
        lpProcessInformation->hProcess = ProcessHandle(n);
        lpProcessInformation->hThread = (HANDLE)((uintptr_t)ProcessHandle(n) + 4);
        lpProcessInformation->dwProcessId = (DWORD)(0x100 + n * 4);
        lpProcessInformation->dwThreadId = (DWORD)(0x200 + n * 4);
    }
    if (W().onExec)
        W().onExec(W().execs.back());
    return bStarted;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    bool bThread;
    Process *p = ProcessOf(hHandle, &bThread);
    if (!p) {
        ADD_FAILURE() << "WaitForSingleObject on a handle that is not open";
        W().dwLastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    if (p->bEnded)
        return WAIT_OBJECT_0;
    if (dwMilliseconds)
        ADD_FAILURE() << "WaitForSingleObject would wait " << dwMilliseconds << " ms for a running process";
    return WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    bool bThread;
    Process *p = ProcessOf(hObject, &bThread);
    if (!p) {
        ADD_FAILURE() << "CloseHandle on a handle that is not open";
        W().dwLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    (bThread ? p->bThreadOpen : p->bProcessOpen) = false;
    return TRUE;
}

UINT WINAPI SetErrorMode(UINT uMode)
{
    W().errorModes.push_back(ErrorModeCall{uMode, W().librariesLoaded.size(), W().iniReads.size(),
                                           W().regOpened.size()});
    UINT uOld = W().uErrorMode;
    W().uErrorMode = uMode;
    return uOld;
}

DWORD WINAPI GetLastError(void) { return W().dwLastError; }

void WINAPI SetLastError(DWORD dwErrCode) { W().dwLastError = dwErrCode; }

// A file name's extension with its dot, or "" when it has none.
static std::string Extension(const std::string &sPath)
{
    size_t nDot = sPath.rfind('.');
    size_t nSlash = sPath.rfind('\\');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return "";
    return sPath.substr(nDot);
}

// Reached only through GetProcAddress on the loaded SHELL32. Results of 32
// and below are the shell's errors (SE_ERR_ACCESSDENIED, 5, when the user
// refuses consent; SE_ERR_DLLNOTFOUND is 32).
static UINT_PTR ShellStart(ShellExecuteCall c)
{
    UINT_PTR uResult = 42;
    std::string sExt = c.sFile ? Lower(Extension(*c.sFile)) : "";
    if (sExt != ".exe" && sExt != ".com" && sExt != ".bat" && !W().associations.count(sExt))
        uResult = SE_ERR_NOASSOC;
    if (!W().shellCodes.empty()) {
        uResult = W().shellCodes.front();
        W().shellCodes.pop_front();
    }
    c.uResult = uResult;
    W().shellExecs.push_back(c);
    if (W().onShellExecute)
        W().onShellExecute(c);
    return uResult;
}

static std::optional<std::string> OptText(LPCSTR p)
{
    return p ? std::optional<std::string>(p) : std::nullopt;
}

HINSTANCE WINAPI StandinShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                      LPCSTR lpDirectory, INT nShowCmd)
{
    return (HINSTANCE)ShellStart(ShellExecuteCall{hwnd, OptText(lpOperation), OptText(lpFile),
                                                  OptText(lpParameters), OptText(lpDirectory), nShowCmd});
}

// Reached only through GetProcAddress on the loaded SHELL32: the same
// start, its result in hInstApp, and the process handle where asked for.
BOOL WINAPI StandinShellExecuteExA(SHELLEXECUTEINFOA *pInfo)
{
    if (!pInfo || pInfo->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        ADD_FAILURE() << "ShellExecuteExA without its structure, or with a wrong size";
        W().dwLastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    ShellExecuteCall c{pInfo->hwnd, OptText(pInfo->lpVerb), OptText(pInfo->lpFile),
                       OptText(pInfo->lpParameters), OptText(pInfo->lpDirectory), pInfo->nShow};
    c.bEx = true;
    c.fMask = pInfo->fMask;
    UINT_PTR uResult = ShellStart(c);
    pInfo->hInstApp = (HINSTANCE)uResult;
    pInfo->hProcess = NULL;
    if (uResult <= 32) {
        W().dwLastError = (DWORD)uResult;
        return FALSE;
    }
    if ((pInfo->fMask & SEE_MASK_NOCLOSEPROCESS) && !W().bShellGivesNoProcess) {
        Process p;
        p.sCmd = c.sFile.value_or("") + (c.sParameters ? " " + *c.sParameters : "");
        p.bThreadOpen = false;
        W().processes.push_back(p);
        pInfo->hProcess = ProcessHandle(W().processes.size() - 1);
    }
    return TRUE;
}

// Reached only through GetProcAddress on the loaded SHELL32. The platform
// writes the program into lpResult, which must hold MAX_PATH characters.
HINSTANCE WINAPI StandinFindExecutableA(LPCSTR lpFile, LPCSTR, LPSTR lpResult)
{
    EXPECT_NE(nullptr, lpFile);
    EXPECT_NE(nullptr, lpResult);
    if (!lpFile || !lpResult)
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    W().findExecutables.push_back(lpFile);
    lpResult[0] = '\0';
    if (!FileExists(WorldPath(lpFile)))
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    auto it = W().associations.find(Lower(Extension(lpFile)));
    if (it == W().associations.end())
        return (HINSTANCE)(UINT_PTR)SE_ERR_NOASSOC;
    if (it->second.size() >= MAX_PATH) {
        ADD_FAILURE() << "the stand-in's program path does not fit MAX_PATH";
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    }
    memcpy(lpResult, it->second.c_str(), it->second.size() + 1);
    return (HINSTANCE)(UINT_PTR)42;
}
