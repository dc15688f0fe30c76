/* Stand-in for the reader installer on the disc.
 *
 * Behaviour comes from a settings file beside the program, named after it
 * with the extension ".cfg" (setup.exe reads setup.cfg), section [Installer]:
 *
 *   Show      = class | titles | none     what to put on the screen
 *   Class     = window class of the one window of "class"   (InstallShield_Win),
 *               and of both windows of "titles"             (E2EInstallerWindow)
 *   Title     = title of that window                       (Reader Setup)
 *   Title1    = first window's title for "titles"          (InstallShield Wizard)
 *   Title2    = second window's title; "-" shows only the first window
 *                                                       (Netopsystems FEAD Optimizer)
 *   ShowMs    = end by itself this long after the windows appeared, like a
 *               real installer, for the demo where a person watches; 0 or
 *               absent: stay until released                           (0)
 *   Register  = value written as the default value of
 *               HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\AcroRd32.exe;
 *               empty writes nothing
 *   RegisterAt= start | end    when to write it: before the windows appear,
 *               or just before they go away                          (end)
 *
 * Release: the windows stay up until the file named by the environment
 * variable E2E_RELEASE (a Windows path; the launcher passes its environment
 * on) exists; the stand-in looks for it on a 50 ms window timer.  So the
 * suite decides when the installation is over, after whatever it wanted to
 * see while the installer was up.
 *
 * Events go to the shared event log (runlog.h):
 *   installer|<command line as received>
 *   installer-shown|<titles>        once the windows are up
 *   installer-registered|<value>    after the registry write (or
 *   installer-register-failed|<code>)
 *   installer-exit|                 just before the process ends
 *
 * With windows, the program runs a real message loop from its first moment,
 * so that a starter that waits for input idle is released at once; it never
 * calls Sleep.  "none" shows nothing: it registers and exits at once, an
 * installer that no watcher can see.
 */
#include "runlog.h"
#include <stdio.h>
#include <stdlib.h>

#define TIMER_SHOW    1
#define TIMER_END     2
#define TIMER_RELEASE 3
#define RELEASE_POLL_MS 50

static char g_cfg[MAX_PATH];
static char g_show[32], g_class[256], g_title[256], g_title1[256], g_title2[256];
static char g_register[1024], g_registerAt[32], g_release[MAX_PATH * 2];
static int g_showMs;
static HWND g_wnd[2];
static HINSTANCE g_inst;
static HWND g_timerWnd;

static void cfg_str(const char *key, const char *def, char *out, DWORD cap)
{
    GetPrivateProfileStringA("Installer", key, def, out, cap, g_cfg);
}

static void do_register(void)
{
    static const char key[] =
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";
    HKEY h;
    LONG rc;
    char num[32];

    if (!g_register[0])
        return;
    rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExA(h, NULL, 0, REG_SZ, (const BYTE *)g_register,
                            (DWORD)strlen(g_register) + 1);
        RegCloseKey(h);
    }
    if (rc == ERROR_SUCCESS) {
        e2e_log("installer-registered", g_register);
    } else {
        sprintf(num, "%ld", (long)rc);
        e2e_log("installer-register-failed", num);
    }
}

static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE:
        return 0; /* only the stand-in's own timer ends it */
    default:
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

static HWND make_window(const char *cls, const char *title, int offset)
{
    HWND w = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             40 + offset, 40 + offset, 360, 160,
                             NULL, NULL, g_inst, NULL);
    if (w) {
        ShowWindow(w, SW_SHOWNORMAL);
        UpdateWindow(w);
    }
    return w;
}

static void show_windows(void)
{
    char shown[600];
    if (!lstrcmpiA(g_show, "class")) {
        g_wnd[0] = make_window(g_class, g_title, 0);
        snprintf(shown, sizeof shown, "class=%s title=%s", g_class, g_title);
    } else {
        g_wnd[0] = make_window(g_class, g_title1, 0);
        if (strcmp(g_title2, "-") != 0)
            g_wnd[1] = make_window(g_class, g_title2, 60);
        snprintf(shown, sizeof shown, "titles=%s/%s", g_title1, g_title2);
    }
    e2e_log("installer-shown", shown);
}

