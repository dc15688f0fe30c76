/* A control of the planted-DLL test: what a launcher that loaded VERSION.DLL
 * by its bare name at run time would do. It imports the same system
 * libraries as SETUP.EXE, then LoadLibraryA("VERSION.DLL") and calls
 * GetFileVersionInfoSizeA through GetProcAddress. Beside the planted file
 * its call must reach the planted file (and be recorded there): that proves
 * the test catches this mistake. */
#include <windows.h>

typedef DWORD (WINAPI *PFN_SIZE)(LPCSTR, LPDWORD);

static volatile int g_bNever;

void WinMainCRTStartup(void)
{
    char szSelf[MAX_PATH];
    DWORD dwHandle = 0;
    HMODULE hVersion;
    PFN_SIZE pfnSize;

    if (g_bNever) {
        MessageBoxA(NULL, "", NULL, MB_OK);
        RegCloseKey(HKEY_LOCAL_MACHINE);
    }
    if (!GetModuleFileNameA(NULL, szSelf, MAX_PATH))
        ExitProcess(255);
    hVersion = LoadLibraryA("VERSION.DLL");
    if (!hVersion)
        ExitProcess(254);
    pfnSize = (PFN_SIZE)(void (*)(void))GetProcAddress(hVersion, "GetFileVersionInfoSizeA");
    if (!pfnSize)
        ExitProcess(253);
    ExitProcess((UINT)pfnSize(szSelf, &dwHandle));
}
