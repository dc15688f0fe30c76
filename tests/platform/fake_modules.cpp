// Modules and libraries: the program's own path, LoadLibraryExA,
// GetModuleHandleA, GetProcAddress (where the calls that old systems lack
// are found), the system folder, the system's version and languages.
#include "fake_internal.h"

namespace fake {

HINSTANCE TestInstance() { return (HINSTANCE)(uintptr_t)0x400000; }

}  // namespace fake

using namespace fake;

DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    const std::string s = ToAnsi(W().sModulePath);
    W().nModuleNameCallsA++;
    if (nSize == 0)
        return 0;
    if (s.size() >= nSize) {
        // Cut to the buffer, as the platform does, without a NUL.
        memcpy(lpFilename, s.data(), nSize);
        return nSize;
    }
    memcpy(lpFilename, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

static const uintptr_t KERNEL_HANDLE = 0x7000;
static const uintptr_t VERSION_HANDLE = 0x7100;
static const uintptr_t SHELL32_HANDLE = 0x7200;
static const uintptr_t USER32_HANDLE = 0x7300;
static const uintptr_t COMCTL32_HANDLE = 0x7400;

DWORD WINAPI StandinGetFileVersionInfoSizeA(LPCSTR, LPDWORD);
BOOL WINAPI StandinGetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID);
BOOL WINAPI StandinVerQueryValueA(LPCVOID, LPCSTR, LPVOID *, PUINT);
HINSTANCE WINAPI StandinShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
BOOL WINAPI StandinShellExecuteExA(SHELLEXECUTEINFOA *);
HINSTANCE WINAPI StandinFindExecutableA(LPCSTR, LPCSTR, LPSTR);
LANGID WINAPI StandinGetUserDefaultUILanguage(void);

static const uintptr_t SYSTEM_LIBRARY_HANDLE = 0x7800;

// Where the system's own code finds a library it loads by its bare name.
static void LoadByBareName(const std::string &sName)
{
    std::string sKey = Lower(sName);
    auto it = W().modules.find(sKey);
    std::string sPath;
    if (it != W().modules.end()) {
        sPath = it->second;
    } else {
        std::string sModule = W().sModulePath;
        std::string sBeside = sModule.substr(0, sModule.rfind('\\') + 1) + sName;
        bool bSystemOnly = (W().dwDefaultDllDirs & 0x800) && !(W().dwDefaultDllDirs & 0x1200);
        sPath = !bSystemOnly && FileExists(sBeside) ? sBeside : W().sSystemDir + "\\" + sName;
        W().modules[sKey] = sPath;
    }
    W().bareNameLoads.push_back(sPath);
}

// Whether the path p (cb bytes) is sDir, a backslash and sName, without
// regard to case.
static bool IsInFolder(const char *p, size_t cb, const std::string &sDir, const char *pszName)
{
    size_t cbName = strlen(pszName);
    return cb == sDir.size() + 1 + cbName && p[sDir.size()] == '\\'
        && SameText(p, sDir.size(), sDir.data(), sDir.size())
        && SameText(p + sDir.size() + 1, cbName, pszName, cbName);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD)
{
    const char *s = lpLibFileName;
    const size_t cb = strlen(s);
    if (W().bRecordOpens)
        W().librariesLoaded.push_back(s);
    for (const auto &sLib : W().systemLibraries) {
        if (IsInFolder(s, cb, W().sSystemDir, sLib.c_str())) {
            W().modules.emplace(Lower(sLib), std::string(s, cb));
            W().nLibrariesHeld++;
            return (HMODULE)SYSTEM_LIBRARY_HANDLE;
        }
    }
    if (SameText(s, cb, "KERNEL32.DLL", 12) && W().bKernelLoads) {
        W().nLibrariesHeld++;
        return (HMODULE)KERNEL_HANDLE;
    }
    if (IsInFolder(s, cb, W().sSystemDir, "VERSION.DLL") && W().bVersionDllLoads) {
        W().nLibrariesHeld++;
        return (HMODULE)VERSION_HANDLE;
    }
    if (IsInFolder(s, cb, W().sSystemDir, "SHELL32.DLL") && W().bShell32Loads) {
        W().nLibrariesHeld++;
        return (HMODULE)SHELL32_HANDLE;
    }
    if (SameText(s, cb, "COMCTL32.DLL", 12) && W().bKernelHasActCtx) {
        W().nLibrariesHeld++;
        LoadByBareName("UXTHEME.DLL");
        return (HMODULE)COMCTL32_HANDLE;
    }
    return NULL;
}

// A module already in the process, without taking a reference: the
// program itself for NULL; the kernel library (where a test lets it load)
// and USER32, which the launcher imports and so is always there; any other
// library is not loaded.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return (HMODULE)fake::TestInstance();
    std::string s = Lower(lpModuleName);
    if ((s == "kernel32.dll" || s == "kernel32") && W().bKernelLoads)
        return (HMODULE)KERNEL_HANDLE;
    if (s == "user32.dll" || s == "user32")
        return (HMODULE)USER32_HANDLE;
    SetLastError(126);   // ERROR_MOD_NOT_FOUND
    return NULL;
}

