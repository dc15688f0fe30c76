/* The floor of the reader-present road: the least a program can do to get
 * the same result as SETUP.EXE there. It imports the same system libraries
 * as SETUP.EXE (KERNEL32, USER32, ADVAPI32; under Wine, loading USER32 alone
 * costs more than all the rest of that road), starts the reader with the
 * very command line SETUP.EXE builds, and exits. No C runtime.
 *
 * FLOOR_COMMAND comes from floor-command.h, written by the benchmark once it
 * knows where the reader and the document are. */
#include <windows.h>
#include "floor-command.h"

/* Never set: the calls below only keep USER32 and ADVAPI32 in the import
 * table, so that the loader does for this program what it does for
 * SETUP.EXE. */
static volatile int g_bNever;

static char g_szCommand[] = FLOOR_COMMAND;
static STARTUPINFOA g_si;

/* Started as SETUP.EXE starts it: CreateProcessA, not waiting for it. */
void WinMainCRTStartup(void)
{
    PROCESS_INFORMATION pi;

    if (g_bNever) {
        MessageBoxA(NULL, FLOOR_COMMAND, NULL, MB_OK);
        RegCloseKey(HKEY_LOCAL_MACHINE);
    }
    g_si.cb = sizeof g_si;
    g_si.dwFlags = STARTF_USESHOWWINDOW;
    g_si.wShowWindow = SW_SHOW;
    CreateProcessA(NULL, g_szCommand, NULL, NULL, FALSE, 0, NULL, NULL, &g_si, &pi);
    ExitProcess(0);
}
