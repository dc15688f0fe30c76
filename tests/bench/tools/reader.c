/* Stand-in for the document reader, for the benchmark and the planted-DLL
 * test. It appends its command line, exactly as the platform hands it over,
 * and a line break to the file named after its own program file with ".log"
 * added (READER.EXE writes READER.EXE.log), and exits.
 *
 * No C runtime, no USER32 and no window: a program start that waits for the
 * new program to be idle for input returns at once, and the stand-in costs
 * as little as a program can. */
#include <windows.h>

void WinMainCRTStartup(void)
{
    char szLog[MAX_PATH + 8];
    LPCSTR pszCmd = GetCommandLineA();
    DWORD cch = GetModuleFileNameA(NULL, szLog, MAX_PATH);
    DWORD cbDone;
    HANDLE hFile;

    if (cch > 0 && cch < MAX_PATH) {
        lstrcatA(szLog, ".log");
        hFile = CreateFileA(szLog, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
        if (hFile != INVALID_HANDLE_VALUE) {
            WriteFile(hFile, pszCmd, (DWORD)lstrlenA(pszCmd), &cbDone, NULL);
            WriteFile(hFile, "\r\n", 2, &cbDone, NULL);
            CloseHandle(hFile);
        }
    }
    ExitProcess(0);
}
