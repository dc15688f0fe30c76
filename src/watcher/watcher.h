// The hidden watch window that follows the reader installer's windows on a
// 5-second timer, and its family of processes as they end, and opens the
// document once the installation is over.
#ifndef WATCHER_WATCHER_H
#define WATCHER_WATCHER_H

#include <windows.h>

#define WATCH_CLASS_NAME  "QorpdfCDWClass"
#define WATCH_TITLE       "corvane setup"
#define WATCH_TIMER_ID    1
#define WATCH_TIMER_MS    5000
// Posted by a second start of the launcher to every watch window, wParam
// the hash of its folder (LauncherSettings.dwFolderHash).
#define WM_WATCH_LOOK     (WM_APP + 0x43)
// The watch window's user data, its folder's hash: a 32-bit value, which
// the 32-bit calls keep on 64-bit Windows too (whose headers name only
// the pointer-sized form).
#ifndef GWL_USERDATA
#define GWL_USERDATA      (-21)
#endif

ATOM RegisterWatchClass(HINSTANCE hInst);
int CreateWatchWindow(HINSTANCE hInst, int nCmdShow);
LRESULT CALLBACK MainWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK EnumWinFunc(HWND hWnd, LPARAM lParam);
void SetDefaultWindowTitles(void);
// What the message loop waits on besides its messages: the handles of the
// installer's family that run (FAMILY_CAP at most), none once the watch is
// over. When one ends, WatchFamilyChanged: the watch looks at once.
DWORD GetWatchHandles(HANDLE *rgh);
void WatchFamilyChanged(void);

// The watcher's only report; the shipped program writes nothing.
void DebugTrace(LPCSTR szFormat, ...);

#endif
