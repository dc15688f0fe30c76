// The launch decision and the install road.
#include "launch.h"
#include "settings.h"
#include "libraries.h"
#include "../reader/reader.h"
#include "../prompts/prompts.h"
#include "../watcher/watcher.h"
#include "../watcher/family.h"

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

// Whether another launcher of this same folder runs: a second
// double-click while the disc spins up, AutoPlay and a click. Its mutex is
// named after the folder: the watch window's class, a hash of the path
// with its letters folded to upper case, and its length. No namespace: the
// session's own where there are sessions, on every Windows from 95 on; two
// discs in two drives have two names. The kernel lets go of it when the
// process ends.
// The second start hands its moment to the first: every watch window is
// told (each looks at once for its own folder's only); where none of this
// folder's runs (each keeps the hash as its user data), the first still
// asks, and its box comes to the front where the system lets it.
static int IsSecondStart(void)
{
    char szName[40];
    LPCSTR p = LauncherSettings.szExeDir;
    DWORD dwHash = 5381;
    HWND hWnd = NULL;
    int bWatched = 0;
    char c;

    for (; (c = *p) != 0; p++)
        dwHash = dwHash * 33 + (BYTE)(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    LauncherSettings.dwFolderHash = dwHash;
    wsprintfA(szName, "%s%08lX%lX", (LPCSTR)WATCH_CLASS_NAME, dwHash, (DWORD)(p - LauncherSettings.szExeDir));
    if (!CreateMutexA(NULL, FALSE, szName) || GetLastError() != ERROR_ALREADY_EXISTS)
        return 0;
    while ((hWnd = FindWindowExA(NULL, hWnd, WATCH_CLASS_NAME, NULL)) != NULL) {
        PostMessageA(hWnd, WM_WATCH_LOOK, (WPARAM)dwHash, 0);
        if ((DWORD)GetWindowLongA(hWnd, GWL_USERDATA) == dwHash)
            bWatched = 1;
    }
    if (!bWatched)
        BringPromptToFront(LauncherSettings.hInst, MSG_CAPTION);
    return 1;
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
    if (!LoadIniSettings() || IsSecondStart())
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

// Every kind of input that Windows 95 knows: today's QS_ALLINPUT adds
// kinds that Windows 2000 (raw input) and 7 (touch, pointer) refuse.
#define QS_OLD_ALLINPUT 0x00FF

// The watch waits for its messages and for the end of any member of the
// installer's family at once, and uses no processor time in between.
int RunWatchPhase(HINSTANCE hInst, int nCmdShow)
{
    HANDLE rgh[FAMILY_CAP];
    MSG msg;
    DWORD nHandles;
    DWORD dwWake;

    if (!CreateWatchWindow(hInst, nCmdShow))
        return 0;
    for (;;) {
        nHandles = GetWatchHandles(rgh);
        dwWake = MsgWaitForMultipleObjects(nHandles, rgh, FALSE, INFINITE, QS_OLD_ALLINPUT);
        if (dwWake < WAIT_OBJECT_0 + nHandles) {
            WatchFamilyChanged();
            continue;
        }
        if (dwWake != WAIT_OBJECT_0 + nHandles)
            return 0;   // the wait failed; nothing more will arrive
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return (int)msg.wParam;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}
