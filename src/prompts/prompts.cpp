// Every text is addressed by a message number within the configured
// language: string ID (language - 1) * 100 + message, in 16 bits.
#include "prompts.h"
#include "../launcher/settings.h"

#define TEXT_CCH     256
#define CAPTION_CCH  80
// Room for the longest composition (about 1,030 characters) with margin.
#define COMPOSE_CCH  2048

// Composition buffers; one thread, and no prompt calls another.
static char s_szText[COMPOSE_CCH];
static char s_szPiece[COMPOSE_CCH];
static char s_szFormatted[COMPOSE_CCH];
static char s_szCaption[CAPTION_CCH];

static int LoadMessage(HINSTANCE hInst, int nMessage, LPSTR szBuf, int cchBuf)
{
    UINT uId = (UINT)(((DWORD)LauncherSettings.wLanguage - 1) * 100 + (DWORD)nMessage) & 0xFFFF;

    szBuf[0] = '\0';   // a missing entry reads as the empty text
    return LoadStringA(hInst, uId, szBuf, cchBuf);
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
    char szMore[TEXT_CCH];

    LoadMessage(hInst, MSG_RESTART, s_szPiece, TEXT_CCH);
    if (bMore && LoadMessage(hInst, MSG_RESTART_MORE, szMore, TEXT_CCH) > 0)
        lstrcatA(s_szPiece, szMore);
    wsprintfA(s_szFormatted, s_szPiece, LauncherSettings.szMenuExe);
}

int AskInstallAcrobat(HINSTANCE hInst, int messageNo, int captionNo)
{
    WORD wLang = LauncherSettings.wLanguage;
    char szVersion[16];
    int nButton;

    LoadMessage(hInst, captionNo, s_szCaption, CAPTION_CCH);

    if (!IsEastAsian() && !LauncherSettings.bWin95A && messageNo == MSG_NO_READER) {
        // One warning that also tells of the restart to come.
        LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
        lstrcatA(s_szText, "\n\n");
        FormatRestartText(hInst, wLang >= 15 && wLang <= 18);
        lstrcatA(s_szText, s_szFormatted);
        return MessageBoxA(NULL, s_szText, s_szCaption, MB_OKCANCEL | MB_ICONEXCLAMATION);
    }

    if (messageNo == MSG_OLD_READER) {
        // The required major version, named in both places of the text.
        wsprintfA(szVersion, "%ld", (DWORD)HIWORD(LauncherSettings.dwRequiredVersion));
        LoadMessage(hInst, messageNo, s_szPiece, TEXT_CCH);
        wsprintfA(s_szText, s_szPiece, (LPCSTR)szVersion, (LPCSTR)szVersion);
    } else {
        LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
    }
    nButton = MessageBoxA(NULL, s_szText, s_szCaption, MB_OKCANCEL | MB_ICONQUESTION);

    if (nButton == IDOK && IsEastAsian() && !LauncherSettings.bWin95A) {
        FormatRestartText(hInst, FALSE);
        MessageBoxA(NULL, s_szFormatted, s_szCaption, MB_OK | MB_ICONEXCLAMATION);
    }
    return nButton;
}

void ShowPlatformNotice(HINSTANCE hInst, int messageNo, int captionNo)
{
    LoadMessage(hInst, messageNo, s_szText, TEXT_CCH);
    LoadMessage(hInst, captionNo, s_szCaption, CAPTION_CCH);
    MessageBoxA(NULL, s_szText, s_szCaption, MB_OK | MB_ICONQUESTION);
}
