// Finding Acrobat Reader, reading its version, and the two program starts.
#ifndef READER_READER_H
#define READER_READER_H

#include <windows.h>

int CheckAcrobatReader(void);
DWORD GetAcrobatVersion(LPCSTR szPath);
int OpenPdfDocument(void);
UINT StartInstaller(void);

#endif
