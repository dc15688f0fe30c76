/* The window recorder's shot of the document (--doc NAME --shots DIR).
 *
 * Once the stop file is there, the recorder looks for the window that
 * shows the document: a visible top-level window of a program of the
 * launcher's whose command line names NAME (the document's file name), or
 * of one it started, waiting up to DOC_WAIT_MS for one whose title names
 * the document.  Once its picture holds still, it asks the harness for
 * its shot, DIR\document.png (capture.h), and writes the "docshot" line.
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include "capture.h"
#include "escape.h"
#include "winrec.h"

#define DOC_WAIT_MS    20000 /* a viewer just started shows its window */
#define STILL_WAIT_MS  10000 /* its picture holds still */
#define SHOT_WAIT_MS   30000 /* the harness has taken the shot */

/* Whether the process is a program started on the document, or one of
 * those started from it. */
static int shows_doc(DWORD pid)
{
    int depth;
    Proc *p = find_proc(pid);
    for (depth = 0; p && p->launched == 1 && depth < 64; depth++) {
        if (p->ondoc)
            return 1;
        p = p->parent && p->parent != p->pid ? find_proc(p->parent) : NULL;
    }
    return 0;
}

struct docwin {
    HWND any, named; /* a visible window of such a program; one whose title names the document */
    int others;      /* visible windows of other programs of the launcher's */
};

/* A viewer already open (one the installer started) may take the document
 * from the program started on it, which then ends: a window of any program
 * of the launcher's whose title names the document counts too. */
static BOOL CALLBACK find_doc_window(HWND w, LPARAM lp)
{
    struct docwin *d = (struct docwin *)lp;
    DWORD pid = 0;
    WCHAR title[TEXT_CAP];
    RECT r;
    Proc *p;
    int mine;

    GetWindowThreadProcessId(w, &pid);
    p = find_proc(pid);
    if (!p || p->launched != 1 || !IsWindowVisible(w) || !GetWindowRect(w, &r) ||
        r.right - r.left < 32 || r.bottom - r.top < 32)
        return TRUE;
    mine = shows_doc(pid);
    if (!mine)
        d->others++;
    if (mine && !d->any)
        d->any = w;
    title[0] = 0;
    GetWindowTextW(w, title, TEXT_CAP);
    if (names_doc(title)) {
        d->named = w;
        return FALSE;
    }
    return TRUE;
}

/* A checksum of what the screen shows in the rectangle. */
static DWORD picture_sum(const RECT *r)
{
    int w = r->right - r->left, h = r->bottom - r->top, i;
    DWORD *px = capture_screen(r->left, r->top, w, h), sum = 0;

    if (px) {
        for (i = 0; i < w * h; i++)
            sum = sum * 31 + px[i];
        free(px);
    }
    return sum;
}

void document_shot(const WCHAR *shots)
{
    struct docwin d;
    DWORD start = GetTickCount(), pid = 0, last = 0, sum;
    WCHAR title[TEXT_CAP];
    RECT r;
    int i, same = 0;

    for (;;) {
        scan_processes();
        memset(&d, 0, sizeof d);
        EnumWindows(find_doc_window, (LPARAM)&d);
        if (d.named || GetTickCount() - start >= DOC_WAIT_MS)
            break;
        for (i = 0; i < g_nprocs; i++)
            if (g_procs[i].alive && g_procs[i].launched == 1 && shows_doc(g_procs[i].pid))
                break;
        if (i == g_nprocs && !d.others)
            return; /* nothing that could show the document runs (a stand-in ends at once) */
        Sleep(100);
    }
    if (!d.named)
        d.named = d.any;
    if (d.named && GetWindowRect(d.named, &r)) {
        /* Within the screen, where the harness cuts the shot from. */
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
        if (r.right > GetSystemMetrics(SM_CXSCREEN)) r.right = GetSystemMetrics(SM_CXSCREEN);
        if (r.bottom > GetSystemMetrics(SM_CYSCREEN)) r.bottom = GetSystemMetrics(SM_CYSCREEN);
        /* The page is drawn after the window shows: shot once three looks agree. */
        start = GetTickCount();
        while (r.right > r.left && r.bottom > r.top && same < 3 && GetTickCount() - start < STILL_WAIT_MS) {
            sum = picture_sum(&r);
            same = sum == last ? same + 1 : 1;
            last = sum;
            Sleep(200);
        }
        if (r.right > r.left && r.bottom > r.top)
            capture_request(shots, L"document", &r, SHOT_WAIT_MS);
        GetWindowThreadProcessId(d.named, &pid);
        title[0] = 0;
        GetWindowTextW(d.named, title, TEXT_CAP);
        fprintf(g_out, "docshot\t%lu\t%p\t%lu\t", (unsigned long)now_ms(), (void *)d.named, (unsigned long)pid);
        put_escaped(g_out, title);
        fputc('\n', g_out);
        fflush(g_out);
    }
}