static LONG_PTR WINAPI DummyExport(void) { return 0; }

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    // Compared in place: a name past 15 characters would make a string
    // of the heap at every look-up; and by hand, not through strcmp, which
    // the sanitizers check and the fuzzer records at every call, some ten
    // for each name asked for (each byte read is still checked, as strcmp's
    // would be).
    auto Is = [lpProcName](const char *pszName) {
        const char *p = lpProcName;
        while (*p && *p == *pszName)
            p++, pszName++;
        return *p == *pszName;
    };
    if ((uintptr_t)hModule == KERNEL_HANDLE) {
        if (Is("GetUserDefaultUILanguage") && W().bKernelHasUILanguage)
            return (FARPROC)(void (*)(void))StandinGetUserDefaultUILanguage;
        if (W().bKernelHasWidePaths) {
            if (Is("GetModuleFileNameW"))
                return (FARPROC)(void (*)(void))StandinGetModuleFileNameW;
            if (Is("GetShortPathNameW"))
                return (FARPROC)(void (*)(void))StandinGetShortPathNameW;
            if (Is("SetCurrentDirectoryW"))
                return (FARPROC)(void (*)(void))StandinSetCurrentDirectoryW;
        }
        if (W().bKernelHasToolhelp) {
            if (Is("CreateToolhelp32Snapshot"))
                return (FARPROC)(void (*)(void))StandinCreateToolhelp32Snapshot;
            if (Is("Process32First"))
                return (FARPROC)(void (*)(void))StandinProcess32First;
            if (Is("Process32Next"))
                return (FARPROC)(void (*)(void))StandinProcess32Next;
        }
        if (Is("ActivateActCtx"))
            return W().bKernelHasActCtx ? DummyExport : nullptr;
        if (Is("GetLongPathNameW") && W().bKernelHasLongPaths)
            return (FARPROC)(void (*)(void))StandinGetLongPathNameW;
        if (Is("GetLongPathNameA") && W().bKernelHasLongPaths)
            return (FARPROC)(void (*)(void))StandinGetLongPathNameA;
        if (Is("SetDefaultDllDirectories") && W().bKernelHasDefaultDllDirs)
            return (FARPROC)(void (*)(void))StandinSetDefaultDllDirectories;
        if (Is("SetDllDirectoryA") && W().bKernelHasSetDllDirectory)
            return (FARPROC)(void (*)(void))StandinSetDllDirectoryA;
        return (Is("GetDiskFreeSpaceExA") && W().bKernelHasDiskFreeEx) ? DummyExport : nullptr;
    }
    if ((uintptr_t)hModule == VERSION_HANDLE) {
        if (Is("GetFileVersionInfoSizeA"))
            return (FARPROC)(void (*)(void))StandinGetFileVersionInfoSizeA;
        if (Is("GetFileVersionInfoA"))
            return (FARPROC)(void (*)(void))StandinGetFileVersionInfoA;
        if (Is("VerQueryValueA"))
            return (FARPROC)(void (*)(void))StandinVerQueryValueA;
    }
    if ((uintptr_t)hModule == SHELL32_HANDLE) {
        if (Is("ShellExecuteA") && W().bShell32HasShellExecute)
            return (FARPROC)(void (*)(void))StandinShellExecuteA;
        if (Is("ShellExecuteExA") && W().bShell32HasShellExecute)
            return (FARPROC)(void (*)(void))StandinShellExecuteExA;
        if (Is("FindExecutableA") && W().bShell32HasFindExecutable)
            return (FARPROC)(void (*)(void))StandinFindExecutableA;
    }
    if ((uintptr_t)hModule == USER32_HANDLE && W().bUser32HasWide) {
        if (Is("LoadStringW"))
            return (FARPROC)(void (*)(void))LoadStringW;
        if (Is("MessageBoxW"))
            return (FARPROC)(void (*)(void))MessageBoxW;
        if (Is("wsprintfW"))
            return (FARPROC)(void (*)(void))wsprintfW;
    }
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule)
        return FALSE;
    W().nLibrariesHeld--;
    return TRUE;
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    const std::string &s = W().sSystemDir;
    if (s.size() + 1 > uSize)
        return (UINT)s.size() + 1;
    memcpy(lpBuffer, s.c_str(), s.size() + 1);
    return (UINT)s.size();
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (W().bVersionExFails || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    lpVersionInformation->dwMajorVersion = 4;
    lpVersionInformation->dwMinorVersion = 0;
    lpVersionInformation->dwBuildNumber = 950;
    lpVersionInformation->dwPlatformId = W().dwPlatformId;
    lpVersionInformation->szCSDVersion[0] = '\0';
    return TRUE;
}

LANGID WINAPI GetUserDefaultLangID(void) { return W().wUserLangId; }

// Reached only through GetProcAddress on the kernel library.
LANGID WINAPI StandinGetUserDefaultUILanguage(void) { return W().wUserUILanguage; }
