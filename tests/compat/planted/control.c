/* A control of the planted-DLL test: a program that imports VERSION.DLL and
 * SHELL32.DLL the ordinary way, as SETUP.EXE must not. Beside the planted
 * libraries and under the same Wine settings, its calls must reach the
 * planted files (and be recorded there); if they do not, the test's setting
 * up proves nothing. The shell is asked to open a file that does not exist,
 * so that even the system's own SHELL32 would start nothing. */
#include <windows.h>
#include <shellapi.h>

void WinMainCRTStartup(void)
{
    char szSelf[MAX_PATH];
    DWORD dwHandle = 0;

    if (!GetModuleFileNameA(NULL, szSelf, MAX_PATH))
        ExitProcess(255);
    ShellExecuteA(NULL, "open", "Z:\\nonexistent\\NOSUCH.EXE", NULL, NULL, SW_HIDE);
    ExitProcess((UINT)GetFileVersionInfoSizeA(szSelf, &dwHandle));
}
