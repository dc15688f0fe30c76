// Acrobat Reader is found through the registry's application paths; both
// programs are started with WinExec (an installer that must run elevated
// through the shell) and never waited for.
#include "reader.h"
#include "../launcher/settings.h"
#include "../launcher/textbuf.h"
#include "../launcher/libraries.h"

#ifndef ERROR_ELEVATION_REQUIRED
#define ERROR_ELEVATION_REQUIRED 740L   // Windows Vista on
#endif

typedef HINSTANCE (WINAPI *PFN_SHELLEXECUTEA)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

static const char c_szAppPathsBase[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
static const LPCSTR c_rgszReaderEntries[] = {
    "App Paths\\AcroRd32.exe",
    "App Paths\\Acrobat.exe",
};
#define READER_ENTRY_COUNT (sizeof(c_rgszReaderEntries) / sizeof(c_rgszReaderEntries[0]))

// The programs started get the system's default error mode, not the quiet
// one the launcher probes drives with: an installer that asks for its disc,
// a reader opening a file on an empty drive, must have the system's box.
// Through the shell's ShellExecuteA where one is given, else WinExec.
// Setting the mode leaves the thread's last error alone, which
// StartInstaller reads after the start.
static UINT_PTR StartProgram(PFN_SHELLEXECUTEA pfnShellExecute, LPCSTR szFile, LPCSTR szDir)
{
    UINT uQuiet = SetErrorMode(0);
    UINT_PTR uResult = pfnShellExecute ? (UINT_PTR)pfnShellExecute(NULL, "open", szFile, NULL, szDir, SW_SHOW)
                                       : WinExec(szFile, SW_SHOW);

    SetErrorMode(uQuiet);
    return uResult;
}

static int FileExists(LPCSTR szPath)
{
    OFSTRUCT of;

    if (!szPath[0])
        return 0;
    return OpenFile(szPath, &of, OF_EXIST) != HFILE_ERROR;
}

// Reads the default value of an application-path key as a path. A value
// that fills the buffer without a terminating NUL does not fit.
static int ReadAppPath(HKEY hKey, LPSTR szValue, DWORD cbValue)
{
    DWORD cbData = cbValue;
    DWORD i;

    if (RegQueryValueExA(hKey, "", NULL, NULL, (LPBYTE)szValue, &cbData) != ERROR_SUCCESS)
        return 0;
    for (i = 0; i < cbData; i++) {
        if (!szValue[i])
            return 1;
    }
    if (cbData == cbValue)
        return 0;
    szValue[cbData] = '\0';   // a value stored without its NUL
    return 1;
}

int CheckAcrobatReader(void)
{
    char szKey[PATH_CCH];
    char szValue[PATH_CCH];
    HKEY hKey;
    DWORD cchShort;
    int nResult = 0;
    UINT i;

    for (i = 0; i < READER_ENTRY_COUNT && !nResult; i++) {
        if (!JoinPath(szKey, PATH_CCH, c_szAppPathsBase, c_rgszReaderEntries[i]))
            continue;
        if (RegOpenKeyA(HKEY_LOCAL_MACHINE, szKey, &hKey) != ERROR_SUCCESS)
            continue;
        if (ReadAppPath(hKey, szValue, sizeof(szValue))) {
            // The short form keeps blanks out of the document command. When
            // it cannot be had, the entry counts as absent, so that
            // szReaderPath only ever names the file just tested.
            cchShort = GetShortPathNameA(szValue, LauncherSettings.szReaderPath, PATH_CCH);
            if (cchShort == 0 || cchShort >= PATH_CCH)
                LauncherSettings.szReaderPath[0] = '\0';
            else if (FileExists(LauncherSettings.szReaderPath))
                nResult = 1;
        }
        RegCloseKey(hKey);
    }
    return nResult;
}

typedef DWORD (WINAPI *PFN_GETFILEVERSIONINFOSIZEA)(LPCSTR, LPDWORD);
typedef BOOL (WINAPI *PFN_GETFILEVERSIONINFOA)(LPCSTR, DWORD, DWORD, LPVOID);
typedef BOOL (WINAPI *PFN_VERQUERYVALUEA)(LPCVOID, LPCSTR, LPVOID *, PUINT);
typedef HINSTANCE (WINAPI *PFN_FINDEXECUTABLEA)(LPCSTR, LPCSTR, LPSTR);
typedef void (*PFN_ANY)(void);

// VERSION.DLL and SHELL32.DLL are not among the libraries that every
// Windows takes from its own directory, so they are loaded by their full
// system path (LoadSystemDll). Neither is imported: the loader looks for an
// import beside the program first.

DWORD GetAcrobatVersion(LPCSTR szPath)
{
    PFN_GETFILEVERSIONINFOSIZEA pfnSize;
    PFN_GETFILEVERSIONINFOA pfnInfo;
    PFN_VERQUERYVALUEA pfnQuery;
    HMODULE hVersion;
    LPVOID pBlock;
    VS_FIXEDFILEINFO *pFixed = NULL;
    UINT cbFixed = 0;
    DWORD dwHandle = 0;
    DWORD cbInfo;
    DWORD dwVersion = 0;

    hVersion = LoadSystemDll("VERSION.DLL");
    if (!hVersion)
        return 0;
    pfnSize = (PFN_GETFILEVERSIONINFOSIZEA)(PFN_ANY)GetProcAddress(hVersion, "GetFileVersionInfoSizeA");
    pfnInfo = (PFN_GETFILEVERSIONINFOA)(PFN_ANY)GetProcAddress(hVersion, "GetFileVersionInfoA");
    pfnQuery = (PFN_VERQUERYVALUEA)(PFN_ANY)GetProcAddress(hVersion, "VerQueryValueA");
    if (pfnSize && pfnInfo && pfnQuery) {
        cbInfo = pfnSize(szPath, &dwHandle);
        if (cbInfo) {
            // A fixed block: its handle is its address.
            pBlock = (LPVOID)GlobalAlloc(GMEM_FIXED, cbInfo);
            if (pBlock) {
                if (pfnInfo(szPath, dwHandle, cbInfo, pBlock)
                    && pfnQuery(pBlock, "\\", (LPVOID *)&pFixed, &cbFixed)
                    && pFixed && cbFixed == sizeof(VS_FIXEDFILEINFO))
                    dwVersion = pFixed->dwFileVersionMS;
                GlobalFree((HGLOBAL)pBlock);
            }
        }
    }
    FreeLibrary(hVersion);
    return dwVersion;
}

int IsReaderNewEnough(void)
{
    return GetAcrobatVersion(LauncherSettings.szReaderPath) >= LauncherSettings.dwRequiredVersion;
}

// Starts the program szProgram names on the document; 1 when it started.
static int OpenWith(LPCSTR szProgram)
{
    char szCmd[PATH_CCH];
    LPCSTR ppParts[5];

    if (!FileExists(szProgram) || !LauncherSettings.szPdfPath[0])
        return 0;
    // Both paths quoted: a blank in either must not split it. A command
    // that does not fit is not started at all.
    ppParts[0] = "\"";
    ppParts[1] = szProgram;
    ppParts[2] = "\" \"";
    ppParts[3] = LauncherSettings.szPdfPath;
    ppParts[4] = "\"";
    if (!ConcatText(szCmd, PATH_CCH, ppParts, 5))
        return 0;
    return StartProgram(NULL, szCmd, NULL) >= MIN_START_OK ? 1 : 0;
}

int OpenPdfDocument(void)
{
    return OpenWith(LauncherSettings.szReaderPath);
}

int OpenDiscViewer(void)
{
    char szLong[PATH_CCH];
    char szShort[PATH_CCH];
    DWORD cchShort;

    // Below the program's own folder, spelled as the reader's path is: its
    // short form, and none when that cannot be had (the file is missing).
    if (!LauncherSettings.szViewerPath[0]
        || !JoinPath(szLong, PATH_CCH, LauncherSettings.szExeDir, LauncherSettings.szViewerPath))
        return 0;
    cchShort = GetShortPathNameA(szLong, szShort, PATH_CCH);
    if (cchShort == 0 || cchShort >= PATH_CCH)
        return 0;
    return OpenWith(szShort);
}

// The shell starts the installer, asking the user for consent to run it
// elevated. 1 when it did. SHELL32 stays loaded once called: the shell may
// still be at work on that start when the call returns.
static int StartInstallerElevated(void)
{
    char szFile[PATH_CCH];
    char szDir[PATH_CCH];
    LPCSTR ppDir[2];
    HMODULE hShell;
    PFN_SHELLEXECUTEA pfnShellExecute;

    // The folder with a backslash: "D:\" is the drive's root, where "D:"
    // alone would name the drive's current directory.
    ppDir[0] = LauncherSettings.szExeDir;
    ppDir[1] = "\\";
    if (!JoinPath(szFile, PATH_CCH, LauncherSettings.szExeDir, LauncherSettings.szInstallerPath)
        || !ConcatText(szDir, PATH_CCH, ppDir, 2))
        return 0;
    hShell = LoadSystemDll("SHELL32.DLL");
    if (!hShell)
        return 0;
    pfnShellExecute = (PFN_SHELLEXECUTEA)(PFN_ANY)GetProcAddress(hShell, "ShellExecuteA");
    if (!pfnShellExecute) {
        FreeLibrary(hShell);
        return 0;
    }
    return StartProgram(pfnShellExecute, szFile, szDir) > 32 ? 1 : 0;
}

int OpenInAnyViewer(void)
{
    LPCSTR szPdf = LauncherSettings.szPdfPath;
    char szViewer[PATH_CCH];
    HMODULE hShell;
    PFN_FINDEXECUTABLEA pfnFind;
    PFN_SHELLEXECUTEA pfnShellExecute;

    if (!LauncherSettings.bAnyViewer || !szPdf[0])
        return 0;
    hShell = LoadSystemDll("SHELL32.DLL");
    if (!hShell)
        return 0;
    pfnFind = (PFN_FINDEXECUTABLEA)(PFN_ANY)GetProcAddress(hShell, "FindExecutableA");
    pfnShellExecute = (PFN_SHELLEXECUTEA)(PFN_ANY)GetProcAddress(hShell, "ShellExecuteA");
    // Asking for the program first keeps the shell from showing its own
    // "Open with" box when there is none.
    if (pfnFind && pfnShellExecute
        && (UINT_PTR)pfnFind(szPdf, NULL, szViewer) > 32
        && StartProgram(pfnShellExecute, szPdf, NULL) > 32)
        return 1;   // SHELL32 stays loaded: the shell may still be at work
    FreeLibrary(hShell);
    return 0;
}

UINT StartInstaller(void)
{
    UINT uCode = (UINT)StartProgram(NULL, LauncherSettings.szInstallerCmd, NULL);

    // Windows Vista and later refuse to start a program that must run
    // elevated; only the shell may start it, after the user's consent.
    if (uCode < MIN_START_OK && GetLastError() == ERROR_ELEVATION_REQUIRED
        && StartInstallerElevated())
        return MIN_START_OK;
    return uCode;
}
