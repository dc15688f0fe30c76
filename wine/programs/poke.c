/* Finds a top-level window by class and hands it timer ticks.
 *
 *   poke.exe [--log] [--to-end] CLASS COUNT [WAIT_MS]
 *
 * Waits up to WAIT_MS (default 10000) for a window of class CLASS and
 * prints one line "found title=<title> visible=<0|1>" (or "absent").  Then
 * it hands the window COUNT ticks, messages WM_TIMER with wParam 1 and
 * lParam 0 as its own 5-second timer gives, and prints "ticks=<n>" and
 * "after=present" or "after=gone": whether the window still exists after
 * the last.  COUNT 0 only reports the window.
 *
 * Each tick is sent (SendMessageTimeout), so it has been handled before the
 * next one and before the program goes on.  A sent tick can run inside
 * another tick, though: while a tick starts a program, the platform's wait
 * for that program handles sent messages.  So ticks that may end the watch,
 * and start the reader, are posted, as the timer's own are:
 *
 * --to-end  post a tick, wait up to 250 ms for the window to go away, post
 *           the next, at most COUNT; then wait up to 60 s for the window to
 *           go (the last tick may be starting a program).
 * --log     once the ticks are handled, write "poke|<found line>, ticks=<n>,
 *           after=<present|gone>" to the event log (runlog.h), so that the
 *           log shows when, among the other programs' events, they were.
 *
 * Exit code: 0 all ticks handled (with --to-end: the window is gone), 1 no
 * such window, 4 a tick could not be handed over or, with --to-end, the
 * window is still there; 2 bad use.
 */
#include "runlog.h"
#include <stdio.h>
#include <stdlib.h>

#define TICK_TIMEOUT_MS 60000 /* a tick may start a program and wait for it */
#define TO_END_GAP_MS   250
#define POLL_MS         20

/* Waits up to MS for the window to go away; nonzero when it has. */
static int gone_within(HWND w, DWORD ms)
{
    DWORD start = GetTickCount();
    while (IsWindow(w) && GetTickCount() - start < ms)
        Sleep(POLL_MS);
    return !IsWindow(w);
}

int main(int argc, char **argv)
{
    HWND w = NULL;
    int count, i = 1, ticks = 0, log = 0, toEnd = 0, present;
    DWORD wait = 10000, start;
    DWORD_PTR res;
    char title[512], line[700];

    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; i++) {
        if (!strcmp(argv[i], "--log")) log = 1;
        else if (!strcmp(argv[i], "--to-end")) toEnd = 1;
        else break;
    }
    if (argc - i < 2 || argc - i > 3) {
        fprintf(stderr, "usage: poke [--log] [--to-end] CLASS COUNT [WAIT_MS]\n");
        return 2;
    }
    count = atoi(argv[i + 1]);
    if (argc - i > 2) wait = (DWORD)atoi(argv[i + 2]);

    start = GetTickCount();
    while (!(w = FindWindowA(argv[i], NULL)) && GetTickCount() - start < wait)
        Sleep(50);
    if (!w) {
        printf("absent\n");
        if (log)
            e2e_log("poke", "absent");
        return 1;
    }
    title[0] = 0;
    GetWindowTextA(w, title, sizeof title);
    snprintf(line, sizeof line, "found title=%s visible=%d", title, IsWindowVisible(w) ? 1 : 0);
    printf("%s\n", line);
    fflush(stdout);
    if (toEnd) {
        while (ticks < count && PostMessageA(w, WM_TIMER, 1, 0)) {
            ticks++;
            if (gone_within(w, TO_END_GAP_MS))
                break;
        }
        gone_within(w, TICK_TIMEOUT_MS);
    } else {
        while (ticks < count && IsWindow(w) &&
               SendMessageTimeoutA(w, WM_TIMER, 1, 0, SMTO_NORMAL, TICK_TIMEOUT_MS, &res))
            ticks++;
    }
    present = IsWindow(w) ? 1 : 0;
    printf("ticks=%d\nafter=%s\n", ticks, present ? "present" : "gone");
    if (log) {
        snprintf(line + strlen(line), sizeof line - strlen(line), ", ticks=%d, after=%s",
                 ticks, present ? "present" : "gone");
        e2e_log("poke", line);
    }
    if (toEnd)
        return present ? 4 : 0;
    return ticks == count ? 0 : 4;
}
