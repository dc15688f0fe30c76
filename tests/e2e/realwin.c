/* The end-to-end suite's user of the real programs: it presses a real
 * installer's wizard through its pages and finds the real viewer's window.
 *
 *   realwin.exe wait CLASS MS
 *   realwin.exe absent CLASS
 *   realwin.exe wizard CLASS MS [SHOTDIR|- [READ_MS]]
 *   realwin.exe giveup CLASS MS [SHOTDIR|- [READ_MS]]
 *   realwin.exe viewer CLASS TEXT MS [SHOTDIR]
 *   realwin.exe follow NAME WATCHCLASS STOPFILE MS
 *   realwin.exe start PROGRAM MS
 *   realwin.exe front CLASS TEXT
 *   realwin.exe press CLASS TEXT ID
 *
 * wait    waits for a visible top-level window of class CLASS and prints
 *         "found title=TITLE"
 * absent  prints "present title=TITLE" and fails when such a window is
 *         there now; succeeds when none is
 * wizard  waits for a visible top-level window of class CLASS and then does
 *         on each page what a user accepting every default does: presses
 *         its default push button (the enabled, visible BS_DEFPUSHBUTTON
 *         with a text among the window's descendants, whatever its class:
 *         Inno Setup draws its own), as Enter would.  A page that shows a
 *         progress bar is the installation at work: it is waited on, not
 *         pressed.  A page is read once the wizard's thread has made it
 *         (see settle).  After each press it waits until the page has
 *         changed (the texts of the visible controls differ), another
 *         window of CLASS is the page in front (a Windows Installer
 *         package shows each page as a window of its own) or none is
 *         there, and goes on until none is and the wizard's process has
 *         ended.  Each page stays READ_MS on the screen before it is
 *         pressed (a user's reading pace; default 0).  On a page with a
 *         box that accepts (a licence's "I accept ..."), never one that
 *         declines, the box is ticked first, logged as
 *         "wizard|TITLE|[x] BOX TEXT".  Where the framework marks no
 *         default button (a package's dialogs under Wine), the page's one
 *         enabled push button that is neither Back nor Cancel is pressed.
 *         Each press is logged as "wizard|TITLE|BUTTON TEXT"; with SHOTDIR
 *         each page is photographed first (SHOTDIR\wizard<N>.png).
 *         The moment its last window went is printed as "gone=SECONDS"
 *         (the system's clock: seconds since 1970, to the millisecond).
 * giveup  the same, but the user gives up on the first page that asks
 *         him something: Cancel, then Yes where he is asked whether he is
 *         sure, then the default buttons (Finish).
 * viewer  waits for a visible top-level window of class CLASS whose title
 *         holds TEXT (the document's name) and whose client area is a
 *         tenth pure white at the least: a page of the document drawn,
 *         where the viewer's own canvas is grey (a document it could not
 *         read shows none); logs "viewer|EXE|TITLE" (EXE: the program's
 *         file that shows it) and prints "shown=SECONDS" (the moment
 *         it counted as shown), with SHOTDIR has it photographed
 *         (SHOTDIR\viewer.png), then closes it (WM_CLOSE) and waits until
 *         its process has ended.
 *
 * follow  follows the launcher (the first process of file NAME seen whose
 *         parent is not of that name: a bootstrapper may bear its name)
 *         and every process started from it, its children's children
 *         too, from a list of the processes taken every 25 ms, until
 *         STOPFILE exists ("following" once it has begun); then prints
 *         one line a process,
 *         "proc=ID PARENT CREATED ENDED FILE" (the platform's own times
 *         of its start and end, ENDED "-" while it runs), the launcher
 *         first, each other process after its parent, then "watch=SECONDS"
 *         when a window of WATCHCLASS was first seen and "watch-gone=" when
 *         it had gone (or "-").  A process handle is held from the moment
 *         it is seen, so its times are still there after its end.  Every
 *         process it follows lives a tenth of a second at the least (the
 *         stand-ins stay that long); another launcher of NAME, which ends
 *         within a few hundredths, is started by start, not followed.
 * start   starts PROGRAM (its folder the current one), waits at most MS for
 *         its end, prints "second=CREATED ENDED" (the platform's times of
 *         its start and end) and ends with its exit code (1 when it could
 *         not start or did not end)
 * front   prints "front class=CLASS title=TITLE" of the window in front;
 *         succeeds when it is a window of CLASS whose title holds TEXT
 * press   posts a press of the button ID (1 OK, 2 Cancel ...) to the
 *         top-level window of CLASS whose title holds TEXT, as a click
 *         does
 *
 * Every wait ends as soon as its event is there; MS is the deadline of the
 * whole command.  A photograph is asked of the suite's shot server (see
 * wine/wine.sh, wine_shot_server): DIR\NAME.rect holds the window's
 * rectangle, and the server answers with DIR\NAME.png.
 *
 * Exit code: 0 done; 1 no such window within MS (absent: there is one);
 * 3 a wizard page has no default button to press, or did not change after
 * its press, within MS; 4 the viewer's process did not end; 5 the viewer's
 * window shows no page; 2 bad use.
 */
