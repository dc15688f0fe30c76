// Every text is addressed by a message number within the configured
// language: string ID (language - 1) * 100 + message, in 16 bits.
//
// Windows NT and later load, compose and show the texts through the wide
// calls, so that a language reads right whatever the system's ANSI code
// page. Windows 95, 98 and Me, whose wide calls are mostly stubs, use the
// ANSI calls. The buffers serve both: as ANSI text they hold bytes, as wide
// text characters.
#include "prompts.h"
#include "../launcher/settings.h"
#include "../launcher/libraries.h"

#define TEXT_CCH     256
#define CAPTION_CCH  80
// Room for the longest composition (about 1,030 characters) with margin.
#define COMPOSE_CCH  2048

// Looked up at run time: the Windows 95 import list lacks them.
typedef int (WINAPI *LOADSTRINGW_FN)(HINSTANCE, UINT, LPWSTR, int);
typedef int (WINAPI *MESSAGEBOXW_FN)(HWND, LPCWSTR, LPCWSTR, UINT);
typedef int (WINAPIV *WSPRINTFW_FN)(LPWSTR, LPCWSTR, ...);
typedef void (*PFN_ANY)(void);   // a plain step between function types

// Composition buffers; one thread, and no prompt calls another.
static WCHAR s_szText[COMPOSE_CCH];
static WCHAR s_szPiece[COMPOSE_CCH];
static WCHAR s_szFormatted[COMPOSE_CCH];
static WCHAR s_szCaption[CAPTION_CCH];

// MessageBoxW set (and so the other two): the wide road.
static LOADSTRINGW_FN s_pfnLoadStringW;
static MESSAGEBOXW_FN s_pfnMessageBoxW;
static WSPRINTFW_FN s_pfnWsprintfW;

static const WCHAR s_wszBlankLine[] = { '\n', '\n', 0 };

// The wide road on Windows NT and later, where USER32 has the three calls;
// the ANSI road anywhere else.
static void ChooseRoad(void)
{
    HMODULE hUser = GetModuleHandleA("USER32.DLL");

    s_pfnMessageBoxW = NULL;
    if (LauncherSettings.nPlatformFamily != 0 || hUser == NULL)
        return;
    s_pfnLoadStringW = (LOADSTRINGW_FN)(PFN_ANY)GetProcAddress(hUser, "LoadStringW");
    s_pfnWsprintfW = (WSPRINTFW_FN)(PFN_ANY)GetProcAddress(hUser, "wsprintfW");
    if (s_pfnLoadStringW && s_pfnWsprintfW)
        s_pfnMessageBoxW = (MESSAGEBOXW_FN)(PFN_ANY)GetProcAddress(hUser, "MessageBoxW");
}

// Windows XP and later draw the boxes in the system's visual style, as the
// manifest asks, only with the window classes of version 6 of the common
// controls, which that library registers as it loads; Windows XP does not
// load it by itself, and a box whose button class is missing never shows.
// Loaded by its bare name, which the manifest's activation context
// resolves to the system's own copy before any folder is searched (a full
// path names the version 5 library of the system folder). Windows 95 to
// 2000 have no activation contexts and read no manifest: there nothing is
// loaded, and a COMCTL32.DLL beside the program is never run.
// Called as each box is about to show, so that the road that shows none
// loads nothing; a second load of the library only counts a reference.
void LoadVisualStyle(void)
{
    if (GetKernelProc("ActivateActCtx"))
        LoadLibraryExA("COMCTL32.DLL", NULL, 0);
}

// The ANSI code page that each language's texts are written for.
static UINT LanguageCodePage(void)
{
    static const WORD wCodePages[] = { 932, 936, 949, 1251, 1250, 1250, 1250 };
    WORD wLang = LauncherSettings.wLanguage;

    return (wLang >= 12 && wLang <= 18) ? wCodePages[wLang - 12] : 1252;
}

static int LoadMessage(HINSTANCE hInst, int nMessage, LPWSTR szBuf, int cchBuf)
{
    UINT uId = (UINT)(((DWORD)LauncherSettings.wLanguage - 1) * 100 + (DWORD)nMessage) & 0xFFFF;
    int n;

    szBuf[0] = 0;   // a missing entry reads as the empty text, on both roads
    if (!s_pfnMessageBoxW)
        return LoadStringA(hInst, uId, (LPSTR)szBuf, cchBuf);
    n = s_pfnLoadStringW(hInst, uId, szBuf, cchBuf);
    // Cut, by whole characters, where the ANSI road cuts on a system of
    // the language's own code page: cchBuf - 1 bytes of that text.
    while (n > 0 && WideCharToMultiByte(LanguageCodePage(), 0, szBuf, n, NULL, 0, NULL, NULL) >= cchBuf)
        n--;
    szBuf[n] = 0;
    return n;
}

