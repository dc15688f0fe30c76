/* Message-box driver for the end-to-end suite.
 *
 *   boxdrv.exe --out FILE --stop FILE [--exe NAME] [--answers LIST]
 *              [--timeout MS] [--shots DIR [--activate]]
 *
 * Watches the screen for message boxes (top-level windows of class #32770)
 * until the stop file exists or the time-out passes.  For every new box it
 * waits until the box is shown and painted, reads it from the real window
 * and appends one line to FILE (UTF-8, fields separated by tabs; backslash,
 * tab, CR and LF inside a field are written as \\ \t \r \n):
 *
 *   exe  owner  caption  text  icon  buttons  pressed  closed  look
 *
 *   exe      file name of the process that owns the box
 *   owner    "none" when the box has no owner window, else "owned"
 *   caption  window text of the box (read as UTF-16)
 *   text     text of the message static (id 65535, else the first
 *            non-icon static)
 *   icon     none | exclamation | question | hand | asterisk | unknown:
 *            "none" when the icon static is absent, hidden or STM_GETICON
 *            gives no icon; otherwise the system icon whose own rendering
 *            matches the pixels on the screen, read again and again until
 *            one matches or 10 s have passed ("unknown")
 *   buttons  control ids of the visible push buttons, left to right,
 *            joined by commas (1 = OK, 2 = Cancel, 6 = Yes, ...)
 *   pressed  the answer given: ok | cancel | yes | no | none, or
 *            "extra-cancel" for a box beyond the answer list, or
 *            "foreign" for a box of another process (left alone, and not
 *            read: its icon and look are "none", no screenshot)
 *   closed   yes when the box went away within 30 s of the answer
 *   look     flat | bevelled | mixed | unknown | none: how the push buttons
 *            are drawn on the screen, read before the answer.  "bevelled":
 *            the classic 3-D edge, light at the top and left, dark at the
 *            bottom and right (the buttons of Windows 95 to 2000, and of
 *            any program without version 6 of the common controls);
 *            "flat": a visual style's button, whose border is one colour
 *            all round; "mixed" when the buttons differ, "unknown" when one
 *            is neither within 10 s (not painted), "none" without buttons
 *
 * Answers (comma separated, "ok", "cancel", "yes", "no", "none") are given
 * in order to the boxes of the process named by --exe (any process when
 * --exe is absent; not one that a process of that name started: the
 * launcher's installer may bear its name, and its dialogs are not the
 * launcher's boxes) by posting WM_COMMAND with the button's id, as a click
 * on the button does.  With --shots, a screenshot of each box is asked
 * for before it is answered (see request_shot); with --activate as well,
 * the box is first drawn as the active window (see show_active).
 *
 * Exit code: 0 when stopped by the stop file, 3 on time-out, 2 on bad use.
 */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "capture.h"
#include "escape.h"

#define MAX_SEEN 64

/* Deadlines of the waits for another process: each wait ends as soon as
 * what it waits for has happened, so they can be generous. */
#define SHOWN_WAIT_MS  20000 /* a new box becomes visible */
#define ICON_WAIT_MS   10000 /* its icon is painted */
#define SHOT_WAIT_MS   30000 /* the harness has taken the screenshot */
#define ACTIVE_WAIT_MS 5000  /* the box's caption is repainted active */
#define CLOSE_WAIT_MS  30000 /* the box goes away after the answer */
#define POLL_MS        50

static wchar_t *g_out, *g_stop, *g_exe, *g_shots;
static wchar_t *g_answers[32];
static int g_nanswers, g_nextAnswer;
static HWND g_seen[MAX_SEEN];
static int g_nseen, g_boxNo, g_activate;

/* ---- screen capture (the pixels: capture.h) ---------------------------- */

/* An icon drawn by this process at w x h on a solid background. */
struct icon_paint {
    HICON icon;
    COLORREF bg;
};

static BOOL paint_icon(HDC mem, int w, int h, const void *arg)
{
    const struct icon_paint *p = (const struct icon_paint *)arg;
    RECT r = { 0, 0, w, h };
    HBRUSH br = CreateSolidBrush(p->bg);

    FillRect(mem, &r, br);
    DeleteObject(br);
    DrawIconEx(mem, 0, 0, p->icon, 0, 0, 0, NULL, DI_NORMAL);
    return TRUE;
}

static DWORD *render_icon(HICON icon, int w, int h, COLORREF bg)
{
    struct icon_paint p = { icon, bg };
    return capture_render(w, h, paint_icon, &p);
}

