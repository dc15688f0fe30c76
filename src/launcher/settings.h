// The launcher's process-wide state and the settings file that fills it.
#ifndef LAUNCHER_SETTINGS_H
#define LAUNCHER_SETTINGS_H

#include <windows.h>

#define PATH_CCH 260
// A file name taken from the module path, with room to swap its extension
// for "pdf" or "ini" whatever its length.
#define NAME_CCH (PATH_CCH + 4)
#define TITLE_CCH 256

typedef struct tagLAUNCHERSETTINGS {
    HINSTANCE hInst;
    int bWin95A;
    int nPlatformFamily;
    char szExeDir[PATH_CCH];
    char szDefaultPdfName[NAME_CCH];
    char szIniPath[PATH_CCH];
    char szInstallerPath[PATH_CCH];
    char szInstallerCmd[PATH_CCH];
    char szPdfPath[PATH_CCH];
    char szMenuExe[PATH_CCH];
    char szInstallerClass[TITLE_CCH];
    char szWnd1Title[TITLE_CCH];
    char szWnd2Title[TITLE_CCH];
    char szReaderPath[PATH_CCH];
    // The disc's own PDF viewer, relative to the program's folder; empty
    // when the disc has none.
    char szViewerPath[PATH_CCH];
    // The installer, when its start gave one: the watcher asks whether it
    // has ended. Null otherwise.
    HANDLE hInstallerProcess;
    // Its process id where the start told it (not the shell's start): 0
    // otherwise.
    DWORD dwInstallerId;
    // A hash of the program's folder: the name of its mutex, and what a
    // second start of it tells the watch window.
    DWORD dwFolderHash;
    DWORD dwRequiredVersion;
    WORD wLanguage;
    int bWaitForInstaller;
    int bEnumWinTrace;
    int bAnyViewer;
    // The installer is a Windows Installer package (its name ends in
    // ".msi"), which the system's msiexec.exe installs.
    int bInstallerPackage;
    // A package's dialogs are known by their class, unless the disc names
    // both window titles.
    int bPackageByClass;
    // The installer's pages are windows of their own, one after the other
    // (a package's dialogs): one look without them is never its end.
    int bPageByPage;
} LAUNCHERSETTINGS;

extern LAUNCHERSETTINGS LauncherSettings;

int IsWin95A(void);
int LoadIniSettings(void);
WORD GetUserLanguage(void);

#endif
