/* What every planted library records, in a marker file beside itself
 * (MARKER_FILE, which the library's source defines: the loader may name
 * the library itself in any case), one line each:
 *
 *   load startup <program>       loaded while the program started (its own
 *                                imports, or those of a library it imports)
 *   load runtime <program>       loaded later, by a LoadLibrary call
 *   call <function> <caller> <program>
 *                                one of its functions was called; <caller>
 *                                is the module whose code made the call
 *
 * Included once by each planted library's source, whose exports record
 * their calls with MARK_CALL. */
#include <windows.h>

static void AppendMarker(LPCSTR pszWhat, LPCVOID pCaller)
{
    char szMarker[MAX_PATH + 16];
    char szExe[MAX_PATH];
    char szCaller[MAX_PATH];
    MEMORY_BASIC_INFORMATION mbi;
    HMODULE hSelf = NULL;
    DWORD cch, cbDone;
    HANDLE hFile;

    /* The module this code lives in: found from an address inside it. */
    if (!VirtualQuery((LPCVOID)AppendMarker, &mbi, sizeof(mbi)))
        return;
    hSelf = (HMODULE)mbi.AllocationBase;
    cch = GetModuleFileNameA(hSelf, szMarker, MAX_PATH);
    if (cch == 0 || cch >= MAX_PATH)
        return;
    while (cch > 0 && szMarker[cch - 1] != '\\')
        cch--;
    lstrcpyA(szMarker + cch, MARKER_FILE);

    if (!GetModuleFileNameA(NULL, szExe, MAX_PATH))
        lstrcpyA(szExe, "?");
    szCaller[0] = '\0';
    if (pCaller) {
        if (!VirtualQuery(pCaller, &mbi, sizeof(mbi))
            || !GetModuleFileNameA((HMODULE)mbi.AllocationBase, szCaller, MAX_PATH))
            lstrcpyA(szCaller, "?");
    }

    hFile = CreateFileA(szMarker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile == INVALID_HANDLE_VALUE)
        return;
    WriteFile(hFile, pszWhat, (DWORD)lstrlenA(pszWhat), &cbDone, NULL);
    WriteFile(hFile, " ", 1, &cbDone, NULL);
    if (pCaller) {
        WriteFile(hFile, szCaller, (DWORD)lstrlenA(szCaller), &cbDone, NULL);
        WriteFile(hFile, " ", 1, &cbDone, NULL);
    }
    WriteFile(hFile, szExe, (DWORD)lstrlenA(szExe), &cbDone, NULL);
    WriteFile(hFile, "\r\n", 2, &cbDone, NULL);
    CloseHandle(hFile);
}

BOOL WINAPI DllMain(HINSTANCE hInst, DWORD dwReason, LPVOID pReserved)
{
    (void)hInst;
    /* The loader passes a non-null pReserved when the library comes with
       the program's start, a null one for LoadLibrary. */
    if (dwReason == DLL_PROCESS_ATTACH)
        AppendMarker(pReserved ? "load startup" : "load runtime", NULL);
    return TRUE;
}

/* Records a call of the export NAME, with the module that made it. */
#define MARK_CALL(name) \
    AppendMarker("call " name, __builtin_extract_return_addr(__builtin_return_address(0)))
