// Reads the settings file that lies beside the program and derives the
// program's directory, the settings file's path and the document's path.
#include "settings.h"
#include "textbuf.h"
#include "libraries.h"
#include "../prompts/prompts.h"

LAUNCHERSETTINGS LauncherSettings;

static const char c_szInstall[] = "Install";

// Reads a text key of [Install]; an empty value and a missing key alike
// leave szDest empty.
static void ReadInstallText(LPCSTR szKey, LPSTR szDest, DWORD cchDest)
{
    GetPrivateProfileStringA(c_szInstall, szKey, "", szDest, cchDest,
                             LauncherSettings.szIniPath);
}

// Reads a number key of [Install]; a missing or empty key gives nDefault.
static UINT ReadInstallInt(LPCSTR szKey, int nDefault)
{
    return GetPrivateProfileIntA(c_szInstall, szKey, nDefault, LauncherSettings.szIniPath);
}

// Cuts szText at the last occurrence of ch and returns what followed it,
// or 0 when there is none. Read character by character: in the Japanese
// and Chinese code pages the second byte of many a character is the
// backslash's (0x5C in the first of 表).
static LPSTR CutAtLast(LPSTR szText, char ch)
{
    LPSTR pLast = 0;
    LPSTR p;

    for (p = szText; *p; p = CharNextA(p)) {
        if (*p == ch)
            pLast = p;
    }
    if (!pLast)
        return 0;
    *pLast = '\0';
    return pLast + 1;
}

static const char c_szPackageClass[] = "MsiDialogCloseClass";

// Whether szText is szLetters without regard to case; szLetters holds
// letters of ASCII only, so that differing in the case bit alone is the
// same letter.
static int IsSameLetters(LPCSTR szText, LPCSTR szLetters)
{
    while (*szLetters && !((*szText ^ *szLetters) & ~0x20)) {
        szText++;
        szLetters++;
    }
    return !*szLetters && !*szText;
}

// A Windows Installer package: a name ending in ".msi", in any case (the
// dot compared as its case bit allows: no other character that differs
// from it there is allowed in a file name). Its dot and letters are never
// the second byte of a double-byte character.
static int IsPackageName(LPCSTR szPath)
{
    int cch = lstrlenA(szPath);

    return cch > 4 && IsSameLetters(szPath + cch - 4, ".msi");
}

typedef DWORD (WINAPI *PFN_GETMODULEFILENAMEW)(HMODULE, LPWSTR, DWORD);
typedef DWORD (WINAPI *PFN_GETSHORTPATHNAMEW)(LPCWSTR, LPWSTR, DWORD);
typedef BOOL (WINAPI *PFN_SETCURRENTDIRECTORYW)(LPCWSTR);
typedef DWORD (WINAPI *PFN_GETLONGPATHNAMEW)(LPCWSTR, LPWSTR, DWORD);
typedef DWORD (WINAPI *PFN_GETLONGPATHNAMEA)(LPCSTR, LPSTR, DWORD);

// The ANSI spelling of a wide path, only when it reads back as the very
// same path. The ANSI calls spell a letter that the code page lacks by a
// look-alike ("best fit": L for the Polish L with stroke, a plain quotation
// mark for the full-width one) or by '?', and such a path names another
// file, or none.
static int ToAnsiPath(LPCWSTR wszPath, LPSTR szPath)
{
    WCHAR wszBack[PATH_CCH];
    int i;

    if (!WideCharToMultiByte(CP_ACP, 0, wszPath, -1, szPath, PATH_CCH, NULL, NULL)
        || !MultiByteToWideChar(CP_ACP, 0, szPath, -1, wszBack, PATH_CCH))
        return 0;
    for (i = 0; wszPath[i] == wszBack[i]; i++) {
        if (!wszPath[i])
            return 1;
    }
    return 0;
}

