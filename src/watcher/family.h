// The installer's family: the process the launcher started and, found by
// their parent's id in the system's process list, the processes that it
// and they in turn started. The watch asks it whether the installer still
// runs, and waits on its members.
#ifndef WATCHER_FAMILY_H
#define WATCHER_FAMILY_H

#include <windows.h>

#define FAMILY_CAP 32

enum { PROCESS_UNKNOWN, PROCESS_RUNNING, PROCESS_ENDED };

// From the started installer (LauncherSettings.hInstallerProcess and its
// id): at the watch window's creation.
void InitFamily(void);
// Takes the children of the members, lets go of those that ended, and
// answers for the family as for one process: running while any known
// member runs, ended once the started one has ended and none runs,
// unknown without the installer's handle. bFamilyOver: every member has
// ended, and every list and every child could be had.
int UpdateFamily(BOOL *pbFamilyOver);
// The started installer's own process, as the last UpdateFamily found it.
int GetInstallerState(void);
// The handles of the members that run, into rgh of FAMILY_CAP; their count.
DWORD GetFamilyHandles(HANDLE *rgh);

#endif
