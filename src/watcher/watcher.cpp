// The installer is followed only through its top-level windows: first it
// must appear, then its going away means the installation is over. While it
// lingers, or while it does not appear, the reader is tried now and then,
// and after 15 minutes the watch gives up.
#include "watcher.h"
#include "family.h"
#include "../launcher/settings.h"
#include "../reader/reader.h"

// Ticks in either state before the reader is first tried (200 s), between
// tries (20 s), and before giving up (15 min).
#define FIRST_CYCLIC_TICK  40
#define CYCLIC_EVERY       4
#define LAST_TICK          180

enum { WATCH_WAITING = 0, WATCH_RUNNING = 1 };

static WORD wProgress;
static WORD wTimerCount;
// Looks in a row that found none of the installer's windows and count
// towards its end: in the running state every one, while it was never seen
// only those after its process ended.
static WORD wMissedLooks;
static char szEnumTitle[256];
static char szEnumClass[200];
// The watch window while it watches.
static HWND s_hWatch;

ATOM RegisterWatchClass(HINSTANCE hInst)
{
    WNDCLASSA wc;

    wc.style = 0;
    wc.lpfnWndProc = MainWndProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = NULL;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = WATCH_CLASS_NAME;
    return RegisterClassA(&wc);
}

int CreateWatchWindow(HINSTANCE hInst, int nCmdShow)
{
    HWND hWnd;

    (void)nCmdShow;   // the window is never shown
    hWnd = CreateWindowExA(0, WATCH_CLASS_NAME, WATCH_TITLE, WS_POPUP,
                           0, 0, 1, 1, NULL, NULL, hInst, NULL);
    return hWnd ? 1 : 0;
}

void SetDefaultWindowTitles(void)
{
    if (!LauncherSettings.szWnd1Title[0])
        lstrcatA(LauncherSettings.szWnd1Title, "InstallShield Wizard");
    if (!LauncherSettings.szWnd2Title[0])
        lstrcatA(LauncherSettings.szWnd2Title, "Netopsystems FEAD Optimizer");
}

BOOL CALLBACK EnumWinFunc(HWND hWnd, LPARAM lParam)
{
    (void)lParam;
    if (!hWnd)
        return FALSE;
    GetWindowTextA(hWnd, szEnumTitle, sizeof(szEnumTitle));
    GetClassNameA(hWnd, szEnumClass, sizeof(szEnumClass));
    if (LauncherSettings.bEnumWinTrace)
        DebugTrace("EnumWinFunc : \"%s\" CLASS:\"%s\"\n", (LPCSTR)szEnumTitle, (LPCSTR)szEnumClass);
    return TRUE;
}

// Readers 4 and 5 came with an InstallShield installer, known by its window
// class; later ones by the titles of their two windows. A package's dialogs
// have a class of their own.
static BOOL IsInstallerPresent(void)
{
    WORD wMajor = HIWORD(LauncherSettings.dwRequiredVersion);
    HWND hInstShield;

    if (wMajor == 4 || wMajor == 5 || LauncherSettings.bPackageByClass) {
        hInstShield = FindWindowA(LauncherSettings.szInstallerClass, NULL);
        DebugTrace("MainWndProc : hInstShield %08lX\n", (DWORD)(DWORD_PTR)hInstShield);
        return hInstShield != NULL;
    }
    if (!FindWindowA(NULL, LauncherSettings.szWnd1Title))
        return FALSE;
    return FindWindowA(NULL, LauncherSettings.szWnd2Title) != NULL;
}

static void EnumerateWindows(void)
{
    EnumWindows(EnumWinFunc, 0);
}

// Looks for the reader again and starts it on the document; 1 when it did.
// While the installer is still on the screen only a new enough reader is
// started: an older one is what the installer may be replacing, and the
// very reader the user agreed to update. At the time limit any will do.
// Where the disc allows any viewer, the system's program for the document
// (the one the installer may just have registered) stands in for it.
static int CyclicCheck(void)
{
    DebugTrace("MainWndProc : Cyclic CheckAcrobatReader()\n");
    CheckAcrobatReader();
    if ((wProgress != WATCH_RUNNING || wTimerCount >= LAST_TICK || IsReaderNewEnough())
        && OpenPdfDocument())
        return 1;
    return OpenInAnyViewer();
}

static void EndWatch(HWND hWnd)
{
    s_hWatch = NULL;
    KillTimer(hWnd, WATCH_TIMER_ID);
    DestroyWindow(hWnd);
}