static int near_px(DWORD a, DWORD b, int tol)
{
    int i;
    for (i = 0; i < 24; i += 8) {
        int d = (int)((a >> i) & 0xff) - (int)((b >> i) & 0xff);
        if (d < -tol || d > tol)
            return 0;
    }
    return 1;
}

/* Which system icon the screen shows at the icon static.  The candidate is
 * drawn twice, on black and on white; pixels equal in both are the icon's
 * opaque pixels, and the candidate whose opaque pixels best match the
 * screen wins.  The icon is drawn at its natural size at the static's
 * top-left corner. */
static const wchar_t *identify_icon(HWND iconWnd)
{
    static const struct { LPCWSTR id; const wchar_t *name; } cands[] = {
        { IDI_EXCLAMATION, L"exclamation" },
        { IDI_QUESTION, L"question" },
        { IDI_HAND, L"hand" },
        { IDI_ASTERISK, L"asterisk" },
        { IDI_APPLICATION, L"application" },
    };
    RECT r;
    int w, h, c, best = -1;
    double bestScore = 0.0;
    DWORD *screen;

    GetWindowRect(iconWnd, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return L"unknown";
    screen = capture_screen(r.left, r.top, w, h);
    if (!screen)
        return L"unknown";
    for (c = 0; c < (int)(sizeof cands / sizeof cands[0]); c++) {
        HICON ic = LoadIconW(NULL, cands[c].id);
        DWORD *onBlack = render_icon(ic, w, h, RGB(0, 0, 0));
        DWORD *onWhite = render_icon(ic, w, h, RGB(255, 255, 255));
        int i, opaque = 0, match = 0;
        if (onBlack && onWhite) {
            for (i = 0; i < w * h; i++) {
                if (!near_px(onBlack[i], onWhite[i], 2))
                    continue;
                opaque++;
                if (near_px(onBlack[i], screen[i], 24))
                    match++;
            }
            if (opaque > 50) {
                double score = (double)match / opaque;
                if (score > bestScore) {
                    bestScore = score;
                    best = c;
                }
            }
        }
        free(onBlack);
        free(onWhite);
    }
    free(screen);
    if (best < 0 || bestScore < 0.9)
        return L"unknown";
    return cands[best].name;
}

/* How a push button is drawn, from its three outermost rings of pixels,
 * read at the middle of each side: the classic bevel has a light top and
 * left against a dark bottom and right in one of those rings; a visual
 * style's button has the same colour on opposite sides in all three, and
 * a border that stands out from the box around it (an unpainted button
 * shows only the box's face: neither). */
static const wchar_t *button_look(HWND btn)
{
    RECT r;
    int w, h, i, mx, my, flat = 1;
    DWORD *px;

    GetWindowRect(btn, &r);
    w = r.right - r.left;
    h = r.bottom - r.top;
    if (w < 8 || h < 8)
        return L"unknown";
    /* one row above the button: the box's face beside its border */
    px = capture_screen(r.left, r.top - 1, w, h + 1);
    if (!px)
        return L"unknown";
#define PX(x, y) px[((y) + 1) * w + (x)]
    mx = w / 2;
    my = h / 2;
    for (i = 0; i < 3; i++) {
        if (!near_px(PX(mx, i), PX(mx, h - 1 - i), 48) || !near_px(PX(i, my), PX(w - 1 - i, my), 48)) {
            flat = 0;
            break;
        }
    }
    if (flat && near_px(PX(mx, 0), PX(mx, -1), 8))
        flat = -1; /* no border of its own yet */
#undef PX
    free(px);
    return flat > 0 ? L"flat" : flat == 0 ? L"bevelled" : L"unknown";
}

/* The look of all push buttons of a box, read until each is painted and
 * the reading holds LOOK_STEADY times in a row over LOOK_HOLD_MS at least
 * (or the deadline): on a loaded machine a button can be caught half
 * painted, its top edge drawn and its bottom not yet, which reads as a
 * bevel, and a box's process that waits for a core can leave it so for
 * longer than three looks (seen once with every lane of the suites
 * starting at the same moment). */
#define LOOK_STEADY 3
#define LOOK_HOLD_MS 600
static const wchar_t *read_look(HWND *buttons, int n)
{
    DWORD start = GetTickCount(), since = start;
    const wchar_t *look, *one, *last = NULL;
    int i, same = 0;

    if (n == 0)
        return L"none";
    for (;;) {
        look = NULL;
        for (i = 0; i < n; i++) {
            one = button_look(buttons[i]);
            if (!wcscmp(one, L"unknown")) {
                look = one;
                break;
            }
            if (look && wcscmp(look, one))
                look = L"mixed";
            else if (!look)
                look = one;
        }
        if (last && !wcscmp(look, last)) {
            same++;
        } else {
            same = 1;
            since = GetTickCount();
        }
        last = look;
        if ((wcscmp(look, L"unknown") && same >= LOOK_STEADY && GetTickCount() - since >= LOOK_HOLD_MS) ||
            GetTickCount() - start >= ICON_WAIT_MS)
            return look;
        Sleep(POLL_MS);
    }
}

/* The icon is painted by the box's own process some time after the box is
 * shown: read it until it is one of the known icons, or the deadline. */
static const wchar_t *read_icon(HWND iconWnd)
{
    DWORD start = GetTickCount();
    const wchar_t *icon;
    while (!wcscmp(icon = identify_icon(iconWnd), L"unknown") &&
           IsWindow(iconWnd) && GetTickCount() - start < ICON_WAIT_MS)
        Sleep(POLL_MS);
    return icon;
}

/* Whether the box's caption shows the active caption colour: one pixel at
 * the caption's top left, left of the icon and text, is read from the
 * screen. */
static int caption_active(HWND box)
{
    WINDOWINFO wi;
    DWORD *px;
    int yes;

    wi.cbSize = sizeof wi;
    if (!GetWindowInfo(box, &wi))
        return 0;
    px = capture_screen(wi.rcWindow.left + (int)wi.cxWindowBorders + 1,
                        wi.rcWindow.top + (int)wi.cyWindowBorders + 1, 1, 1);
    if (!px)
        return 0;
    /* the bitmap is BGRX, a COLORREF is RGB: compare channel by channel */
    {
        COLORREF c = GetSysColor(COLOR_ACTIVECAPTION);
        DWORD want = (DWORD)GetBValue(c) | (DWORD)GetGValue(c) << 8 | (DWORD)GetRValue(c) << 16;
        yes = near_px(*px, want, 8);
    }
    free(px);
    return yes;
}

/* In Wine's own virtual desktop, without a window manager, a box comes up
 * as the foreground window but keeps the caption it was first painted
 * with, before it was foreground: the inactive one, where Windows shows
 * the box of the program just started as the active window.  The box is
 * made the foreground window (when it is not) and told, as activation
 * tells it, to draw its caption active; then the caption is read until it
 * is repainted (or ACTIVE_WAIT_MS). */
static void show_active(HWND box)
{
    DWORD start = GetTickCount();
    DWORD_PTR res;

    if (caption_active(box))
        return;
    if (GetForegroundWindow() != box)
        SetForegroundWindow(box);
    if (GetForegroundWindow() != box)
        return; /* not allowed: it stays as Wine drew it */
    SendMessageTimeoutW(box, WM_NCACTIVATE, TRUE, 0, SMTO_ABORTIFHUNG, ACTIVE_WAIT_MS, &res);
    while (!caption_active(box) && IsWindow(box) && GetTickCount() - start < ACTIVE_WAIT_MS)
        Sleep(POLL_MS);
}

/* A screenshot of the box, asked of the harness as DIR\box<N>.png (see
 * capture.h), waited for up to SHOT_WAIT_MS. */
static void request_shot(HWND box, int no)
{
    RECT r;
    wchar_t name[32];

    GetWindowRect(box, &r);
    swprintf(name, 32, L"box%d", no);
    capture_request(g_shots, name, &r, SHOT_WAIT_MS);
}

/* ---- reading a box ----------------------------------------------------- */

struct boxinfo {
    HWND box;
    HWND text, icon;
    HWND buttons[16];
    int nbuttons;
};

static BOOL CALLBACK child_proc(HWND w, LPARAM lp)
{
    struct boxinfo *bi = (struct boxinfo *)lp;
    wchar_t cls[64];
    LONG style = GetWindowLongW(w, GWL_STYLE);

    if (GetAncestor(w, GA_PARENT) != bi->box)
        return TRUE; /* only direct children of the box */
    GetClassNameW(w, cls, 64);
    if (!_wcsicmp(cls, L"Static")) {
        if ((style & SS_TYPEMASK) == SS_ICON) {
            if (!bi->icon)
                bi->icon = w;
        } else if (GetDlgCtrlID(w) == 0xFFFF) {
            bi->text = w;
        } else if (!bi->text && GetWindowTextLengthW(w) > 0) {
            bi->text = w;
        }
    } else if (!_wcsicmp(cls, L"Button")) {
        if (IsWindowVisible(w) && bi->nbuttons < 16)
            bi->buttons[bi->nbuttons++] = w;
    }
    return TRUE;
}

static int cmp_left(const void *a, const void *b)
{
    RECT ra, rb;
    GetWindowRect(*(const HWND *)a, &ra);
    GetWindowRect(*(const HWND *)b, &rb);
    return ra.left - rb.left;
}

static void process_name(HWND w, wchar_t *out, DWORD cap)
{
    DWORD pid = 0, n = cap;
    HANDLE p;
    wchar_t full[MAX_PATH * 2];
    wchar_t *slash;

    lstrcpyW(out, L"?");
    GetWindowThreadProcessId(w, &pid);
    p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!p)
        return;
    n = MAX_PATH * 2;
    if (QueryFullProcessImageNameW(p, 0, full, &n)) {
        slash = wcsrchr(full, L'\\');
        lstrcpynW(out, slash ? slash + 1 : full, (int)cap);
    }
    CloseHandle(p);
}

