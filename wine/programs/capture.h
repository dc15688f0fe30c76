/* The screen as the Wine tools see it, and the shots they ask of the
 * harness.  Shared by the box driver (boxdrv.c), the window recorder
 * (winrec_docshot.c) and the end-to-end suite's user of the real programs
 * (tests/e2e/realwin.c).
 *
 * Pixels are read from inside Wine: enough to tell an icon, a button's
 * look, a caption's colour, or whether a page is drawn.  A picture to keep
 * is taken outside Wine (a grab from inside misses text that another
 * process draws): the tool writes DIR\NAME.rect, the window's screen
 * rectangle as WxH+X+Y, and waits for the harness's shot server
 * (wine/wine.sh, wine_shot_server) to leave DIR\NAME.png beside it.
 */
#ifndef CAPTURE_H
#define CAPTURE_H

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define CAPTURE_POLL_MS 50

/* Paints into the w x h memory bitmap MEM; FALSE when it could not. */
typedef BOOL (*capture_painter)(HDC mem, int w, int h, const void *arg);

/* What PAINT draws into a w x h bitmap, as 32-bit BGRX pixels, top-down;
 * NULL when it cannot be had.  The caller frees it. */
static inline DWORD *capture_render(int w, int h, capture_painter paint, const void *arg)
{
    BITMAPINFO bi;
    HDC scr, mem;
    HBITMAP bmp;
    HGDIOBJ old;
    void *bits = NULL;
    DWORD *copy = NULL;

    if (w <= 0 || h <= 0)
        return NULL;
    memset(&bi, 0, sizeof bi);
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    scr = GetDC(NULL);
    if (!scr)
        return NULL;
    mem = CreateCompatibleDC(scr);
    bmp = CreateDIBSection(scr, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    ReleaseDC(NULL, scr);
    if (!bmp) {
        DeleteDC(mem);
        return NULL;
    }
    old = SelectObject(mem, bmp);
    if (paint(mem, w, h, arg)) {
        GdiFlush();
        copy = malloc((size_t)w * h * 4);
        if (copy)
            memcpy(copy, bits, (size_t)w * h * 4);
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    return copy;
}

static inline BOOL capture_copy_screen(HDC mem, int w, int h, const void *arg)
{
    const POINT *at = (const POINT *)arg;
    HDC scr = GetDC(NULL);
    BOOL ok;
    if (!scr)
        return FALSE;
    ok = BitBlt(mem, 0, 0, w, h, scr, at->x, at->y, SRCCOPY);
    ReleaseDC(NULL, scr);
    return ok;
}

/* Pixels of the screen's w x h rectangle at x, y (see capture_render). */
static inline DWORD *capture_screen(int x, int y, int w, int h)
{
    POINT at;
    at.x = x;
    at.y = y;
    return capture_render(w, h, capture_copy_screen, &at);
}

/* Asks the harness for a shot of the screen's rectangle R as DIR\NAME.png
 * and waits up to WAIT_MS for it.  1 when it is there. */
static inline int capture_request(const wchar_t *dir, const wchar_t *name, const RECT *r, DWORD wait_ms)
{
    wchar_t path[MAX_PATH];
    FILE *f;
    DWORD start;

    swprintf(path, MAX_PATH, L"%ls\\%ls.rect", dir, name);
    f = _wfopen(path, L"wb");
    if (!f)
        return 0;
    fprintf(f, "%ldx%ld+%ld+%ld\n", r->right - r->left, r->bottom - r->top, r->left, r->top);
    fclose(f);
    swprintf(path, MAX_PATH, L"%ls\\%ls.png", dir, name);
    start = GetTickCount();
    while (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < wait_ms)
        Sleep(CAPTURE_POLL_MS);
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

#endif