#include "runlog.h"
#include "capture.h"
#include "presser.h"
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define POLL_MS 50
#define SIG_CAP 8192

static DWORD g_start, g_limit;

static int in_time(void) { return GetTickCount() - g_start < g_limit; }

/* ------------------------------------------------------------ windows -- */

typedef struct {
    const char *cls, *text;
    HWND found;
} FindTop;

static BOOL CALLBACK find_top(HWND w, LPARAM lp)
{
    FindTop *f = (FindTop *)lp;
    char cls[256], title[512];
    if (!IsWindowVisible(w) || !GetClassNameA(w, cls, sizeof cls) || strcmp(cls, f->cls))
        return TRUE;
    title[0] = 0;
    GetWindowTextA(w, title, sizeof title);
    if (f->text && !strstr(title, f->text))
        return TRUE;
    f->found = w;
    return FALSE;
}

/* A visible top-level window of class CLS whose title holds TEXT (any
 * title when TEXT is NULL), waited for until the deadline. */
static HWND wait_top(const char *cls, const char *text)
{
    FindTop f = { cls, text, NULL };
    for (;;) {
        EnumWindows(find_top, (LPARAM)&f);
        if (f.found || !in_time())
            return f.found;
        Sleep(POLL_MS);
    }
}

typedef struct {
    HWND def;
    int busy;
    char sig[SIG_CAP];
    size_t len;
} Page;

/* Collects the texts of the visible controls (the page's signature) and
 * the enabled, visible default push button. */
static BOOL CALLBACK scan_child(HWND w, LPARAM lp)
{
    Page *p = (Page *)lp;
    char text[256], cls[256];
    LONG style;
    if (!IsWindowVisible(w))
        return TRUE;
    /* A progress bar: the installation is at work, and the user waits
     * (its default button then is the one that cancels it). */
    if (GetClassNameA(w, cls, sizeof cls) && (strstr(cls, "Progress") || strstr(cls, "progress")))
        p->busy = 1;
    text[0] = 0;
    GetWindowTextA(w, text, sizeof text);
    if (p->len + strlen(text) + 2 < SIG_CAP) {
        memcpy(p->sig + p->len, text, strlen(text));
        p->len += strlen(text);
        p->sig[p->len++] = '\n';
        p->sig[p->len] = 0;
    }
    style = GetWindowLongA(w, GWL_STYLE);
    /* A button without a text is no choice a user would make. */
    if (!p->def && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsWindowEnabled(w) && text[0])
        p->def = w;
    return TRUE;
}

static void scan_page(HWND top, Page *p)
{
    p->def = NULL;
    p->busy = 0;
    p->len = 0;
    p->sig[0] = 0;
    EnumChildWindows(top, scan_child, (LPARAM)p);
}

/* ------------------------------------------------------------- shots -- */

/* Share of the pixels of colour RGB (0xRRGGBB) in the window's client
 * area, as the screen shows it. */
static double color_share(HWND w, DWORD rgb)
{
    RECT r;
    POINT o = { 0, 0 };
    DWORD *px;
    int cx, cy, i, white = 0;
    if (!GetClientRect(w, &r) || !ClientToScreen(w, &o))
        return 0;
    cx = r.right < 2048 ? r.right : 2048;
    cy = r.bottom < 2048 ? r.bottom : 2048;
    if (cx < 16 || cy < 16 || !(px = capture_screen(o.x, o.y, cx, cy)))
        return 0;
    for (i = 0; i < cx * cy; i++)
        if ((px[i] & 0xFFFFFF) == rgb)
            white++;
    free(px);
    return (double)white / (cx * cy);
}


