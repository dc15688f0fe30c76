/* Stand-in for the document reader, for the end-to-end suite, the demo, the
 * benchmark and the planted-DLL test.
 *
 * Records its whole command line, exactly as the platform hands it over
 * (GetCommandLineA), as one "<kind>|<command line>" line of the event log
 * (see runlog.h: the file named by E2E_LOG, or else the program's own file
 * with ".log" added, so READER.EXE writes READER.EXE.log), and exits at once
 * (with E2E_LINGER set, a third of a second later: long enough for the
 * suite's follower of processes to see it started).
 *
 * No C runtime, no USER32 and no window (built with -nostdlib, KERNEL32
 * only): a program start that waits for the new program to be idle for
 * input returns at once, and the stand-in costs as little as a program can.
 *
 * The same source also builds the "planted" program that the suite puts at
 * the place where an unquoted path with blanks would be cut, and the menu
 * program of the sample disc: their kind is given at compile time with
 * -DE2E_KIND="...".
 */
#include "runlog.h"

#ifndef E2E_KIND
#define E2E_KIND "reader"
#endif

/* With E2E_DOCUMENT set, what the reader made of its command line, read
 * in Unicode: "<kind>-args|N", the number of arguments after the program
 * (the quoting rules of the C runtime's argv), and, for the last one,
 * "<kind>-document|<its long path in UTF-8>|exists" (or "|missing"), the
 * file the reader would open, whatever short or long form it was given in. */
static void log_document(void)
{
    static WCHAR arg[32768], longp[32768];
    static char line[32768 * 3];
    const WCHAR *p = GetCommandLineW();
    int n = 0, quoted = 0, len = 0;
    char num[16];

    /* The program's own name: up to the first blank outside quotes. */
    while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
        if (*p == '"')
            quoted = !quoted;
        p++;
    }
    for (;;) {
        while (*p == ' ' || *p == '\t')
            p++;
        if (!*p)
            break;
        n++;
        len = 0;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"')
                quoted = !quoted;
            else if (len < 32767)
                arg[len++] = *p;
            p++;
        }
        arg[len] = 0;
    }
    /* KERNEL32 only: the count in decimal by hand. */
    len = 15;
    num[len] = 0;
    quoted = n;
    do {
        num[--len] = (char)('0' + quoted % 10);
        quoted /= 10;
    } while (quoted && len);
    e2e_log(E2E_KIND "-args", num + len);
    if (!n)
        return;
    if (!GetLongPathNameW(arg, longp, 32768))
        lstrcpyW(longp, arg);
    len = WideCharToMultiByte(CP_UTF8, 0, longp, -1, line, sizeof line - 16, NULL, NULL);
    if (len <= 0)
        return;
    lstrcatA(line, GetFileAttributesW(arg) != INVALID_FILE_ATTRIBUTES ? "|exists" : "|missing");
    e2e_log(E2E_KIND "-document", line);
}

void WinMainCRTStartup(void)
{
    char flag[4];

    e2e_log(E2E_KIND, GetCommandLineA());
    if (GetEnvironmentVariableA("E2E_DOCUMENT", flag, sizeof flag))
        log_document();
    if (GetEnvironmentVariableA("E2E_LINGER", flag, sizeof flag))
        Sleep(300);
    ExitProcess(0);
}
