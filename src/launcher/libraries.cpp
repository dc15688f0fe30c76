// A copy of the disc may run from a folder anyone can write to (Downloads,
// an unpacked archive, a stick), and Windows looks for a library that is
// not one of its known system libraries in the program's own folder first.
// The boxes' common controls and visual style, the shell and the version
// calls load several such libraries by their bare names.
#include "libraries.h"
#include "settings.h"
#include "textbuf.h"

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
#define LOAD_LIBRARY_SEARCH_SYSTEM32 0x00000800
#endif

typedef BOOL (WINAPI *PFN_SETDEFAULTDLLDIRECTORIES)(DWORD);
typedef BOOL (WINAPI *PFN_SETDLLDIRECTORYA)(LPCSTR);

// What the common controls, the visual style, the shell and the version
// calls pull in by name, on the systems that cannot be told to skip the
// program's folder.
static const char c_szPreloads[] =
    "UXTHEME.DLL\0USERENV.DLL\0SETUPAPI.DLL\0APPHELP.DLL\0PROPSYS.DLL\0"
    "DWMAPI.DLL\0CRYPTBASE.DLL\0OLEACC.DLL\0CLBCATQ.DLL\0";

FARPROC GetKernelProc(LPCSTR szName)
{
    return GetProcAddress(GetModuleHandleA("KERNEL32.DLL"), szName);
}

int GetSystemFilePath(LPSTR szPath, LPCSTR szName)
{
    char szDir[PATH_CCH];
    UINT cchDir;

    cchDir = GetSystemDirectoryA(szDir, PATH_CCH);
    if (cchDir == 0 || cchDir >= PATH_CCH)
        return 0;
    return JoinPath(szPath, PATH_CCH, szDir, szName);
}

HMODULE LoadSystemDll(LPCSTR szName)
{
    char szDll[PATH_CCH];

    if (!GetSystemFilePath(szDll, szName))
        return NULL;
    return LoadLibraryExA(szDll, NULL, 0);
}

void RestrictLibrarySearch(void)
{
    PFN_SETDEFAULTDLLDIRECTORIES pfnDefault;
    PFN_SETDLLDIRECTORYA pfnDllDir;
    LPCSTR pName;

    // Windows 8 on, and Vista and 7 with the update that brought it: only
    // the system folder (and the side-by-side assemblies) for every load.
    pfnDefault = (PFN_SETDEFAULTDLLDIRECTORIES)(void (*)(void))GetKernelProc("SetDefaultDllDirectories");
    if (pfnDefault && pfnDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;

    // XP SP1 on: at least the current folder leaves the search.
    pfnDllDir = (PFN_SETDLLDIRECTORYA)(void (*)(void))GetKernelProc("SetDllDirectoryA");
    if (pfnDllDir)
        pfnDllDir("");

    // The program's folder still comes first: have the system's own copies
    // loaded already, so that a later load by name finds them in the
    // process. A library the system lacks simply fails to load; the
    // references are kept for the life of the process.
    for (pName = c_szPreloads; *pName; pName += lstrlenA(pName) + 1)
        LoadSystemDll(pName);
}
