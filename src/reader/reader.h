// Finding Acrobat Reader, reading its version, and the two program starts.
#ifndef READER_READER_H
#define READER_READER_H

#include <windows.h>


int CheckAcrobatReader(void);
DWORD GetAcrobatVersion(LPCSTR szPath);
// 1 when the reader last found is at least the version the disc requires.
int IsReaderNewEnough(void);
int OpenPdfDocument(void);
// Starts the disc's own viewer (Viewer) on the document. 1 when it started;
// 0 when the disc has none, its file is missing or it could not start.
int OpenDiscViewer(void);
// On a disc that allows any viewer (AnyViewer), opens the document with
// whatever program the system has for it, through the shell. 1 when the
// shell started one; 0, having shown nothing, when the disc does not allow
// it, the system has no program for the document or could not start it.
int OpenInAnyViewer(void);
// Starts the installer from the disc, or for a package (bInstallerPackage)
// the system's msiexec.exe with /i and the package, its command kept in
// szInstallerCmd and its process handle in hInstallerProcess. 1 when it
// started.
int StartInstaller(void);

#endif