/* Whether the process that owns the window was started by a process whose
 * file bears NAME. */
static int started_by(HWND w, const wchar_t *name)
{
    DWORD pid = 0, parent = 0;
    HANDLE snap;
    PROCESSENTRY32W pe;
    int found = 0;

    GetWindowThreadProcessId(w, &pid);
    snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return 0;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
        if (pe.th32ProcessID == pid)
            parent = pe.th32ParentProcessID;
    pe.dwSize = sizeof pe;
    for (BOOL ok = parent && Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == parent) {
            const wchar_t *b = wcsrchr(pe.szExeFile, L'\\');
            found = !_wcsicmp(b ? b + 1 : pe.szExeFile, name);
        }
    }
    CloseHandle(snap);
    return found;
}

static int answer_id(const wchar_t *a)
{
    if (!_wcsicmp(a, L"ok")) return IDOK;
    if (!_wcsicmp(a, L"cancel")) return IDCANCEL;
    if (!_wcsicmp(a, L"yes")) return IDYES;
    if (!_wcsicmp(a, L"no")) return IDNO;
    return 0;
}

static void handle_box(HWND box)
{
    struct boxinfo bi;
    wchar_t exe[MAX_PATH], caption[1024], text[4096], buttons[256], num[16];
    const wchar_t *icon, *pressed, *look;
    int i, id, closed = 0, mine;
    DWORD start = GetTickCount();
    FILE *f;

    /* Its controls are in place once it is shown; the icon is read below
     * until it is painted. */
    while (!IsWindowVisible(box) && IsWindow(box) && GetTickCount() - start < SHOWN_WAIT_MS)
        Sleep(POLL_MS);
    if (!IsWindow(box))
        return;

    memset(&bi, 0, sizeof bi);
    bi.box = box;
    EnumChildWindows(box, child_proc, (LPARAM)&bi);
    qsort(bi.buttons, bi.nbuttons, sizeof(HWND), cmp_left);

    process_name(box, exe, MAX_PATH);
    mine = !g_exe || (!_wcsicmp(exe, g_exe) && !started_by(box, g_exe));
    caption[0] = text[0] = buttons[0] = 0;
    GetWindowTextW(box, caption, 1024);
    if (bi.text)
        GetWindowTextW(bi.text, text, 4096);
    for (i = 0; i < bi.nbuttons; i++) {
        swprintf(num, 16, L"%s%d", i ? L"," : L"", GetDlgCtrlID(bi.buttons[i]));
        wcscat(buttons, num);
    }
    /* Another program's dialog (an installer's page) is only listed: reading
     * an icon that is none of the system's would hold the driver for
     * ICON_WAIT_MS while the launcher's next box waits. */
    if (!mine)
        icon = look = L"none";
    else if (!bi.icon || !IsWindowVisible(bi.icon) ||
        !SendMessageW(bi.icon, STM_GETICON, 0, 0))
        icon = L"none";
    else
        icon = read_icon(bi.icon);
    if (mine)
        look = read_look(bi.buttons, bi.nbuttons);

    g_boxNo++;
    if (g_shots && mine) {
        if (g_activate)
            show_active(box);
        request_shot(box, g_boxNo);
    }

    if (!mine) {
        pressed = L"foreign";
        id = 0;
    } else if (g_nextAnswer < g_nanswers) {
        pressed = g_answers[g_nextAnswer++];
        id = answer_id(pressed);
    } else {
        pressed = L"extra-cancel";
        id = IDCANCEL;
    }
    if (id) {
        HWND btn = GetDlgItem(box, id);
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)btn);
        start = GetTickCount();
        while (!(closed = !IsWindow(box) || !IsWindowVisible(box)) &&
               GetTickCount() - start < CLOSE_WAIT_MS)
            Sleep(POLL_MS);
    }

    f = _wfopen(g_out, L"ab");
    if (!f)
        return;
    put_escaped(f, exe);
    fputc('\t', f);
    fputs(GetWindow(box, GW_OWNER) && IsWindow(box) ? "owned" : "none", f);
    fputc('\t', f);
    put_escaped(f, caption);
    fputc('\t', f);
    put_escaped(f, text);
    fputc('\t', f);
    put_escaped(f, icon);
    fputc('\t', f);
    put_escaped(f, buttons);
    fputc('\t', f);
    put_escaped(f, pressed);
    fputc('\t', f);
    fputs(closed ? "yes" : "no", f);
    fputc('\t', f);
    put_escaped(f, look);
    fputc('\n', f);
    fclose(f);
}

