/* A VERSION.DLL as an attacker would plant it beside SETUP.EXE. It records
 * its loads and calls in VERSION.LOG beside itself (marker.h). It exports
 * the version functions, ANSI and wide, and each fails: nothing is
 * forwarded to the real library, so a program that used this file could
 * not read any version. */
#define MARKER_FILE "VERSION.LOG"
#include "marker.h"

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR pszFile, LPDWORD pdwHandle)
{
    (void)pszFile;
    MARK_CALL("GetFileVersionInfoSizeA");
    if (pdwHandle)
        *pdwHandle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR pszFile, LPDWORD pdwHandle)
{
    (void)pszFile;
    MARK_CALL("GetFileVersionInfoSizeW");
    if (pdwHandle)
        *pdwHandle = 0;
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR pszFile, DWORD dwHandle, DWORD cbData, LPVOID pData)
{
    (void)pszFile; (void)dwHandle; (void)cbData; (void)pData;
    MARK_CALL("GetFileVersionInfoA");
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

BOOL WINAPI GetFileVersionInfoW(LPCWSTR pszFile, DWORD dwHandle, DWORD cbData, LPVOID pData)
{
    (void)pszFile; (void)dwHandle; (void)cbData; (void)pData;
    MARK_CALL("GetFileVersionInfoW");
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR pszSubBlock, LPVOID *ppBuffer, PUINT pcbBuffer)
{
    (void)pBlock; (void)pszSubBlock;
    MARK_CALL("VerQueryValueA");
    if (ppBuffer)
        *ppBuffer = NULL;
    if (pcbBuffer)
        *pcbBuffer = 0;
    return FALSE;
}

BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR pszSubBlock, LPVOID *ppBuffer, PUINT pcbBuffer)
{
    (void)pBlock; (void)pszSubBlock;
    MARK_CALL("VerQueryValueW");
    if (ppBuffer)
        *ppBuffer = NULL;
    if (pcbBuffer)
        *pcbBuffer = 0;
    return FALSE;
}