// The program's own path, spelled so that the ANSI calls reach this very
// file and its folder; empty when there is none. Windows NT knows the true
// path only in Unicode: its folder is given by the long name where the code
// page spells it, else by its short (8.3) name, else (a volume that keeps
// no short names) it becomes the current folder, which every relative path
// below and every program started then starts from. The file's own name
// must read back as itself, since the settings file bears it too. Windows
// 95, 98 and Me have only the ANSI path. Both take the long form where the
// system offers it.
static void GetOwnPath(LPSTR szModule)
{
    WCHAR wszModule[PATH_CCH];
    WCHAR wszShort[PATH_CCH];
    char szDir[PATH_CCH];
    char szName[PATH_CCH];
    PFN_GETMODULEFILENAMEW pfnModuleName;
    PFN_GETSHORTPATHNAMEW pfnShortName;
    PFN_SETCURRENTDIRECTORYW pfnSetDir;
    PFN_GETLONGPATHNAMEW pfnLongNameW;
    PFN_GETLONGPATHNAMEA pfnLongNameA;
    LPWSTR pwSlash = 0;
    LPWSTR pw;
    DWORD cch;

    szModule[0] = '\0';
    pfnModuleName = (PFN_GETMODULEFILENAMEW)(void (*)(void))GetKernelProc("GetModuleFileNameW");
    pfnShortName = (PFN_GETSHORTPATHNAMEW)(void (*)(void))GetKernelProc("GetShortPathNameW");
    pfnSetDir = (PFN_SETCURRENTDIRECTORYW)(void (*)(void))GetKernelProc("SetCurrentDirectoryW");
    // Started through its short (8.3) name the program still bears its long
    // one, and so does its settings file: the long form where the system
    // gives it (Windows 98 and 2000 on).
    pfnLongNameW = (PFN_GETLONGPATHNAMEW)(void (*)(void))GetKernelProc("GetLongPathNameW");
    pfnLongNameA = (PFN_GETLONGPATHNAMEA)(void (*)(void))GetKernelProc("GetLongPathNameA");
    // In place, as the calls allow: a path they cannot lengthen, or whose
    // long form would not fit, stays as it was.
    if (LauncherSettings.nPlatformFamily || !pfnModuleName || !pfnShortName || !pfnSetDir) {
        cch = GetModuleFileNameA(LauncherSettings.hInst, szModule, PATH_CCH);
        if (cch == 0 || cch >= PATH_CCH)
            szModule[0] = '\0';
        else if (pfnLongNameA)
            pfnLongNameA(szModule, szModule, PATH_CCH);
        return;
    }

    cch = pfnModuleName(LauncherSettings.hInst, wszModule, PATH_CCH);
    if (cch == 0 || cch >= PATH_CCH)
        return;
    if (pfnLongNameW)
        pfnLongNameW(wszModule, wszModule, PATH_CCH);
    for (pw = wszModule; *pw; pw++) {
        if (*pw == '\\')
            pwSlash = pw;
    }
    if (!pwSlash) {
        if (!ToAnsiPath(wszModule, szModule))
            szModule[0] = '\0';
        return;
    }
    *pwSlash = 0;
    if (!ToAnsiPath(pwSlash + 1, szName))
        return;
    if (!ToAnsiPath(wszModule, szDir)) {
        cch = pfnShortName(wszModule, wszShort, PATH_CCH);
        if (cch == 0 || cch >= PATH_CCH || !ToAnsiPath(wszShort, szDir)) {
            if (!pfnSetDir(wszModule))
                return;
            lstrcpyA(szDir, ".");
        }
    }
    JoinPath(szModule, PATH_CCH, szDir, szName);
}

