/* Looks for a top-level window by class and posts timer ticks to it.
 *
 *   poke.exe CLASS COUNT [WAIT_MS] [GAP_MS]
 *
 * Waits up to WAIT_MS (default 10000) for a window of class CLASS, prints
 * one line "found title=<title> visible=<0|1>" (or "absent"), then posts
 * COUNT messages WM_TIMER with wParam 1 and lParam 0, GAP_MS (default 20)
 * apart, as the window's own 5-second timer would, and prints
 * "posted=<n>".  Posting stops early when the window goes away.
 * COUNT 0 only reports the window.
 *
 * Exit code: 0 all posted, 1 no such window, 4 the window went away before
 * all were posted.
 */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv)
{
    HWND w = NULL;
    int count, i, posted = 0;
    DWORD wait = 10000, gap = 20, start;
    char title[512];

    if (argc < 3) {
        fprintf(stderr, "usage: poke CLASS COUNT [WAIT_MS] [GAP_MS]\n");
        return 2;
    }
    count = atoi(argv[2]);
    if (argc > 3) wait = (DWORD)atoi(argv[3]);
    if (argc > 4) gap = (DWORD)atoi(argv[4]);

    start = GetTickCount();
    while (!(w = FindWindowA(argv[1], NULL)) && GetTickCount() - start < wait)
        Sleep(50);
    if (!w) {
        printf("absent\n");
        return 1;
    }
    title[0] = 0;
    GetWindowTextA(w, title, sizeof title);
    printf("found title=%s visible=%d\n", title, IsWindowVisible(w) ? 1 : 0);
    fflush(stdout);
    for (i = 0; i < count; i++) {
        if (!IsWindow(w) || !PostMessageA(w, WM_TIMER, 1, 0))
            break;
        posted++;
        Sleep(gap);
    }
    printf("posted=%d\n", posted);
    return posted == count ? 0 : 4;
}