/* Asks the shot server for a picture of window W as DIR\NAME.png and waits
 * for it; the deadline's end goes on without one. */
static void shoot(HWND w, const char *dir, const char *name)
{
    wchar_t wdir[MAX_PATH], wname[64];
    RECT r;
    if (!dir || !GetWindowRect(w, &r))
        return;
    MultiByteToWideChar(CP_ACP, 0, dir, -1, wdir, MAX_PATH);
    MultiByteToWideChar(CP_ACP, 0, name, -1, wname, 64);
    capture_request(wdir, wname, &r, in_time() ? g_limit - (GetTickCount() - g_start) : 0);
}

/* ------------------------------------------------------------ commands -- */

/* Scans the page once the wizard's thread has done what it was doing: a
 * page is changed by one handler of its own thread, and a scan from here
 * may see it half-made (the new page's controls shown, its button's text
 * still the old one's).  A message sent to the window comes back once the
 * thread takes messages again; scans, each after such a round trip, go on
 * until two in a row agree. */
static void settle(HWND top, Page *p)
{
    static Page last;
    DWORD_PTR res;
    int rounds;
    scan_page(top, &last);
    for (rounds = 0; rounds < 100 && IsWindow(top) && in_time(); rounds++) {
        SendMessageTimeoutA(top, WM_NULL, 0, 0, SMTO_NORMAL, g_limit - (GetTickCount() - g_start), &res);
        scan_page(top, p);
        if (!strcmp(p->sig, last.sig) && p->def == last.def && p->busy == last.busy)
            return;
        last = *p;
    }
}

/* A push button's text without its mnemonic's ampersand. */
static void button_text(HWND w, char *out, int cap)
{
    char raw[256];
    int i, n = 0;
    raw[0] = 0;
    GetWindowTextA(w, raw, sizeof raw);
    for (i = 0; raw[i] && n < cap - 1; i++)
        if (raw[i] != '&')
            out[n++] = raw[i];
    out[n] = 0;
}

typedef struct {
    const char *want;  /* a button of this text, else the page's own */
    HWND def, named, accept;
    int forward;       /* enabled push buttons that are neither Back nor Cancel */
} Choice;

static BOOL CALLBACK choose_child(HWND w, LPARAM lp)
{
    Choice *c = (Choice *)lp;
    char cls[64], text[256];
    LONG type;
    /* A licence's box that accepts, never one that declines (presser.h). */
    if (!c->accept && presser_licence_box(w))
        c->accept = w;
    if (!IsWindowVisible(w) || !IsWindowEnabled(w) || !GetClassNameA(w, cls, sizeof cls) || lstrcmpiA(cls, "Button"))
        return TRUE;
    button_text(w, text, sizeof text);
    type = GetWindowLongA(w, GWL_STYLE) & BS_TYPEMASK;
    if ((type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) || !text[0])
        return TRUE;
    if (c->want && !strcmp(text, c->want) && !c->named)
        c->named = w;
    if (strcmp(text, "Cancel") && strncmp(text, "Back", 4) && strncmp(text, "< Back", 6)) {
        c->forward++;
        c->def = w;
    }
    return TRUE;
}

/* The visible, enabled top-level window of class CLS: the page the user
 * has in front of him (a page that opened a dialog of its own above it is
 * disabled until that one goes). */
typedef struct {
    const char *cls;
    HWND found;
    int any;
} FindPage;

static BOOL CALLBACK find_page(HWND w, LPARAM lp)
{
    FindPage *f = (FindPage *)lp;
    char cls[256];
    if (!IsWindowVisible(w) || !GetClassNameA(w, cls, sizeof cls) || strcmp(cls, f->cls))
        return TRUE;
    f->any = 1;
    if (!IsWindowEnabled(w))
        return TRUE;
    f->found = w;
    return FALSE;
}

static HWND current_page(const char *cls, int *any)
{
    FindPage f = { cls, NULL, 0 };
    EnumWindows(find_page, (LPARAM)&f);
    if (any)
        *any = f.any;
    return f.found;
}