int LoadIniSettings(void)
{
    char szModule[PATH_CCH];
    char szIniName[NAME_CCH];
    char szPdf[PATH_CCH];
    LPSTR pName;
    LPSTR pExt;
    WORD wLanguage;

    GetOwnPath(szModule);   // empty: no usable own path, nothing below is found

    // Directory without its trailing backslash, and the file name after it.
    pName = CutAtLast(szModule, '\\');
    lstrcpyA(LauncherSettings.szExeDir, szModule);
    lstrcpyA(LauncherSettings.szDefaultPdfName, pName ? pName : szModule);

    // The name keeps everything up to and including its last dot.
    pExt = CutAtLast(LauncherSettings.szDefaultPdfName, '.');
    if (pExt)
        lstrcatA(LauncherSettings.szDefaultPdfName, ".");
    lstrcpyA(szIniName, LauncherSettings.szDefaultPdfName);
    lstrcatA(LauncherSettings.szDefaultPdfName, "pdf");
    lstrcatA(szIniName, "ini");

    // A settings path too long for its buffer is left empty, which reads as
    // a missing settings file.
    if (szModule[0])
        JoinPath(LauncherSettings.szIniPath, PATH_CCH, LauncherSettings.szExeDir, szIniName);

    if (LauncherSettings.szIniPath[0]) {
        ReadInstallText(LauncherSettings.bWin95A ? "AppPath95A" : "AppPath",
                        LauncherSettings.szInstallerPath, PATH_CCH);
        ReadInstallText("Viewer", LauncherSettings.szViewerPath, PATH_CCH);
    }
    // A disc with its own viewer needs no installer.
    if (!LauncherSettings.szInstallerPath[0] && !LauncherSettings.szViewerPath[0]) {
        LoadVisualStyle();
        MessageBoxA(NULL, "Not found AppPath. Please check ini_file.", NULL, MB_OK);
        return 0;
    }

    // A document path too long for its buffer stays empty; the reader is
    // then never started on a shortened path.
    ReadInstallText("PDF", szPdf, PATH_CCH);
    JoinPath(LauncherSettings.szPdfPath, PATH_CCH, LauncherSettings.szExeDir,
             szPdf[0] ? szPdf : LauncherSettings.szDefaultPdfName);

    LauncherSettings.dwRequiredVersion = (DWORD)ReadInstallInt("Version", 4) << 16;

    ReadInstallText("Exe", LauncherSettings.szMenuExe, PATH_CCH);
    if (!LauncherSettings.szMenuExe[0])
        lstrcpyA(LauncherSettings.szMenuExe, "Start.exe");

    // Every dialog of a package's wizard has the one class of Windows
    // Installer's, whatever made the package.
    LauncherSettings.bInstallerPackage = IsPackageName(LauncherSettings.szInstallerPath);
    ReadInstallText("Class", LauncherSettings.szInstallerClass, TITLE_CCH);
    if (!LauncherSettings.szInstallerClass[0])
        lstrcpyA(LauncherSettings.szInstallerClass,
                 LauncherSettings.bInstallerPackage ? c_szPackageClass : "InstallShield_Win");
    // A package's wizard shows each page as a dialog of its own, with a
    // moment between two when none is on the screen; so does a package
    // behind a bootstrapper that the disc watches by that class.
    LauncherSettings.bPageByPage = LauncherSettings.bInstallerPackage
        || IsSameLetters(LauncherSettings.szInstallerClass, c_szPackageClass);

    // 0, and a value that reads as 0, asks for the user's own language;
    // every rule below then follows the language chosen.
    wLanguage = (WORD)ReadInstallInt("Language", 1);
    if (!wLanguage)
        wLanguage = GetUserLanguage();
    LauncherSettings.wLanguage = wLanguage;
    // Japanese and Chinese discs ask for a restart instead of watching.
    LauncherSettings.bWaitForInstaller = wLanguage != 12 && wLanguage != 13;

    ReadInstallText("Wnd1", LauncherSettings.szWnd1Title, TITLE_CCH);
    ReadInstallText("Wnd2", LauncherSettings.szWnd2Title, TITLE_CCH);
    LauncherSettings.bPackageByClass = LauncherSettings.bInstallerPackage
        && !(LauncherSettings.szWnd1Title[0] && LauncherSettings.szWnd2Title[0]);

    LauncherSettings.bAnyViewer = (int)ReadInstallInt("AnyViewer", 0);

    LauncherSettings.bEnumWinTrace =
        (int)GetPrivateProfileIntA("DEBUG", "ENUMWIN", 0, LauncherSettings.szIniPath);
    return 1;
}

// The primary language of each catalogue language, in catalogue order:
// English, German, French, Dutch, Italian, Spanish, Norwegian, Swedish,
// Danish, Portuguese, Finnish, Japanese, Chinese, Korean, Russian, Polish,
// Hungarian, Czech.
static const BYTE c_rgbPrimaryLanguages[18] = {
    0x09, 0x07, 0x0C, 0x13, 0x10, 0x0A, 0x14, 0x1D, 0x06,
    0x16, 0x0B, 0x11, 0x04, 0x12, 0x19, 0x15, 0x0E, 0x05,
};

typedef WORD (WINAPI *PFN_GETUSERDEFAULTUILANGUAGE)(void);

// The catalogue language (1 to 18) of the user's interface language, by
// primary language, so that every country's form of it counts (both
// written Norwegians, Brazilian Portuguese); English for any other.
WORD GetUserLanguage(void)
{
    PFN_GETUSERDEFAULTUILANGUAGE pfnUILanguage;
    WORD wLangId;
    WORD wPrimary;
    WORD i;

    // Windows 95, 98 and NT 4 have no interface language of their own; the
    // user's locale stands for it there.
    pfnUILanguage = (PFN_GETUSERDEFAULTUILANGUAGE)(void (*)(void))GetKernelProc("GetUserDefaultUILanguage");
    wLangId = pfnUILanguage ? pfnUILanguage() : GetUserDefaultLangID();
    wPrimary = wLangId & 0x3FF;

    // The catalogue's Chinese is Simplified, in the code page of China and
    // Singapore. Traditional Chinese (Taiwan 1, Hong Kong 3, Macau 5, the
    // neutral form 0x1F: the odd sublanguages) reads Big5, where those
    // texts would show as garbage: English for them.
    if (wPrimary == 0x04 && (wLangId >> 10) & 1)
        return 1;
    for (i = 0; i < 18; i++) {
        if (wPrimary == c_rgbPrimaryLanguages[i])
            return (WORD)(i + 1);
    }
    return 1;
}

int IsWin95A(void)
{
    HMODULE hKernel;
    FARPROC pfn;

    // The first Windows 95 releases lack this export, and want their own
    // reader installer.
    hKernel = LoadLibraryExA("KERNEL32.DLL", NULL, 0);
    if (!hKernel)
        return 0;
    pfn = GetProcAddress(hKernel, "GetDiskFreeSpaceExA");
    FreeLibrary(hKernel);
    return pfn ? 0 : 1;
}
