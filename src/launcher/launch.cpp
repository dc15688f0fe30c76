// The launch decision and the install road.
#include "launch.h"
#include "settings.h"
#include "libraries.h"
#include "../reader/reader.h"
#include "../prompts/prompts.h"
#include "../watcher/watcher.h"

int GetPlatformFamily(void)
{
    OSVERSIONINFOA osvi;

    osvi.dwOSVersionInfoSize = sizeof(osvi);
    if (!GetVersionExA(&osvi))
        return 0;
    return (osvi.dwPlatformId == VER_PLATFORM_WIN32s
            || osvi.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) ? 1 : 0;
}

// The document with the reader that was found, else with the disc's own
// viewer: the roads that end without an installer still show it.
static void OpenWithReaderOrViewer(void)
{
    if (!OpenPdfDocument())
        OpenDiscViewer();
}

// Starts the installer from the disc and, where it is to be watched,
// registers the watch window class. Nonzero when the watch phase follows.
static int InstallReader(void)
{
    if (!StartInstaller()) {
        // Its file missing, elevation refused, no Windows Installer for a
        // package: an older reader still opens the document, as after a
        // refusal; without one the disc's viewer.
        OpenWithReaderOrViewer();
        return 0;
    }
    if (!LauncherSettings.bWaitForInstaller && !LauncherSettings.bWin95A)
        return 0;
    return (int)RegisterWatchClass(LauncherSettings.hInst);
}

int InitLauncher(HINSTANCE hInst)
{
    int bReader;

    // An application path may name a drive with no disc in it: probing it
    // must fail quietly, not put the system's error box before the user.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    RestrictLibrarySearch();   // before anything loads a library
    LauncherSettings.bWin95A = IsWin95A();
    // The family first: it tells how the program's own path is read.
    LauncherSettings.nPlatformFamily = GetPlatformFamily();
    if (!LoadIniSettings())
        return 0;

    bReader = CheckAcrobatReader();
    if (bReader && IsReaderNewEnough()) {
        OpenWithReaderOrViewer();
        return 0;
    }

    // A disc with a viewer and no installer asks nothing: the system's
    // program where the disc allows any, else its own viewer, and an older
    // reader only when that cannot start.
    if (!LauncherSettings.szInstallerPath[0]) {
        if (!OpenInAnyViewer() && !OpenDiscViewer() && bReader)
            OpenPdfDocument();
        return 0;
    }

    // A disc that takes any viewer asks nothing when the system has one.
    if (OpenInAnyViewer())
        return 0;

    if (bReader) {
        // An older reader: without consent the document opens with it.
        if (AskInstallAcrobat(hInst, MSG_OLD_READER, MSG_CAPTION) != IDOK) {
            OpenWithReaderOrViewer();
            return 0;
        }
        return InstallReader();
    }

    // No reader: only an explicit Cancel declines; a box that could not be
    // shown counts as consent.
    if (AskInstallAcrobat(hInst, MSG_NO_READER, MSG_CAPTION) == IDCANCEL) {
        OpenDiscViewer();
        return 0;
    }
    return InstallReader();
}

int RunWatchPhase(HINSTANCE hInst, int nCmdShow)
{
    MSG msg;
    BOOL bRet;

    if (!CreateWatchWindow(hInst, nCmdShow))
        return 0;
    while ((bRet = GetMessageA(&msg, NULL, 0, 0)) != 0) {
        if (bRet == -1)
            return 0;   // the queue is gone; nothing more will arrive
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
