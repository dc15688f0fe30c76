// Where the libraries the launcher and the system's own code load by name
// come from: never the program's folder.
#ifndef LAUNCHER_LIBRARIES_H
#define LAUNCHER_LIBRARIES_H

#include <windows.h>

void RestrictLibrarySearch(void);
// An export of the kernel library, looked up at run time: the Windows 95
// import list lacks it. Null where this system has none.
FARPROC GetKernelProc(LPCSTR szName);
// The path of szName in the system folder, into szPath of PATH_CCH
// characters; 0 when the folder is unknown or the path would not fit.
int GetSystemFilePath(LPSTR szPath, LPCSTR szName);
// szName (with its extension) from the system folder, by its full path: a
// file of that name beside the program is never run.
HMODULE LoadSystemDll(LPCSTR szName);

#endif
