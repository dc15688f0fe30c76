/* The wrong way to wait for an installer, kept to prove the benchmark's
 * watch-phase check: it looks for the installer's window every half second
 * in a Sleep loop instead of waiting for a timer message. The check must
 * flag it; it ends after 60 s in any case. */
#include <windows.h>

void WinMainCRTStartup(void)
{
    int i;

    for (i = 0; i < 120; i++) {
        if (FindWindowA("InstallShield_Win", NULL))
            break;
        Sleep(500);
    }
    ExitProcess(0);
}
