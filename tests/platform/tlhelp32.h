// Host stand-in for the Toolhelp32 process list, which the launcher finds
// in the kernel library through GetProcAddress only (Windows NT 4.0 lacks
// it): the types and constants, no calls.
#ifndef HOST_STANDIN_TLHELP32_H
#define HOST_STANDIN_TLHELP32_H

#include <windows.h>

#define TH32CS_SNAPPROCESS 0x00000002

typedef struct tagPROCESSENTRY32 {
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[MAX_PATH];
} PROCESSENTRY32, *LPPROCESSENTRY32;

#endif
