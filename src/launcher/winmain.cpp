// Entry point: no command-line argument is read. A second copy of the
// program started from the same folder ends at once (InitLauncher).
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
