// Entry point: no command-line argument is read, and a second copy of the
// program is not looked for.
#include "launch.h"
#include "settings.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)lpCmdLine;
    LauncherSettings.hInst = hInstance;
    if (!InitLauncher(hInstance))
        return 0;
    return RunWatchPhase(hInstance, nCmdShow);
}
