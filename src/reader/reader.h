// Finding Acrobat Reader, reading its version, and the two program starts.
#ifndef READER_READER_H
#define READER_READER_H

#include <windows.h>

// WinExec's codes 0 to 31 are errors; anything above means started.
#define MIN_START_OK 32

int CheckAcrobatReader(void);
DWORD GetAcrobatVersion(LPCSTR szPath);
int OpenPdfDocument(void);
UINT StartInstaller(void);

#endif
