/* Stand-in for the document reader, for the end-to-end suite, the demo, the
 * benchmark and the planted-DLL test.
 *
 * Records its whole command line, exactly as the platform hands it over
 * (GetCommandLineA), as one "<kind>|<command line>" line of the event log
 * (see runlog.h: the file named by E2E_LOG, or else the program's own file
 * with ".log" added, so READER.EXE writes READER.EXE.log), and exits at once.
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

void WinMainCRTStartup(void)
{
    e2e_log(E2E_KIND, GetCommandLineA());
    ExitProcess(0);
}
