/* The window recorder's user who accepts every default (--press HOLD_MS).
 *
 * A visible window of the installer's that has shown the same
 * class and title for HOLD_MS, and has a default push button that is
 * visible and enabled, gets that button pressed, as a click does
 * (WM_COMMAND with BN_CLICKED to the button's parent).  The default button
 * is the one Enter presses, whatever the framework draws its buttons with:
 * a dialog's DM_GETDEFID; else a control among the window's descendants
 * that answers WM_GETDLGCODE as the default push button (a BS_DEFPUSHBUTTON
 * of class Button, or of a class built on it, as Inno Setup's TNewButton
 * and Delphi's TButton are); else the button that has the focus.  A wizard whose
 * title stays the same from page to page is pressed again HOLD_MS after
 * each press.  At most N presses in all (default 20); a page without an
 * enabled default button waits for the user, as it would.  HOLD_MS longer
 * than the launcher's 5-second look lets the launcher see every page;
 * HOLD_MS 0 presses each page as soon as it can be pressed.
 *
 * A page whose default button cannot be pressed yet waits for a choice.
 * When that choice is a licence's, the user who accepts it ticks the box
 * (or the option) whose text accepts it ("I accept the terms...", "I
 * agree": presser.h, the rule the end-to-end suite's presser follows too),
 * as a click does (BM_CLICK), once the page has been up HOLD_MS;
 * the default button is pressed HOLD_MS later.  A box whose text declines
 * ("I do not accept") is never ticked, and no other choice is made: such a
 * page waits, as for its user.
 */
#include <windows.h>
#include <string.h>
#include <wchar.h>
#include "escape.h"
#include "presser.h"
#include "winrec.h"

DWORD g_hold;
int g_presses = 20;

static BOOL CALLBACK find_defpush(HWND w, LPARAM lp)
{
    if (presser_usable(w) && (presser_dlg_code(w) & DLGC_DEFPUSHBUTTON)) {
        *(HWND *)lp = w;
        return FALSE;
    }
    return TRUE;
}

/* A button's text without its access key's "&", lower-cased. */
static void button_word(HWND b, WCHAR *low, int cap)
{
    WCHAR text[TEXT_CAP];
    text[0] = 0;
    GetWindowTextW(b, text, TEXT_CAP);
    presser_words(text, low, cap);
}

/* A button that cancels or goes back is never a user's "accept every
 * default": a progress page's only button is Cancel, and Windows
 * Installer makes it that page's default. */
static int cancels(HWND b)
{
    static const WCHAR *const words[] = { L"cancel", L"abbrechen", L"annuler", L"annulla", L"cancelar",
        L"annuleren", L"avbryt", L"annuller", L"peruuta", L"anuluj", L"m\u00e9gse", L"zru\u0161it",
        L"\u043e\u0442\u043c\u0435\u043d\u0430", L"\u30ad\u30e3\u30f3\u30bb\u30eb", L"\u53d6\u6d88",
        L"\ucde8\uc18c", L"< back", L"back", L"no" };
    WCHAR low[TEXT_CAP];
    size_t i;
    if (GetDlgCtrlID(b) == IDCANCEL)
        return 1;
    button_word(b, low, TEXT_CAP);
    for (i = 0; i < sizeof words / sizeof words[0]; i++)
        if (!wcscmp(low, words[i]))
            return 1;
    return 0;
}

/* Windows Installer's dialogs (class MsiDialogCloseClass): Enter presses
 * the dialog's Control_Default, which Wine does not mark as a default push
 * button. The one a user accepting every default presses is the page's
 * forward button: Install, Next, Finish or OK. */
static BOOL CALLBACK find_forward(HWND w, LPARAM lp)
{
    static const WCHAR *const words[] = { L"install", L"next", L"next >", L"finish", L"ok" };
    WCHAR low[TEXT_CAP];
    size_t i;
    if (!presser_usable(w) || !(presser_dlg_code(w) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        return TRUE;
    button_word(w, low, TEXT_CAP);
    for (i = 0; i < sizeof words / sizeof words[0]; i++)
        if (!wcscmp(low, words[i])) {
            *(HWND *)lp = w;
            return FALSE;
        }
    return TRUE;
}

/* The button a user pressing Enter would press: a dialog's default id;
 * else the control among the window's descendants that says it is the
 * default push button (whatever its class: Button, or a class built on it
 * such as Inno Setup's TNewButton); else the push button that has the
 * focus.  NULL when there is none that can be pressed now. */
static HWND default_button(HWND w)
{
    WCHAR cls[32];
    DWORD_PTR r = 0;
    HWND b = NULL;
    GUITHREADINFO gti;

    if (GetClassNameW(w, cls, 32) && !wcscmp(cls, L"#32770") &&
        SendMessageTimeoutW(w, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &r) &&
        HIWORD(r) == DC_HASDEFID) {
        b = GetDlgItem(w, LOWORD(r));
        if (presser_usable(b))
            return b;
    }
    b = NULL;
    EnumChildWindows(w, find_defpush, (LPARAM)&b);
    if (b)
        return cancels(b) ? NULL : b;
    if (!wcscmp(cls, L"MsiDialogCloseClass")) {
        EnumChildWindows(w, find_forward, (LPARAM)&b);
        return b;
    }
    memset(&gti, 0, sizeof gti);
    gti.cbSize = sizeof gti;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(w, NULL), &gti) && gti.hwndFocus &&
        IsChild(w, gti.hwndFocus) && presser_usable(gti.hwndFocus) &&
        (presser_dlg_code(gti.hwndFocus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && !cancels(gti.hwndFocus))
        return gti.hwndFocus;
    return NULL;
}

/* A page that waits for its licence to be accepted: its accepting box ticked. */
static int tick_licence(Win *w)
{
    HWND c = presser_licence(w->hwnd);
    WCHAR text[TEXT_CAP];
    DWORD_PTR r;
    if (!c)
        return 0;
    text[0] = 0;
    GetWindowTextW(c, text, TEXT_CAP);
    SendMessageTimeoutW(c, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 2000, &r);
    /* The user has read the page: the button follows a second later. */
    w->since = now_ms() - (g_hold > 1000 ? g_hold - 1000 : 0);
    fprintf(g_out, "tick\t%lu\t%p\t%d\t", (unsigned long)now_ms(), (void *)w->hwnd, GetDlgCtrlID(c));
    put_escaped(g_out, text);
    fputc('\n', g_out);
    return 1;
}

void press(Win *w)
{
    HWND b;
    WCHAR text[TEXT_CAP];
    int id;
    if (!IsWindowVisible(w->hwnd) || now_ms() - w->since < g_hold || g_presses <= 0)
        return;
    b = default_button(w->hwnd);
    if (!b) {
        tick_licence(w);
        return;
    }
    id = GetDlgCtrlID(b);
    text[0] = 0;
    GetWindowTextW(b, text, TEXT_CAP);
    PostMessageW(GetParent(b), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)b);
    g_presses--;
    w->since = now_ms();
    fprintf(g_out, "press\t%lu\t%p\t%d\t", (unsigned long)w->since, (void *)w->hwnd, id);
    put_escaped(g_out, text);
    fputc('\n', g_out);
}
