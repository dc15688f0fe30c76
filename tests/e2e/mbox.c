/* Shows one message box, for the suite's check of its own box driver.
 *
 *   mbox.exe STYLE CAPTION TEXT
 *
 * STYLE is the MessageBox style as a number (0x31 = OK/Cancel with the
 * exclamation icon); CAPTION "-" passes no caption.  In TEXT the two
 * characters \n stand for a line break.  The button pressed is recorded as
 * "mbox|<result>" in the event log (runlog.h) and is the exit code.
 */
#include "runlog.h"
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE prev, LPWSTR args, int show)
{
    int argc, r, i, j;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    wchar_t text[2048];
    char num[16];
    (void)inst; (void)prev; (void)args; (void)show;

    if (!argv || argc != 4)
        return 100;
    for (i = j = 0; argv[3][i] && j < 2047; i++) {
        if (argv[3][i] == L'\\' && argv[3][i + 1] == L'n') {
            text[j++] = L'\n';
            i++;
        } else {
            text[j++] = argv[3][i];
        }
    }
    text[j] = 0;
    r = MessageBoxW(NULL, text, wcscmp(argv[2], L"-") ? argv[2] : NULL,
                    (UINT)wcstoul(argv[1], NULL, 0));
    sprintf(num, "%d", r);
    e2e_log("mbox", num);
    return r;
}