// Appends szMore to szDest. A constant has a form for each road: the ANSI
// road takes szMoreAnsi where one is given.
static void AppendText(LPWSTR szDest, LPCWSTR szMore, LPCSTR szMoreAnsi)
{
    if (!s_pfnMessageBoxW) {
        lstrcatA((LPSTR)szDest, szMoreAnsi ? szMoreAnsi : (LPCSTR)szMore);
        return;
    }
    while (*szDest)
        szDest++;
    while ((*szDest++ = *szMore++) != 0)
        ;
}

// szFormat with szArg in the place of each "%s". szArg is ANSI text (the
// menu program's name from the settings file, or the version's digits):
// the wide road converts it from the ANSI code page, as the platform's
// profile calls read the file.
static void FormatText(LPWSTR szOut, LPCWSTR szFormat, LPCSTR szArg)
{
    WCHAR szWideArg[PATH_CCH];

    if (!s_pfnMessageBoxW) {
        wsprintfA((LPSTR)szOut, (LPCSTR)szFormat, szArg, szArg);
        return;
    }
    szWideArg[0] = 0;
    MultiByteToWideChar(CP_ACP, 0, szArg, -1, szWideArg, PATH_CCH);
    s_pfnWsprintfW(szOut, szFormat, (LPCWSTR)szWideArg, (LPCWSTR)szWideArg);
}

static int ShowBox(LPCWSTR szText, UINT uType)
{
    LoadVisualStyle();
    if (s_pfnMessageBoxW)
        return s_pfnMessageBoxW(NULL, szText, s_szCaption, uType);
    return MessageBoxA(NULL, (LPCSTR)szText, (LPCSTR)s_szCaption, uType);
}

// Japanese and Chinese discs install without being watched, and tell of
// the restart in a box of its own.
static int IsEastAsian(void)
{
    return LauncherSettings.wLanguage == 12 || LauncherSettings.wLanguage == 13;
}

// Message 11 with the CD menu program's name in its place; with bMore,
// message 12 continues it where the language has one.
static void FormatRestartText(HINSTANCE hInst, BOOL bMore)
{
    WCHAR szMore[TEXT_CCH];

    LoadMessage(hInst, MSG_RESTART, s_szPiece, TEXT_CCH);
    if (bMore && LoadMessage(hInst, MSG_RESTART_MORE, szMore, TEXT_CCH) > 0)
        AppendText(s_szPiece, szMore, NULL);
    FormatText(s_szFormatted, s_szPiece, LauncherSettings.szMenuExe);
}

int AskInstallAcrobat(HINSTANCE hInst, int messageNo, int captionNo)
{
    WORD wLang = LauncherSettings.wLanguage;
    char szVersion[16];
    int nButton;

    ChooseRoad();
    LoadMessage(hInst, captionNo, s_szCaption, CAPTION_CCH);

    if (!IsEastAsian() && !LauncherSettings.bWin95A && messageNo == MSG_NO_READER) {
        // One warning that also tells of the restart to come.
        LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
        AppendText(s_szText, s_wszBlankLine, "\n\n");
        FormatRestartText(hInst, wLang >= 15 && wLang <= 18);
        AppendText(s_szText, s_szFormatted, NULL);
        return ShowBox(s_szText, MB_OKCANCEL | MB_ICONEXCLAMATION);
    }

    if (messageNo == MSG_OLD_READER) {
        // The required major version, named in both places of the text.
        wsprintfA(szVersion, "%ld", (DWORD)HIWORD(LauncherSettings.dwRequiredVersion));
        LoadMessage(hInst, messageNo, s_szPiece, TEXT_CCH);
        FormatText(s_szText, s_szPiece, szVersion);
    } else {
        LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
    }
    nButton = ShowBox(s_szText, MB_OKCANCEL | MB_ICONQUESTION);

    if (nButton == IDOK && IsEastAsian() && !LauncherSettings.bWin95A) {
        FormatRestartText(hInst, FALSE);
        ShowBox(s_szFormatted, MB_OK | MB_ICONEXCLAMATION);
    }
    return nButton;
}

void ShowPlatformNotice(HINSTANCE hInst, int messageNo, int captionNo)
{
    ChooseRoad();
    LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
    LoadMessage(hInst, captionNo, s_szCaption, CAPTION_CCH);
    ShowBox(s_szText, MB_OK | MB_ICONQUESTION);
}

// Its caption as the ANSI calls spell it: FindWindowA compares the
// window's text in the ANSI code page.
void BringPromptToFront(HINSTANCE hInst, int captionNo)
{
    HWND hBox;

    s_pfnMessageBoxW = NULL;
    LoadMessage(hInst, captionNo, s_szCaption, CAPTION_CCH);
    // The boxes' class "#32770", by its atom.
    hBox = FindWindowA((LPCSTR)(ULONG_PTR)32770, (LPCSTR)s_szCaption);
    if (hBox)
        SetForegroundWindow(hBox);
}
