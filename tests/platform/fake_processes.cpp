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

DWORD fake::ProcessId(size_t nIndex)
{
    const Process &p = W().processes.at(nIndex);
    return p.dwId ? p.dwId : (DWORD)(0x100 + nIndex * 4);
}

// Whether a handle on processes[n] is open: its own, or one OpenProcess gave.
static bool HeldOpen(size_t n)
{
    if (W().processes[n].bProcessOpen)
        return true;
    for (const auto &o : W().openedProcesses)
        if (o.bOpen && o.nProcess == n)
            return true;
    return false;
}

size_t fake::AddProcess(DWORD dwParentId, DWORD dwId)
{
    World &w = W();
    Process p;
    p.bProcessOpen = false;
    p.bThreadOpen = false;
    p.dwParentId = dwParentId;
    p.dwId = dwId ? dwId : (DWORD)(0x4000 + w.processes.size() * 4);
    for (size_t i = 0; i < w.processes.size(); i++)
        if (ProcessId(i) == p.dwId && (!w.processes[i].bEnded || HeldOpen(i)))
            ADD_FAILURE() << "AddProcess: id " << p.dwId << " is still another process's; the platform "
                             "gives an id again only once no handle on its process is open";
    w.processes.push_back(p);
    return w.processes.size() - 1;
}

// The handles of OpenProcess, of the process lists and of the mutexes.
static const uintptr_t OPENED_HANDLE_BASE = 0x58000;
static const uintptr_t LIST_HANDLE_BASE = 0x5C000;
static const uintptr_t MUTEX_HANDLE_BASE = 0x5E000;

template <class T> static T *HandleIn(std::vector<T> &v, uintptr_t uBase, HANDLE h)
{
    uintptr_t u = (uintptr_t)h;
    if (u < uBase || (u - uBase) % 4 || (u - uBase) / 4 >= v.size())
        return nullptr;
    return &v[(u - uBase) / 4];
}

static Process *ProcessOf(HANDLE h, bool *pbThread)
{
    uintptr_t u = (uintptr_t)h;
    *pbThread = false;
    if (OpenedProcess *o = HandleIn(W().openedProcesses, OPENED_HANDLE_BASE, h))
        return o->bOpen ? &W().processes[o->nProcess] : nullptr;
    if (u >= OPENED_HANDLE_BASE)
        return nullptr;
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
        W().processes[n].dwId = (DWORD)(0x100 + n * 4);
        lpProcessInformation->dwProcessId = W().processes[n].dwId;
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

int fake::ProcessHandleState(HANDLE h)
{
    bool bThread;
    Process *p = ProcessOf(h, &bThread);
    if (!p || bThread)
        return -1;
    return p->bEnded ? 1 : 0;
}

HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId)
{
    World &w = W();
    w.processOpens.push_back(dwProcessId);
    if (w.onOpenProcess)
        w.onOpenProcess(dwProcessId);
    if (dwDesiredAccess != SYNCHRONIZE || bInheritHandle)
        ADD_FAILURE() << "OpenProcess: the stand-in opens processes for SYNCHRONIZE only, not inherited";
    for (size_t i = 0; i < w.processes.size(); i++) {
        if (!dwProcessId || ProcessId(i) != dwProcessId || (w.processes[i].bEnded && !HeldOpen(i)))
            continue;
        if (w.processes[i].bRefusesOpen) {
            w.dwLastError = ERROR_ACCESS_DENIED;
            return NULL;
        }
        size_t n = 0;
        while (n < w.openedProcesses.size() && w.openedProcesses[n].bOpen)
            n++;
        if (n == w.openedProcesses.size())
            w.openedProcesses.emplace_back();
        w.openedProcesses[n] = OpenedProcess{i};
        return (HANDLE)(OPENED_HANDLE_BASE + n * 4);
    }
    w.dwLastError = ERROR_INVALID_PARAMETER;
    return NULL;
}

