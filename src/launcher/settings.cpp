// Reads the settings file that lies beside the program and derives the
// program's directory, the settings file's path and the document's path.
#include "settings.h"
#include "textbuf.h"

LAUNCHERSETTINGS LauncherSettings;

static const char c_szInstall[] = "Install";

// Reads a text key of [Install]; an empty value and a missing key alike
// leave szDest empty.
static void ReadInstallText(LPCSTR szKey, LPSTR szDest, DWORD cchDest)
{
    GetPrivateProfileStringA(c_szInstall, szKey, "", szDest, cchDest,
                             LauncherSettings.szIniPath);
}

// Cuts szText at the last occurrence of ch and returns what followed it,
// or 0 when there is none.
static LPSTR CutAtLast(LPSTR szText, char ch)
{
    LPSTR pLast = 0;
    LPSTR p;

    for (p = szText; *p; p++) {
        if (*p == ch)
            pLast = p;
    }
    if (!pLast)
        return 0;
    *pLast = '\0';
    return pLast + 1;
}

int LoadIniSettings(void)
{
    char szModule[PATH_CCH];
    char szIniName[NAME_CCH];
    char szPdf[PATH_CCH];
    LPSTR pName;
    LPSTR pExt;
    DWORD cchModule;

    cchModule = GetModuleFileNameA(LauncherSettings.hInst, szModule, PATH_CCH);
    if (cchModule == 0 || cchModule >= PATH_CCH)
        szModule[0] = '\0';   // no usable own path: nothing below can be found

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

    if (LauncherSettings.szIniPath[0])
        ReadInstallText(LauncherSettings.bWin95A ? "AppPath95A" : "AppPath",
                        LauncherSettings.szInstallerPath, PATH_CCH);
    if (!LauncherSettings.szInstallerPath[0]) {
        MessageBoxA(NULL, "Not found AppPath. Please check ini_file.", NULL, MB_OK);
        return 0;
    }

    // A document path too long for its buffer stays empty; the reader is
    // then never started on a shortened path.
    ReadInstallText("PDF", szPdf, PATH_CCH);
    JoinPath(LauncherSettings.szPdfPath, PATH_CCH, LauncherSettings.szExeDir,
             szPdf[0] ? szPdf : LauncherSettings.szDefaultPdfName);

    LauncherSettings.dwRequiredVersion =
        (DWORD)GetPrivateProfileIntA(c_szInstall, "Version", 4, LauncherSettings.szIniPath) << 16;

    ReadInstallText("Exe", LauncherSettings.szMenuExe, PATH_CCH);
    if (!LauncherSettings.szMenuExe[0])
        lstrcpyA(LauncherSettings.szMenuExe, "Start.exe");

    ReadInstallText("Class", LauncherSettings.szInstallerClass, TITLE_CCH);
    if (!LauncherSettings.szInstallerClass[0])
        lstrcpyA(LauncherSettings.szInstallerClass, "InstallShield_Win");

    LauncherSettings.wLanguage =
        (WORD)GetPrivateProfileIntA(c_szInstall, "Language", 1, LauncherSettings.szIniPath);
    // Japanese and Chinese discs ask for a restart instead of watching.
    LauncherSettings.bWaitForInstaller = 1;
    if (LauncherSettings.wLanguage == 12 || LauncherSettings.wLanguage == 13)
        LauncherSettings.bWaitForInstaller = 0;

    ReadInstallText("Wnd1", LauncherSettings.szWnd1Title, TITLE_CCH);
    ReadInstallText("Wnd2", LauncherSettings.szWnd2Title, TITLE_CCH);

    LauncherSettings.bEnumWinTrace =
        (int)GetPrivateProfileIntA("DEBUG", "ENUMWIN", 0, LauncherSettings.szIniPath);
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
