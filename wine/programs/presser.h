/* What a user who accepts every default ticks on an installer's page: the
 * one rule of the two pressers, the window recorder's (winrec_press.c,
 * the kit's roads) and the end-to-end suite's (tests/e2e/realwin.c).
 *
 * A page that waits for its licence to be accepted gets the box (or the
 * option) whose text accepts it ticked: a control that is visible and
 * enabled, that a dialog takes as a button (WM_GETDLGCODE), whatever its
 * class (Inno Setup draws its own), of the check box or radio button kind,
 * not yet ticked, and whose text says "accept" or "agree" and nothing that
 * declines: "n't", "decline", "refuse", "reject", "disagree", or "not" at
 * the end of a word ("do not", "cannot", but not "notice" or "another").
 * Windows Installer's licence box reads "I accept the terms in the License
 * Agreement", Inno Setup's options "I accept the agreement" and "I do not
 * accept the agreement".
 */
#ifndef PRESSER_H
#define PRESSER_H

#include <windows.h>
#include <wchar.h>

#define PRESSER_TEXT_CAP 512

/* Whether the control can be pressed now. */
static inline int presser_usable(HWND c)
{
    return c && IsWindowVisible(c) && IsWindowEnabled(c);
}

/* What a control answers to WM_GETDLGCODE: how a dialog's keyboard
 * handling takes it; 0 when it does not answer in time. */
static inline UINT presser_dlg_code(HWND c)
{
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(c, WM_GETDLGCODE, 0, 0, SMTO_ABORTIFHUNG, 1000, &r))
        return 0;
    return (UINT)r;
}

/* TEXT without the "&" of its access key ("I &accept" reads "I accept"),
 * lower-cased, into LOW of CAP characters. */
static inline void presser_words(const WCHAR *text, WCHAR *low, int cap)
{
    WCHAR *d = low;
    for (; *text && d < low + cap - 1; text++)
        if (*text != L'&')
            *d++ = *text;
    *d = 0;
    CharLowerW(low);
}

/* Whether a box's text accepts a licence and does not decline it. */
static inline int presser_accepts(const WCHAR *text)
{
    static const WCHAR *const yes[] = { L"accept", L"agree" };
    static const WCHAR *const no[] = { L"n't", L"decline", L"refuse", L"reject", L"disagree" };
    WCHAR low[PRESSER_TEXT_CAP];
    const WCHAR *p;
    size_t i;
    int ok = 0;

    presser_words(text, low, PRESSER_TEXT_CAP);
    for (i = 0; i < sizeof yes / sizeof yes[0]; i++)
        ok |= wcsstr(low, yes[i]) != NULL;
    for (i = 0; i < sizeof no / sizeof no[0]; i++)
        if (wcsstr(low, no[i]))
            return 0;
    for (p = low; (p = wcsstr(p, L"not")) != NULL; p += 3)
        if (!IsCharAlphaW(p[3]))
            return 0;
    return ok;
}

/* Whether the control is the box that accepts the page's licence, not
 * ticked yet. */
static inline int presser_licence_box(HWND c)
{
    WCHAR text[PRESSER_TEXT_CAP];
    LONG type = GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK;
    DWORD_PTR state = 0;

    /* The style first: it is read here, the control's code is asked of
     * its thread. */
    if ((type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_RADIOBUTTON && type != BS_AUTORADIOBUTTON) ||
        !presser_usable(c) || !(presser_dlg_code(c) & DLGC_BUTTON))
        return 0;
    text[0] = 0;
    GetWindowTextW(c, text, PRESSER_TEXT_CAP);
    return presser_accepts(text) &&
           SendMessageTimeoutW(c, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &state) && state != BST_CHECKED;
}

static inline BOOL CALLBACK presser_find_licence_box(HWND c, LPARAM lp)
{
    if (!presser_licence_box(c))
        return TRUE;
    *(HWND *)lp = c;
    return FALSE;
}

/* The page's box that accepts its licence, among its descendants; NULL
 * when it has none to tick. */
static inline HWND presser_licence(HWND page)
{
    HWND c = NULL;
    EnumChildWindows(page, presser_find_licence_box, (LPARAM)&c);
    return c;
}

#endif
