/* A control of the planted-DLL test: a program that imports VERSION.DLL the
 * ordinary way, as SETUP.EXE must not. Beside the planted VERSION.DLL and
 * under the same Wine settings, its call must reach the planted file (and be
 * recorded there); if it does not, the test's setting up proves nothing. */
#include <windows.h>

void WinMainCRTStartup(void)
{
    char szSelf[MAX_PATH];
    DWORD dwHandle = 0;

    if (!GetModuleFileNameA(NULL, szSelf, MAX_PATH))
        ExitProcess(255);
    ExitProcess((UINT)GetFileVersionInfoSizeA(szSelf, &dwHandle));
}