static void wait_ms(DWORD ms)
{
    DWORD t0 = GetTickCount();
    while (GetTickCount() - t0 < ms && in_time())
        Sleep(POLL_MS);
}

/* A platform time as seconds since 1970, to the millisecond. */
static void time_text(const FILETIME *ft, char *out, int cap)
{
    ULONGLONG ms = ((((ULONGLONG)ft->dwHighDateTime << 32) | ft->dwLowDateTime) - 116444736000000000ULL) / 10000;
    snprintf(out, cap, "%llu.%03llu", ms / 1000, ms % 1000);
}

/* Prints "WHAT=SECONDS" on the system's clock, which the harness reads
 * beside its own. */
static void print_clock(const char *what)
{
    FILETIME ft;
    char text[32];
    GetSystemTimeAsFileTime(&ft);
    time_text(&ft, text, sizeof text);
    printf("%s=%s\n", what, text);
    fflush(stdout);
}

static void log_press(HWND top, const char *what)
{
    char title[512], line[800];
    title[0] = 0;
    GetWindowTextA(top, title, sizeof title);
    snprintf(line, sizeof line, "%s|%s", title, what);
    e2e_log("wizard", line);
    printf("%s\n", line);
    fflush(stdout);
}

/* Presses a wizard through, as a user does, until its windows are gone and
 * the process that showed them has ended (a Windows Installer package
 * shows each page as a window of its own, and may show none for a moment
 * between two).  Each page stays READ_MS on the screen before it is pressed
 * (the user reads it).  On a page with a box that accepts (a licence's),
 * the box is ticked first; then the page's default button is pressed: the
 * BS_DEFPUSHBUTTON, or, where the framework marks none (Windows Installer's
 * dialogs under Wine), the one enabled push button that is neither Back nor
 * Cancel.  With GIVEUP the user gives up on the first page that asks him
 * something (a box to tick or a button that goes on) and can be
 * cancelled: Cancel, then Yes where he is asked whether he is sure, then
 * the default buttons again (Finish). */
