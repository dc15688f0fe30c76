/* A control of the planted-DLL test: what a launcher that loaded VERSION.DLL
 * or SHELL32.DLL by its bare name at run time would do. It imports the same
 * system libraries as SETUP.EXE, then LoadLibraryA("VERSION.DLL") and
 * LoadLibraryA("SHELL32.DLL") and calls GetFileVersionInfoSizeA and
 * ShellExecuteA through GetProcAddress; it also loads "COMCTL32.DLL" by
 * its bare name, as SETUP.EXE does, but without a manifest that names the
 * system's common controls. Beside the planted files its loads and calls
 * must reach them (and be recorded there): that proves the test catches
 * this mistake. The shell is asked to open a file that does not exist, so
 * that even the system's own SHELL32 would start nothing. Last, it loads
 * by their bare names the libraries that the common controls, the visual
 * style and the shell pull in (c_rgszIndirect): each must reach the
 * planted file of that name, or a launcher that let them be found beside
 * it would pass the test. */
#include <windows.h>

typedef DWORD (WINAPI *PFN_SIZE)(LPCSTR, LPDWORD);
typedef HINSTANCE (WINAPI *PFN_SHELLEXECUTEA)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

static volatile int g_bNever;

/* The names tests/compat/planted-dll.sh plants (its INDIRECT list). */
static const char *const c_rgszIndirect[] = {
    "UXTHEME.DLL", "USERENV.DLL", "SETUPAPI.DLL", "APPHELP.DLL", "PROPSYS.DLL",
    "DWMAPI.DLL", "CRYPTBASE.DLL", "OLEACC.DLL", "CLBCATQ.DLL",
};

void WinMainCRTStartup(void)
{
    char szSelf[MAX_PATH];
    DWORD dwHandle = 0;
    HMODULE hVersion, hShell;
    PFN_SIZE pfnSize;
    PFN_SHELLEXECUTEA pfnShellExecute;
    UINT i;

    if (g_bNever) {
        MessageBoxA(NULL, "", NULL, MB_OK);
        RegCloseKey(HKEY_LOCAL_MACHINE);
    }
    if (!GetModuleFileNameA(NULL, szSelf, MAX_PATH))
        ExitProcess(255);
    hShell = LoadLibraryA("SHELL32.DLL");
    if (!hShell)
        ExitProcess(252);
    pfnShellExecute = (PFN_SHELLEXECUTEA)(void (*)(void))GetProcAddress(hShell, "ShellExecuteA");
    if (!pfnShellExecute)
        ExitProcess(251);
    pfnShellExecute(NULL, "open", "Z:\\nonexistent\\NOSUCH.EXE", NULL, NULL, SW_HIDE);
    if (!LoadLibraryA("COMCTL32.DLL"))
        ExitProcess(250);
    /* A failed load is seen in the marker files: no early exit. */
    for (i = 0; i < sizeof(c_rgszIndirect) / sizeof(c_rgszIndirect[0]); i++)
        LoadLibraryA(c_rgszIndirect[i]);
    hVersion = LoadLibraryA("VERSION.DLL");
    if (!hVersion)
        ExitProcess(254);
    pfnSize = (PFN_SIZE)(void (*)(void))GetProcAddress(hVersion, "GetFileVersionInfoSizeA");
    if (!pfnSize)
        ExitProcess(253);
    ExitProcess((UINT)pfnSize(szSelf, &dwHandle));
}
