/* Event log shared by the stand-in programs of the end-to-end suite.
 *
 * Every stand-in appends one line per event: "<kind>|<text>\r\n", where text
 * is ANSI, byte for byte as the program saw it (a command line, a value).
 * The log file is named by the environment variable E2E_LOG (a Windows
 * path, e.g. Z:\tmp\run\events.log); without it the line goes to a file
 * named after the program's own file with ".log" appended.  Each line is
 * written with a single WriteFile on a handle opened for appending, so lines
 * of concurrently running stand-ins do not interleave.  Only KERNEL32 is
 * called, so a stand-in built without the C runtime can use it too.
 */
#ifndef E2E_LOG_H
#define E2E_LOG_H

#include <windows.h>
#include <string.h>

static void e2e_log_path(char *out, DWORD cap)
{
    DWORD n = GetEnvironmentVariableA("E2E_LOG", out, cap);
    if (n == 0 || n >= cap) {
        n = GetModuleFileNameA(NULL, out, cap - 8);
        if (n == 0 || n >= cap - 8) {
            lstrcpyA(out, "e2e.log");
            return;
        }
        lstrcatA(out, ".log");
    }
}

static void e2e_log(const char *kind, const char *text)
{
    char path[MAX_PATH * 2];
    static char line[8192];
    int k = lstrlenA(kind), t = lstrlenA(text);
    DWORD written = 0;
    HANDLE h;
    int tries;

    if (k + t + 4 > (int)sizeof line)
        t = (int)sizeof line - k - 4;
    lstrcpynA(line, kind, k + 1);
    line[k] = '|';
    lstrcpynA(line + k + 1, text, t + 1);
    line[k + 1 + t] = '\r';
    line[k + 2 + t] = '\n';

    e2e_log_path(path, sizeof path);
    /* Another stand-in may hold the file for a moment: retry briefly. */
    for (tries = 0; tries < 50; tries++) {
        h = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h != INVALID_HANDLE_VALUE)
            break;
        Sleep(20);
    }
    if (h == INVALID_HANDLE_VALUE)
        return;
    WriteFile(h, line, (DWORD)(k + t + 3), &written, NULL);
    CloseHandle(h);
}

#endif