static int press_wizard(const char *cls, const char *shots, DWORD read_ms, int giveup)
{
    static Page page, now;
    char button[256], name[32], line[300];
    HWND top, def, nowtop;
    HANDLE proc = NULL;
    DWORD pid;
    int pages = 0, changed, any, gone = 0, step = giveup ? 0 : 2;
    Choice ch;

    if (!wait_top(cls, NULL)) {
        fprintf(stderr, "realwin: no window of class %s\n", cls);
        return 1;
    }
    for (;;) {
        /* The next page, or the wizard's end. */
        top = current_page(cls, &any);
        /* The moment its last window went: printed as "gone=SECONDS". */
        if (!any && pages && !gone) {
            print_clock("gone");
            gone = 1;
        } else if (any) {
            gone = 0;
        }
        if (!top) {
            if (!any && pages && (!proc || WaitForSingleObject(proc, 0) == WAIT_OBJECT_0))
                break;
            if (!in_time()) {
                fprintf(stderr, "realwin: the wizard of %s neither showed its next page nor ended\n", cls);
                return 3;
            }
            Sleep(POLL_MS);
            continue;
        }
        pid = 0;
        GetWindowThreadProcessId(top, &pid);
        if (pid && !proc)
            proc = OpenProcess(SYNCHRONIZE, FALSE, pid);
        /* The page's default button, once the page offers one; the user
         * who gives up does so on a page that asks him something (not on
         * one he only waits on, as while the package gets ready). */
        for (;;) {
            settle(top, &page);
            if (!IsWindow(top) || !in_time())
                break;
            memset(&ch, 0, sizeof ch);
            ch.want = step == 0 ? "Cancel" : step == 1 ? "Yes" : NULL;
            EnumChildWindows(top, choose_child, (LPARAM)&ch);
            if (!page.busy && (step == 0 ? ch.named && (ch.accept || ch.forward) :
                               step == 1 ? ch.named != NULL : page.def || ch.forward == 1 || ch.accept))
                break;
            Sleep(POLL_MS);
        }
        if (!IsWindow(top) || !IsWindowEnabled(top))
            continue;
        if (page.busy) {
            fprintf(stderr, "realwin: a page of %s is still at work:\n%s", cls, page.sig);
            return 3;
        }
        /* The user reads the page. */
        wait_ms(read_ms);
        if (!IsWindow(top) || !IsWindowEnabled(top))
            continue;
        memset(&ch, 0, sizeof ch);
        ch.want = step == 0 ? "Cancel" : step == 1 ? "Yes" : NULL;
        EnumChildWindows(top, choose_child, (LPARAM)&ch);
        if (step == 2 && ch.accept) {
            char text[256];
            button_text(ch.accept, text, sizeof text);
            snprintf(line, sizeof line, "[x] %s", text);
            log_press(top, line);
            PostMessageA(GetParent(ch.accept), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ch.accept), BN_CLICKED), (LPARAM)ch.accept);
            while (SendMessageA(ch.accept, BM_GETCHECK, 0, 0) != BST_CHECKED && IsWindow(ch.accept) && in_time())
                Sleep(POLL_MS);
            /* The page's buttons follow the box. */
            while (IsWindow(top) && in_time()) {
                settle(top, &page);
                memset(&ch, 0, sizeof ch);
                EnumChildWindows(top, choose_child, (LPARAM)&ch);
                if (page.def || ch.forward == 1)
                    break;
                Sleep(POLL_MS);
            }
        }
        def = step < 2 ? ch.named : page.def ? page.def : ch.forward == 1 ? ch.def : NULL;
        if (!def) {
            fprintf(stderr, "realwin: a page of %s has no %s button to press:\n%s", cls,
                    step == 0 ? "Cancel" : step == 1 ? "Yes" : "default", page.sig);
            return 3;
        }
        /* Logged as the framework spells it (Inno Setup's "&Next"). */
        button[0] = 0;
        GetWindowTextA(def, button, sizeof button);
        snprintf(name, sizeof name, "wizard%d", ++pages);
        /* Photographed once the installer has drawn the page: before, the
         * screen shows its window black. */
        if (shots)
            while (color_share(top, 0x000000) > 0.5 && IsWindow(top) && in_time())
                Sleep(POLL_MS);
        shoot(top, shots, name);
        log_press(top, button);
        if (step < 2)
            step++;
        settle(top, &page);
        /* As a click does: the button tells its parent, which acts. */
        PostMessageA(GetParent(def), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(def), BN_CLICKED), (LPARAM)def);
        for (changed = 0; !changed && in_time(); ) {
            Sleep(POLL_MS);
            nowtop = current_page(cls, NULL);
            if (nowtop != top)
                break;
            settle(top, &now);
            changed = strcmp(now.sig, page.sig) != 0;
        }
        if (!in_time()) {
            fprintf(stderr, "realwin: the page did not change after pressing %s\n", button);
            return 3;
        }
    }
    if (proc)
        CloseHandle(proc);
    return 0;
}

static int show_viewer(const char *cls, const char *text, const char *shots)
{
    char title[512], exe[MAX_PATH * 2], line[1200];
    DWORD pid = 0, n = sizeof exe;
    double share;
    HANDLE proc;
    HWND w = wait_top(cls, text);
    if (!w) {
        fprintf(stderr, "realwin: no window of class %s with \"%s\" in its title\n", cls, text);
        return 1;
    }
    title[0] = exe[0] = 0;
    GetWindowTextA(w, title, sizeof title);
    GetWindowThreadProcessId(w, &pid);
    proc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
    if (!proc || !QueryFullProcessImageNameA(proc, 0, exe, &n))
        lstrcpyA(exe, "?");
    /* The viewer draws the page after its window shows: a tenth of the
     * window white, at the least, before it counts as shown.  A page of
     * the document is white where the viewer's own canvas is grey. */
    while ((share = color_share(w, 0xFFFFFF)) < 0.1 && IsWindow(w) && in_time())
        Sleep(POLL_MS);
    if (share < 0.1) {
        fprintf(stderr, "realwin: the viewer's window \"%s\" shows no page (%.0f%% white)\n", title, share * 100);
        e2e_log("viewer", "no page shown");
        PostMessageA(w, WM_CLOSE, 0, 0);
        return 5;
    }
    print_clock("shown");
    snprintf(line, sizeof line, "%s|%s", exe, title);
    shoot(w, shots, "viewer");
    e2e_log("viewer", line);
    printf("%s\n", line);
    fflush(stdout);
    PostMessageA(w, WM_CLOSE, 0, 0);
    if (proc) {
        DWORD left = g_limit - (GetTickCount() - g_start);
        if (!in_time() || WaitForSingleObject(proc, left) != WAIT_OBJECT_0) {
            fprintf(stderr, "realwin: the viewer did not end after WM_CLOSE\n");
            return 4;
        }
        CloseHandle(proc);
    }
    return 0;
}

