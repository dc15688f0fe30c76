/* Answers one message box with OK: waits up to 30 s for a top-level dialog
 * window (class "#32770") whose title is the first argument, then sends it
 * the OK command. Exits 0 when it answered one, 1 when none came.
 * Used to get the launcher past its install question into the watch phase. */
#include <windows.h>

void WinMainCRTStartup(void)
{
    LPSTR psz = GetCommandLineA();
    HWND hBox = NULL;
    int i;

    /* The argument is everything after the program name. */
    if (*psz == '"') {
        for (psz++; *psz && *psz != '"'; psz++)
            ;
        if (*psz)
            psz++;
    } else {
        while (*psz && *psz != ' ')
            psz++;
    }
    while (*psz == ' ')
        psz++;

    for (i = 0; i < 300 && !hBox; i++) {
        hBox = FindWindowA("#32770", psz);
        if (!hBox)
            Sleep(100);
    }
    if (!hBox)
        ExitProcess(1);
    /* Give the box a moment to finish coming up before it is answered. */
    Sleep(200);
    PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    ExitProcess(0);
}
