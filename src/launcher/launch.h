// The launch decision: open the document with a new enough reader, or
// offer to install the reader from the disc.
#ifndef LAUNCHER_LAUNCH_H
#define LAUNCHER_LAUNCH_H

#include <windows.h>

int InitLauncher(HINSTANCE hInst);
int GetPlatformFamily(void);
int RunWatchPhase(HINSTANCE hInst, int nCmdShow);

#endif
