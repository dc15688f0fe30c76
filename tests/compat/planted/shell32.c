/* A SHELL32.DLL as an attacker would plant it beside SETUP.EXE. It records
 * its loads and calls in SHELL32.LOG beside itself (marker.h). It exports
 * the shell's program starts, ANSI and wide, and each fails as if the user
 * had refused: nothing is started. */
#define _SHELL32_   /* this file defines the shell's functions, it does not import them */
#define MARKER_FILE "SHELL32.LOG"
#include "marker.h"
#include <shellapi.h>

HINSTANCE WINAPI ShellExecuteA(HWND hWnd, LPCSTR pszVerb, LPCSTR pszFile, LPCSTR pszParameters,
                               LPCSTR pszDirectory, INT nShow)
{
    (void)hWnd; (void)pszVerb; (void)pszFile; (void)pszParameters; (void)pszDirectory; (void)nShow;
    MARK_CALL("ShellExecuteA");
    return (HINSTANCE)SE_ERR_ACCESSDENIED;
}

HINSTANCE WINAPI ShellExecuteW(HWND hWnd, LPCWSTR pszVerb, LPCWSTR pszFile, LPCWSTR pszParameters,
                               LPCWSTR pszDirectory, INT nShow)
{
    (void)hWnd; (void)pszVerb; (void)pszFile; (void)pszParameters; (void)pszDirectory; (void)nShow;
    MARK_CALL("ShellExecuteW");
    return (HINSTANCE)SE_ERR_ACCESSDENIED;
}

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA *pInfo)
{
    (void)pInfo;
    MARK_CALL("ShellExecuteExA");
    SetLastError(ERROR_CANCELLED);
    return FALSE;
}

BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW *pInfo)
{
    (void)pInfo;
    MARK_CALL("ShellExecuteExW");
    SetLastError(ERROR_CANCELLED);
    return FALSE;
}