/* ------------------------------------------------------------ follow -- */

#define FOLLOW_CAP 256
#define FOLLOW_POLL_MS 25

typedef struct {
    DWORD id, parent;
    HANDLE h;
    char exe[MAX_PATH];
} Followed;

static Followed g_fol[FOLLOW_CAP];
static int g_nfol;

static int followed(DWORD id)
{
    int i;
    for (i = 0; i < g_nfol; i++)
        if (g_fol[i].id == id)
            return i;
    return -1;
}

static void print_time(const FILETIME *ft)
{
    char text[32];
    time_text(ft, text, sizeof text);
    fputs(text, stdout);
}

/* The process's start and end as the platform keeps them; "-" for an end
 * not yet there. */
static void print_times(HANDLE h)
{
    FILETIME c, e, k, u;
    if (!h || !GetProcessTimes(h, &c, &e, &k, &u)) {
        printf("- -");
        return;
    }
    print_time(&c);
    printf(" ");
    if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0)
        print_time(&e);
    else
        printf("-");
}

static void now_seconds(char *out, int cap)
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    time_text(&ft, out, cap);
}

static int follow(const char *name, const char *watchcls, const char *stop)
{
    PROCESSENTRY32 pe;
    HANDLE snap;
    char watch[32] = "-", watchGone[32] = "-";
    int i, j, any, parent, launcherSeen = 0;

    printf("following\n");
    fflush(stdout);
    while (in_time() && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES) {
        snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        pe.dwSize = sizeof pe;
        if (snap != INVALID_HANDLE_VALUE) {
            /* Twice over the list: a child may come before its parent. */
            for (j = 0; j < 2; j++) {
                for (any = Process32First(snap, &pe); any; any = Process32Next(snap, &pe)) {
                    /* A process just started may be listed before its
                     * file's name is known. */
                    if ((i = followed(pe.th32ProcessID)) >= 0 && !g_fol[i].exe[0])
                        lstrcpynA(g_fol[i].exe, pe.szExeFile, MAX_PATH);
                    if (i >= 0 || g_nfol >= FOLLOW_CAP)
                        continue;
                    parent = followed(pe.th32ParentProcessID);
                    if (!lstrcmpiA(pe.szExeFile, name) && (parent < 0 || lstrcmpiA(g_fol[parent].exe, name))) {
                        if (launcherSeen)
                            continue; /* another launcher: see start */
                        launcherSeen = 1;
                    } else if (parent < 0) {
                        continue;
                    }
                    g_fol[g_nfol].id = pe.th32ProcessID;
                    g_fol[g_nfol].parent = pe.th32ParentProcessID;
                    g_fol[g_nfol].h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pe.th32ProcessID);
                    lstrcpynA(g_fol[g_nfol].exe, pe.szExeFile, MAX_PATH);
                    g_nfol++;
                }
            }
            CloseHandle(snap);
        }
        if (FindWindowA(watchcls, NULL)) {
            if (watch[0] == '-')
                now_seconds(watch, sizeof watch);
        } else if (watch[0] != '-' && watchGone[0] == '-') {
            now_seconds(watchGone, sizeof watchGone);
        }
        Sleep(FOLLOW_POLL_MS);
    }
    for (i = 0; i < g_nfol; i++) {
        printf("proc=%lu %lu ", g_fol[i].id, g_fol[i].parent);
        print_times(g_fol[i].h);
        printf(" %s\n", g_fol[i].exe[0] ? g_fol[i].exe : "?");
    }
    printf("watch=%s\nwatch-gone=%s\n", watch, watchGone);
    fflush(stdout);
    return 0;
}