static void end_installation(void)
{
    if (lstrcmpiA(g_registerAt, "start"))
        do_register();
    /* The windows go with the process, all at once: destroying them one
     * by one can take seconds each under Wine without a window manager,
     * during which a watcher would see one window gone and the other
     * still there. */
    e2e_log("installer-exit", "");
    ExitProcess(0);
}

static VOID CALLBACK TimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD now)
{
    (void)hwnd; (void)msg; (void)now;
    if (id == TIMER_SHOW) {
        KillTimer(g_timerWnd, id);
        if (!lstrcmpiA(g_registerAt, "start"))
            do_register();
        show_windows();
        if (g_showMs > 0)
            SetTimer(g_timerWnd, TIMER_END, (UINT)g_showMs, TimerProc);
        if (g_release[0])
            SetTimer(g_timerWnd, TIMER_RELEASE, RELEASE_POLL_MS, TimerProc);
    } else if (id == TIMER_END ||
               GetFileAttributesA(g_release) != INVALID_FILE_ATTRIBUTES) {
        end_installation();
    }
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR args, int show)
{
    WNDCLASSA wc;
    MSG m;
    char num[32];
    char *dot;
    DWORD n;
    (void)prev; (void)args; (void)show;

    g_inst = inst;
    e2e_log("installer", GetCommandLineA());

    /* The settings file through the program's short path: in a folder
     * whose name the ANSI code page cannot spell the ANSI module path names
     * another folder. */
    {
        WCHAR wself[MAX_PATH], wshort[MAX_PATH];
        DWORD nw = GetModuleFileNameW(NULL, wself, MAX_PATH);
        g_cfg[0] = 0;
        if (nw && nw < MAX_PATH && GetShortPathNameW(wself, wshort, MAX_PATH))
            WideCharToMultiByte(CP_ACP, 0, wshort, -1, g_cfg, MAX_PATH - 8, NULL, NULL);
        if (!g_cfg[0])
            GetModuleFileNameA(NULL, g_cfg, MAX_PATH - 8);
    }
    dot = strrchr(g_cfg, '.');
    if (dot && !strchr(dot, '\\'))
        *dot = 0;
    lstrcatA(g_cfg, ".cfg");

    cfg_str("Show", "class", g_show, sizeof g_show);
    cfg_str("Class", !lstrcmpiA(g_show, "class") ? "InstallShield_Win" : "E2EInstallerWindow",
            g_class, sizeof g_class);
    cfg_str("Title", "Reader Setup", g_title, sizeof g_title);
    cfg_str("Title1", "InstallShield Wizard", g_title1, sizeof g_title1);
    cfg_str("Title2", "Netopsystems FEAD Optimizer", g_title2, sizeof g_title2);
    cfg_str("Register", "", g_register, sizeof g_register);
    cfg_str("RegisterAt", "end", g_registerAt, sizeof g_registerAt);
    cfg_str("ShowMs", "0", num, sizeof num);
    g_showMs = atoi(num);
    n = GetEnvironmentVariableA("E2E_RELEASE", g_release, sizeof g_release);
    if (n >= sizeof g_release)
        g_release[0] = 0;

    if (!lstrcmpiA(g_show, "none")) {
        do_register();
        /* With E2E_LINGER set, a third of a second before it ends: long
         * enough for the suite's follower of processes to see it. */
        if (GetEnvironmentVariableA("E2E_LINGER", num, sizeof num))
            Sleep(300);
        e2e_log("installer-exit", "");
        return 0;
    }

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = g_class;
    if (!RegisterClassA(&wc)) {
        sprintf(num, "%lu", (unsigned long)GetLastError());
        e2e_log("installer-class-failed", num);
        return 1;
    }
    /* A message-only window carries the stand-in's own timers. */
    g_timerWnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 NULL, inst, NULL);
    SetTimer(g_timerWnd, TIMER_SHOW, 1, TimerProc);

    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return 0;
}