/* ---- main loop --------------------------------------------------------- */

static int seen(HWND w)
{
    int i;
    for (i = 0; i < g_nseen; i++)
        if (g_seen[i] == w)
            return 1;
    return 0;
}

static void forget_dead(void)
{
    int i, j = 0;
    for (i = 0; i < g_nseen; i++)
        if (IsWindow(g_seen[i]))
            g_seen[j++] = g_seen[i];
    g_nseen = j;
}

static HWND g_found;

static BOOL CALLBACK top_proc(HWND w, LPARAM lp)
{
    wchar_t cls[32];
    (void)lp;
    if (!IsWindowVisible(w) || seen(w))
        return TRUE;
    if (GetClassNameW(w, cls, 32) && !wcscmp(cls, L"#32770")) {
        g_found = w;
        return FALSE;
    }
    return TRUE;
}

int wmain(int argc, wchar_t **argv)
{
    int i;
    DWORD timeout = 60000, start;
    wchar_t *answers = NULL;
    FILE *f;

    for (i = 1; i < argc; i += 2) {
        if (!wcscmp(argv[i], L"--activate")) {
            g_activate = 1; /* a flag: no value follows */
            i--;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (!wcscmp(argv[i], L"--out")) g_out = argv[i + 1];
        else if (!wcscmp(argv[i], L"--stop")) g_stop = argv[i + 1];
        else if (!wcscmp(argv[i], L"--exe")) g_exe = argv[i + 1];
        else if (!wcscmp(argv[i], L"--answers")) answers = argv[i + 1];
        else if (!wcscmp(argv[i], L"--timeout")) timeout = (DWORD)_wtoi(argv[i + 1]);
        else if (!wcscmp(argv[i], L"--shots")) g_shots = argv[i + 1];
        else {
            fwprintf(stderr, L"boxdrv: unknown option %ls\n", argv[i]);
            return 2;
        }
    }
    if (i != argc || !g_out || !g_stop) {
        fwprintf(stderr, L"usage: boxdrv --out FILE --stop FILE [--exe NAME] "
                         L"[--answers ok,cancel,...] [--timeout MS] [--shots DIR [--activate]]\n");
        return 2;
    }
    if (answers && *answers) {
        wchar_t *p = answers;
        while (*p && g_nanswers < 32) {
            wchar_t *comma = wcschr(p, L',');
            g_answers[g_nanswers++] = p;
            if (!comma)
                break;
            *comma = 0;
            p = comma + 1;
        }
    }
    /* The prefix's desktop, which Wine makes (explorer /desktop) for the
     * first program that asks, is up before the out file tells the harness
     * to start the launcher: made for the launcher itself on a loaded
     * machine, it came too late for the launcher's box and watch window. */
    start = GetTickCount();
    while (!IsWindow(GetDesktopWindow()) && GetTickCount() - start < timeout)
        Sleep(POLL_MS);
    f = _wfopen(g_out, L"wb"); /* start empty: no line means no box */
    if (f)
        fclose(f);

    start = GetTickCount();
    for (;;) {
        if (GetFileAttributesW(g_stop) != INVALID_FILE_ATTRIBUTES)
            return 0;
        if (GetTickCount() - start > timeout)
            return 3;
        forget_dead();
        g_found = NULL;
        EnumWindows(top_proc, 0);
        if (g_found) {
            if (g_nseen < MAX_SEEN)
                g_seen[g_nseen++] = g_found;
            handle_box(g_found);
        } else {
            Sleep(POLL_MS);
        }
    }
}