// Waiting for the installer to show and waiting for it to go share one
// schedule of tries and one time limit, counted from the watch window's
// creation and again from the installer's first showing. A look out of
// turn (bTick 0: the family changed, or the disc was started again) acts
// on what it sees as a tick does, but steps no count: no missed look, no
// try, no time-out.
static void Look(HWND hWnd, BOOL bTick)
{
    BOOL bPresent = IsInstallerPresent();
    BOOL bFamilyOver;
    int nFamily = UpdateFamily(&bFamilyOver);
    int nInstaller = GetInstallerState();
    int bOpened = 0;
    int bGone;   // 2: the family's end

    if (bTick)
        wTimerCount++;

    if (bPresent) {
        wMissedLooks = 0;
        if (wProgress == WATCH_WAITING) {
            wTimerCount = 0;
            wProgress = WATCH_RUNNING;
            return;
        }
    } else if (bTick && (wProgress == WATCH_RUNNING || nFamily == PROCESS_ENDED)) {
        // Looks that miss it are counted a tick apart only: two in a row
        // span the moment between two of its pages, or give a package time
        // to show.
        wMissedLooks++;
    }

    // Two looks in a row without it: gone, whether it was seen (and may
    // have been between two of its pages at the first) or never seen (a
    // silent bootstrapper, a wizard pressed through between two looks,
    // counted once its family has ended: time enough for a package it
    // started to show). Seen, then missed once: gone when its own process
    // has ended too, unless its pages come one window after the other;
    // what its family still runs then is what it left behind (the reader
    // it started at its last page), not the installer. The whole family
    // ended and none of its windows left: gone at once.
    bGone = wMissedLooks >= 2
            || (!bPresent && wProgress == WATCH_RUNNING && nInstaller != PROCESS_RUNNING
                && !LauncherSettings.bPageByPage);
    if (!bPresent && bFamilyOver)
        bGone = 2;
    if (bGone) {
        DebugTrace(bGone == 2 ? "MainWndProc : Family over\n" : "MainWndProc : Windows gone\n");
        DebugTrace("MainWndProc : Install may finished\n");
        CheckAcrobatReader();
        if (!OpenPdfDocument() && !OpenInAnyViewer())
            OpenDiscViewer();
        EndWatch(hWnd);
        return;
    }
    if (!bTick)
        return;

    DebugTrace(wProgress == WATCH_WAITING ? "MainWndProc : Still waiting\n"
                                          : "MainWndProc : Still waiting wProgress=1\n");
    EnumerateWindows();
    if (wTimerCount >= FIRST_CYCLIC_TICK && wTimerCount % CYCLIC_EVERY == 0)
        bOpened = CyclicCheck();
    if (bOpened || wTimerCount >= LAST_TICK) {
        // Given up with nothing opened: the disc's own viewer, if any.
        if (!bOpened)
            OpenDiscViewer();
        EndWatch(hWnd);
    }
}

DWORD GetWatchHandles(HANDLE *rgh)
{
    return s_hWatch ? GetFamilyHandles(rgh) : 0;
}

void WatchFamilyChanged(void)
{
    if (s_hWatch) {
        DebugTrace("MainWndProc : Family changed\n");
        Look(s_hWatch, FALSE);
    }
}

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_CREATE:
        DebugTrace("MainWndProc : MSG WM_CREATE WPARAM %08lX LPARAM %08lX \n",
                   (DWORD)wParam, (DWORD)lParam);
        // Without a timer no tick would ever end the watch: refuse the
        // window, and the program ends at once.
        if (!SetTimer(hWnd, WATCH_TIMER_ID, WATCH_TIMER_MS, NULL))
            return -1;
        wProgress = WATCH_WAITING;
        wTimerCount = 0;
        wMissedLooks = 0;
        s_hWatch = hWnd;
        // A second start of this folder's launcher knows its watch by it.
        SetWindowLongA(hWnd, GWL_USERDATA, (LONG)LauncherSettings.dwFolderHash);
        InitFamily();
        SetDefaultWindowTitles();
        return 1;

    case WM_DESTROY:
        DebugTrace("MainWndProc : WM_DESTROY WPARAM %08lX LPARAM %08lX \n",
                   (DWORD)wParam, (DWORD)lParam);
        PostQuitMessage(0);
        return 0;

    case WM_TIMER:
        DebugTrace("MainWndProc : MSG WM_TIMER WPARAM %08lX LPARAM %08lX \n",
                   (DWORD)wParam, (DWORD)lParam);
        Look(hWnd, TRUE);
        return 0;

    case WM_WATCH_LOOK:
        // Another start of this disc's launcher: a look at once, for a user
        // who starts it again once the installer is over. Another disc's
        // does not concern this watch.
        if ((DWORD)wParam == LauncherSettings.dwFolderHash && s_hWatch) {
            DebugTrace("MainWndProc : Second start\n");
            Look(hWnd, FALSE);
        }
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}