/* Another launcher's start, timed by its parent: it ends too soon after
 * its start for a list taken now and then to catch it. */
static int start_timed(const char *program, DWORD ms)
{
    char cmd[MAX_PATH + 3];
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    DWORD code = 1;

    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    snprintf(cmd, sizeof cmd, "\"%s\"", program);
    if (!CreateProcessA(program, cmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
        fprintf(stderr, "realwin: cannot start %s (error %lu)\n", program, GetLastError());
        return 1;
    }
    CloseHandle(pi.hThread);
    if (WaitForSingleObject(pi.hProcess, ms) != WAIT_OBJECT_0) {
        fprintf(stderr, "realwin: %s did not end within %lu ms\n", program, ms);
        code = 1;
    } else {
        GetExitCodeProcess(pi.hProcess, &code);
    }
    printf("second=");
    print_times(pi.hProcess);
    printf("\n");
    fflush(stdout);
    CloseHandle(pi.hProcess);
    return (int)code;
}

static int press_button(const char *cls, const char *text, int id)
{
    HWND w = wait_top(cls, text);
    if (!w) {
        fprintf(stderr, "realwin: no window of class %s with \"%s\" in its title\n", cls, text);
        return 1;
    }
    PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(w, id));
    return 0;
}

int main(int argc, char **argv)
{
    HWND w;
    char title[512];
    g_start = GetTickCount();
    if (argc == 4 && !strcmp(argv[1], "wait")) {
        g_limit = (DWORD)atoi(argv[3]);
        if (!(w = wait_top(argv[2], NULL)))
            return 1;
        title[0] = 0;
        GetWindowTextA(w, title, sizeof title);
        printf("found title=%s\n", title);
        return 0;
    }
    if (argc == 3 && !strcmp(argv[1], "absent")) {
        g_limit = 0;
        if (!(w = wait_top(argv[2], NULL)))
            return 0;
        title[0] = 0;
        GetWindowTextA(w, title, sizeof title);
        printf("present title=%s\n", title);
        return 1;
    }
    if (argc >= 4 && argc <= 6 && (!strcmp(argv[1], "wizard") || !strcmp(argv[1], "giveup"))) {
        g_limit = (DWORD)atoi(argv[3]);
        return press_wizard(argv[2], argc > 4 && strcmp(argv[4], "-") ? argv[4] : NULL,
                            argc > 5 ? (DWORD)atoi(argv[5]) : 0, !strcmp(argv[1], "giveup"));
    }
    if (argc >= 5 && argc <= 6 && !strcmp(argv[1], "viewer")) {
        g_limit = (DWORD)atoi(argv[4]);
        return show_viewer(argv[2], argv[3], argc > 5 ? argv[5] : NULL);
    }
    if (argc == 6 && !strcmp(argv[1], "follow")) {
        g_limit = (DWORD)atoi(argv[5]);
        return follow(argv[2], argv[3], argv[4]);
    }
    if (argc == 4 && !strcmp(argv[1], "start"))
        return start_timed(argv[2], (DWORD)atoi(argv[3]));
    if (argc == 4 && !strcmp(argv[1], "front")) {
        char cls[256];
        w = GetForegroundWindow();
        cls[0] = title[0] = 0;
        if (w) {
            GetClassNameA(w, cls, sizeof cls);
            GetWindowTextA(w, title, sizeof title);
        }
        printf("front class=%s title=%s\n", cls, title);
        return !(w && !strcmp(cls, argv[2]) && strstr(title, argv[3]));
    }
    if (argc == 5 && !strcmp(argv[1], "press")) {
        g_limit = 10000;
        return press_button(argv[2], argv[3], atoi(argv[4]));
    }
    fprintf(stderr, "usage: realwin wait CLASS MS\n"
                    "       realwin absent CLASS\n"
                    "       realwin wizard|giveup CLASS MS [SHOTDIR|- [READ_MS]]\n"
                    "       realwin viewer CLASS TEXT MS [SHOTDIR]\n"
                    "       realwin follow NAME WATCHCLASS STOPFILE MS\n"
                    "       realwin start PROGRAM MS\n"
                    "       realwin front CLASS TEXT\n"
                    "       realwin press CLASS TEXT ID\n");
    return 2;
}
