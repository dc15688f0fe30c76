/* Stand-in for the document reader.
 *
 * Records its whole command line, exactly as the platform hands it over
 * (GetCommandLineA), as one "<kind>|<command line>" line of the event log
 * (see e2elog.h), and exits at once without showing a window, so that a
 * program start that waits for input idle returns promptly.
 *
 * The same source also builds the "planted" program that the suite puts at
 * the place where an unquoted path with blanks would be cut: its kind is
 * given at compile time with -DE2E_KIND="...".
 */
#include "e2elog.h"

#ifndef E2E_KIND
#define E2E_KIND "reader"
#endif

int WINAPI WinMain(HINSTANCE inst, HINSTANCE prev, LPSTR args, int show)
{
    (void)inst; (void)prev; (void)args; (void)show;
    e2e_log(E2E_KIND, GetCommandLineA());
    return 0;
}