// Reached only through GetProcAddress on the kernel library.
HANDLE WINAPI StandinCreateToolhelp32Snapshot(DWORD dwFlags, DWORD)
{
    World &w = W();
    if (!(dwFlags & TH32CS_SNAPPROCESS))
        ADD_FAILURE() << "CreateToolhelp32Snapshot without TH32CS_SNAPPROCESS lists no process";
    if (w.bProcessListFails) {
        w.dwLastError = ERROR_ACCESS_DENIED;
        return INVALID_HANDLE_VALUE;
    }
    // A closed list's slot is taken again, as the platform gives a closed
    // handle's value again: the watch takes a list at every look, and the
    // fuzz target runs many thousand looks.
    size_t n = 0;
    while (n < w.processLists.size() && w.processLists[n].bOpen)
        n++;
    if (n == w.processLists.size())
        w.processLists.emplace_back();
    ProcessList &l = w.processLists[n];
    l.entries.clear();
    l.nNext = 0;
    l.bOpen = true;
    for (size_t i = 0; i < w.processes.size(); i++)
        if (!w.processes[i].bEnded)
            l.entries.emplace_back(ProcessId(i), w.processes[i].dwParentId);
    return (HANDLE)(LIST_HANDLE_BASE + n * 4);
}

static BOOL NextEntry(HANDLE hSnapshot, LPPROCESSENTRY32 lppe, bool bFirst)
{
    ProcessList *l = HandleIn(W().processLists, LIST_HANDLE_BASE, hSnapshot);
    if (!l || !l->bOpen) {
        ADD_FAILURE() << "Process32First or Process32Next on a handle that is not an open list";
        W().dwLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // The platform refuses a structure that does not say it is whole.
    if (lppe->dwSize < sizeof(PROCESSENTRY32)) {
        W().dwLastError = ERROR_INSUFFICIENT_BUFFER;
        return FALSE;
    }
    if (bFirst)
        l->nNext = 0;
    if (l->nNext >= l->entries.size()) {
        W().dwLastError = ERROR_NO_MORE_FILES;
        return FALSE;
    }
    memset((char *)lppe + sizeof(DWORD), 0, sizeof(*lppe) - sizeof(DWORD));
    lppe->th32ProcessID = l->entries[l->nNext].first;
    lppe->th32ParentProcessID = l->entries[l->nNext].second;
    lppe->cntThreads = 1;
    l->nNext++;
    return TRUE;
}

BOOL WINAPI StandinProcess32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return NextEntry(hSnapshot, lppe, true); }

BOOL WINAPI StandinProcess32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return NextEntry(hSnapshot, lppe, false); }

void fake::HoldMutex(const std::string &sName) { W().mutexes[sName]++; }

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName)
{
    World &w = W();
    if (lpMutexAttributes || bInitialOwner || !lpName)
        ADD_FAILURE() << "CreateMutexA: the stand-in makes named mutexes, owned by none, of default security";
    std::string sName = lpName ? lpName : "";
    if (sName.find('\\') != std::string::npos) {
        w.dwLastError = ERROR_PATH_NOT_FOUND;
        return NULL;
    }
    w.dwLastError = w.mutexes[sName]++ ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
    w.mutexHandles.push_back(sName);
    return (HANDLE)(MUTEX_HANDLE_BASE + (w.mutexHandles.size() - 1) * 4);
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    if (ProcessList *l = HandleIn(W().processLists, LIST_HANDLE_BASE, hObject)) {
        if (l->bOpen) {
            l->bOpen = false;
            return TRUE;
        }
    }
    if (std::string *n = HandleIn(W().mutexHandles, MUTEX_HANDLE_BASE, hObject)) {
        if (!n->empty()) {
            W().mutexes[*n]--;
            n->clear();
            return TRUE;
        }
    }
    if (OpenedProcess *o = HandleIn(W().openedProcesses, OPENED_HANDLE_BASE, hObject)) {
        if (o->bOpen) {
            o->bOpen = false;
            return TRUE;
        }
    }
    bool bThread;
    Process *p = (uintptr_t)hObject >= OPENED_HANDLE_BASE ? nullptr : ProcessOf(hObject, &bThread);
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
