/* The check that a Wine really runs 32-bit programs in a 64-bit prefix, as
 * 64-bit Windows does: built for i686, it ends with 42 only when it runs
 * under WoW64, with 41 when it runs but not under WoW64. Anything else (a
 * crash, a loader error) means 32-bit programs do not run. No C runtime.
 * scripts/wow64-root.sh builds it twice: as usual, and without relocations
 * (fixed at 0x400000, as most installers are). */
#include <windows.h>

void WinMainCRTStartup(void)
{
    BOOL bWow64 = FALSE;

    if (!IsWow64Process(GetCurrentProcess(), &bWow64))
        ExitProcess(40);
    ExitProcess(bWow64 ? 42 : 41);
}
