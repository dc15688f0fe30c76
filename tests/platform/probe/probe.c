/* Asks the real Win32 calls what the host stand-in answers from the tables
 * of cases.h, and reports every answer that differs from the table.
 *
 *   probe.exe FOLDER
 *
 * FOLDER is an existing, empty folder given as a short Windows path (e.g.
 * C:\PROBE): the settings file and the files of the cases are made there.
 * The string-table cases of the system's ANSI code page are run; those of
 * other code pages are skipped. One line per case, "ok" or "FAIL"; exit
 * code 0 when every case agrees, 1 when one does not, 2 on a wrong call.
 */
#include <windows.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <string.h>

#include "cases.h"

/* Works on true arrays only: for a pointer, sizeof would give the pointer's own size and the loops
   would run the wrong number of times. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

/* Raised by Expect and Check for each disagreement; main prints it last and turns it into the exit
   code. A case that cannot be set up counts too, through Check(0, ...). */
static int g_nFailed;

/* A case whose answer is a number. */
static void Expect(const char *szArea, const char *szCase, unsigned long uGot, unsigned long uExpected)
{
    /* Callers cast signed answers to unsigned long, so a -1 from a call still matches a -1 in the
       table: with the 32-bit long of Windows both become 4294967295. */
    int bOk = uGot == uExpected;
    printf("%s %s [%s]: %lu", bOk ? "ok  " : "FAIL", szArea, szCase, uGot);
    if (!bOk) {
        printf(", table says %lu", uExpected);
        g_nFailed++;
    }
    printf("\n");
}

/* A case whose answer is a text. */
static void Check(int bOk, const char *szArea, const char *szCase, const char *szGot)
{
    /* The text is printed whatever the outcome, so the word at the start of the line, not the
       text, says whether the case agrees. */
    printf("%s %s [%s]: %s\n", bOk ? "ok  " : "FAIL", szArea, szCase, szGot);
    if (!bOk)
        g_nFailed++;
}

/* Returns 1 only when every byte was written. CREATE_ALWAYS replaces a file left by an earlier
   run, and the handle is closed before the return, so the calls under test can open the file at
   once. */
static int WriteWholeFile(const char *szPath, const char *pData, DWORD cb)
{
    DWORD cbWritten = 0;
    HANDLE h = CreateFileA(szPath, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    WriteFile(h, pData, cb, &cbWritten, NULL);
    CloseHandle(h);
    return cbWritten == cb;
}

static void ProfileInts(const char *szFolder)
{
    /* The lines of all cases together, with the section name, have to fit in here: strcat does not
       check the size. Raise it when the table grows a lot. */
    static char text[8192];
    char szIni[MAX_PATH], szKey[16];
    size_t i;

    snprintf(szIni, sizeof szIni, "%s\\probe.ini", szFolder);
    strcpy(text, "[Install]\r\n");
    /* Each case gets its own key, named after its index. A null szRest writes no line but still
       uses up its number: with case 1 null the file holds K0, K2, K3 and so on, and the reading
       loop below forms the same names. */
    for (i = 0; i < COUNT(kProfileIntCases); i++) {
        if (!kProfileIntCases[i].szRest)
            continue;
        snprintf(szKey, sizeof szKey, "K%u", (unsigned)i);
        strcat(text, szKey);
        /* The rest follows the key name with nothing between, so a case has to bring its own
           equals sign and any blanks around it. */
        strcat(text, kProfileIntCases[i].szRest);
        strcat(text, "\r\n");
    }
    if (!WriteWholeFile(szIni, text, (DWORD)strlen(text))) {
        Check(0, "WriteFile", szIni, "cannot be written");
        return;
    }
    for (i = 0; i < COUNT(kProfileIntCases); i++) {
        UINT u;
        snprintf(szKey, sizeof szKey, "K%u", (unsigned)i);
        /* 77 is the default, which comes back for a key that is not in the section; the "(no key)"
           cases rely on it. The file is named with its folder because a bare name would be looked
           for in the Windows directory. */
        u = GetPrivateProfileIntA("Install", szKey, 77, szIni);
        Expect("GetPrivateProfileIntA", kProfileIntCases[i].szRest ? kProfileIntCases[i].szRest : "(no key)",
               u, kProfileIntCases[i].uResult);
    }
}

static void OpenFiles(const char *szFolder)
{
    size_t i;
    for (i = 0; i < COUNT(kOpenFileCases); i++) {
        char szPath[400], szCase[32];
        /* n is the length of the whole path. It has to be at least nFolder + 5, as the subtraction
           below is unsigned and would wrap, and less than 400 to leave room for the NUL. */
        size_t nFolder = strlen(szFolder), n = kOpenFileCases[i].nLength;
        OFSTRUCT of;
        HFILE h;
        /* FOLDER\fff...f.txt of exactly n characters */
        memcpy(szPath, szFolder, nFolder);
        szPath[nFolder] = '\\';
        /* The 5 is the backslash and the four characters of ".txt". With C:\PROBE (8 characters)
           and n = 100 this writes 87 letters: 8 + 1 + 87 + 4 = 100. */
        memset(szPath + nFolder + 1, 'f', n - nFolder - 5);
        strcpy(szPath + n - 4, ".txt");
        snprintf(szCase, sizeof szCase, "path of %u", (unsigned)n);
        /* The file really exists before it is looked for, so a "not found" below comes from the
           length of the path and not from a missing file. */
        if (!WriteWholeFile(szPath, "x", 1)) {
            Check(0, "WriteFile", szPath, "cannot be written");
            continue;
        }
        /* OF_EXIST opens the file and closes it again, so h is just an answer to compare and needs
           no closing. */
        h = OpenFile(szPath, &of, OF_EXIST);
        Expect("OpenFile found", szCase, h != HFILE_ERROR, (unsigned long)kOpenFileCases[i].bFound);
    }
}

/* True when every component after the drive is a name of at most 8
 * characters with at most 3 after a dot. */
static int IsShortForm(const char *szPath)
{
    /* p stands on the backslash before a component, and pEnd on the one after it, or is null at
       the last component. A path without a backslash has nothing to test and counts as short. */
    const char *p = strchr(szPath, '\\');
    while (p && *p) {
        const char *pEnd = strchr(p + 1, '\\');
        const char *pDot;
        size_t n = pEnd ? (size_t)(pEnd - p - 1) : strlen(p + 1);
        char comp[MAX_PATH];
        memcpy(comp, p + 1, n);
        comp[n] = '\0';
        pDot = strchr(comp, '.');
        /* With a dot the parts on both sides are measured, without one the whole name.
           "ACROBA~1.EXE" passes with 8 and 3; "Acrobat Reader 5.0" already fails for its blanks. */
        if (strchr(comp, ' ') || (pDot ? (size_t)(pDot - comp) > 8 || strlen(pDot + 1) > 3 : n > 8))
            return 0;
        p = pEnd;
    }
    return 1;
}

static void ShortPaths(const char *szFolder)
{
    char szPath[MAX_PATH], szShort[MAX_PATH], szLower[MAX_PATH], szDir[MAX_PATH], szExpected[MAX_PATH];
    DWORD n;
    OFSTRUCT of;
    size_t i;

    snprintf(szPath, sizeof szPath, "%s\\Missing File.exe", szFolder);
    /* 0 is how GetShortPathNameA reports failure. None of these three paths leads to an existing
       file, so the table value is 0 each time. */
    Expect("GetShortPathNameA", "missing file", GetShortPathNameA(szPath, szShort, MAX_PATH), 0);
    snprintf(szPath, sizeof szPath, "%s\\NODIR\\AcroRd32.exe", szFolder);
    Expect("GetShortPathNameA", "missing folder", GetShortPathNameA(szPath, szShort, MAX_PATH), 0);
    Expect("GetShortPathNameA", "empty path", GetShortPathNameA("", szShort, MAX_PATH), 0);

    /* A name that is already short keeps the spelling it has on disk; the
     * drive keeps the one it was given. */
    snprintf(szPath, sizeof szPath, "%s\\AcroRd32.exe", szFolder);
    WriteWholeFile(szPath, "x", 1);
    /* Adding 32 turns an ASCII capital into its small letter ('A' is 65, 'a' is 97). The loop
       stops at the NUL without copying it, hence the line after it. */
    for (i = 0; szPath[i]; i++)
        szLower[i] = (char)(szPath[i] >= 'A' && szPath[i] <= 'Z' ? szPath[i] + 32 : szPath[i]);
    szLower[i] = '\0';
    /* Only the drive letter comes from the lower-case path; the rest is spelled as in szPath. For
       C:\PROBE the expected answer is c:\PROBE\AcroRd32.exe. The comparison minds case, so FOLDER
       has to be given on the command line as it is spelled on disk. */
    snprintf(szExpected, sizeof szExpected, "%c%s", szLower[0], szPath + 1);
    n = GetShortPathNameA(szLower, szShort, MAX_PATH);
    Check(n && strcmp(szShort, szExpected) == 0, "GetShortPathNameA", szLower, n ? szShort : "(fails)");
    /* Too small a buffer: the size needed, NUL included. */
    Expect("GetShortPathNameA", "buffer of 5", GetShortPathNameA(szPath, szShort, 5),
           (unsigned long)strlen(szPath) + 1);

    /* Long names have a short form made of 8.3 names that opens the same
     * file. (Which short names: see fake_win32.h.) */
    snprintf(szDir, sizeof szDir, "%s\\Acrobat Reader 5.0", szFolder);
    /* The result is not looked at: the folder may be there from an earlier run, and a real failure
       shows up in the check below. */
    CreateDirectoryA(szDir, NULL);
    snprintf(szPath, sizeof szPath, "%s\\Acrobat Reader.exe", szDir);
    WriteWholeFile(szPath, "x", 1);
    n = GetShortPathNameA(szPath, szShort, MAX_PATH);
    /* The order matters. A result of MAX_PATH or more is the size needed, with no path in szShort,
       so n is tested before IsShortForm reads the buffer. OpenFile then shows that the short name
       leads to an existing file. */
    Check(n > 0 && n < MAX_PATH && IsShortForm(szShort) && OpenFile(szShort, &of, OF_EXIST) != HFILE_ERROR,
          "GetShortPathNameA", szPath, n ? szShort : "(fails)");
}

/* The entry as UTF-8 is the text cases.h gives for it. */
static int EntryIsText(UINT uId, const char *szUtf8)
{
    WCHAR wsz[32];
    char sz[64];
    /* LoadStringW cuts a longer entry to 31 characters and ends it with a NUL, which lets the
       conversion take -1 as its length. A cut entry, or one that does not fit sz, ends as "not the
       text". */
    int n = LoadStringW(GetModuleHandleA(NULL), uId, wsz, 32);
    if (n <= 0 || !WideCharToMultiByte(CP_UTF8, 0, wsz, -1, sz, sizeof sz, NULL, NULL))
        return 0;
    return strcmp(sz, szUtf8) == 0;
}

static void LoadStrings(void)
{
    UINT uAcp = GetACP();
    size_t i;
    printf("ANSI code page %u\n", uAcp);
    /* The entries are first read through the wide call, which involves no ANSI code page. If the
       resource was built with the wrong text, that is reported here once instead of as puzzling
       disagreements of LoadStringA. */
    if (!EntryIsText(PROBE_ID_932, PROBE_TEXT_932) || !EntryIsText(PROBE_ID_936, PROBE_TEXT_936)
        || !EntryIsText(PROBE_ID_949, PROBE_TEXT_949)) {
        Check(0, "LoadStringW", "probe.rc", "does not hold the texts of cases.h");
        return;
    }
    for (i = 0; i < COUNT(kLoadStringCases); i++) {
        const struct LoadStringCase *c = &kLoadStringCases[i];
        char buf[128], szCase[48];
        int n;
        /* LoadStringA converts to the system's ANSI code page and has no parameter to choose
           another, so the other cases cannot be asked here. */
        if (c->nCodePage != uAcp)
            continue;
        /* The filler is not zero, so a NUL found at buf[n] was put there by the call and is not a
           leftover of the stack. */
        memset(buf, 0x55, sizeof buf);
        n = LoadStringA(GetModuleHandleA(NULL), c->nId, buf, c->nCapacity);
        snprintf(szCase, sizeof szCase, "ID %u, capacity %d", c->nId, c->nCapacity);
        /* 999 stands for an answer that is negative or lacks its NUL. It cannot be mistaken for a
           real count, since buf holds 128 bytes. */
        Expect("LoadStringA", szCase, n >= 0 && buf[n] == '\0' ? (unsigned long)n : 999,
               (unsigned long)c->nCount);
    }
}

/* The wide calls: LoadStringW, the conversions and wsprintfW (cases.h). */
static void WideCalls(void)
{
    static WCHAR wszArg[2048], wszOut[2048], wszFormat[64];
    WCHAR wsz[300];
    char sz[1200], szCase[96];
    size_t i;
    int k, n;

    for (i = 0; i < COUNT(kLoadStringWCases); i++) {
        const struct LoadStringWCase *c = &kLoadStringWCases[i];
        for (k = 0; k < 300; k++)
            wsz[k] = 0x5555;
        n = LoadStringW(GetModuleHandleA(NULL), c->nId, wsz, c->nCapacity);
        snprintf(szCase, sizeof szCase, "ID %u, capacity %d", c->nId, c->nCapacity);
        Expect("LoadStringW", szCase, (unsigned long)n, (unsigned long)c->nCount);
        /* Expect gets 1 or 0 here. The range test comes first, so that a negative or too large
           count is not used as an index into wsz. */
        Expect("LoadStringW NUL after the count", szCase, n >= 0 && n < 300 && wsz[n] == 0,
               (unsigned long)c->bTerminated);
    }
    for (i = 0; i < COUNT(kWideBytesCases); i++) {
        const struct WideBytesCase *c = &kWideBytesCases[i];
        /* With -1 as the length the NUL is converted and counted too; the - 1 takes it off again.
           A text of one two-byte UTF-8 character gives 2, so nWide is 1. */
        int nWide = MultiByteToWideChar(CP_UTF8, 0, c->szUtf8, -1, wsz, 300) - 1;
        /* A null buffer of size 0 asks for the number of bytes needed and writes nothing. The NUL
           is not among them, as nWide leaves it out. */
        n = WideCharToMultiByte(c->nCodePage, 0, wsz, nWide, NULL, 0, NULL, NULL);
        snprintf(szCase, sizeof szCase, "code page %u, case %u", c->nCodePage, (unsigned)i);
        Expect("WideCharToMultiByte", szCase, (unsigned long)n, (unsigned long)c->nBytes);
    }
    for (i = 0; i < COUNT(kMultiToWideCases); i++) {
        const struct MultiToWideCase *c = &kMultiToWideCases[i];
        for (k = 0; k < 300; k++)
            wsz[k] = 0x5555;
        n = MultiByteToWideChar(c->nCodePage, 0, c->szBytes, -1, wsz, c->nCapacity);
        snprintf(szCase, sizeof szCase, "code page %u, case %u, capacity %d", c->nCodePage, (unsigned)i,
                 c->nCapacity);
        Expect("MultiByteToWideChar", szCase, (unsigned long)n, (unsigned long)c->nCount);
        if (n > 0) {
            /* The wide result goes back to UTF-8 because the table holds its expected text as
               bytes. The source was converted with its NUL, so the result can be read up to its
               own. */
            WideCharToMultiByte(CP_UTF8, 0, wsz, -1, sz, sizeof sz, NULL, NULL);
            Check(strcmp(sz, c->szUtf8) == 0, "MultiByteToWideChar text", szCase, sz);
        }
    }
    for (i = 0; i < COUNT(kWsprintfWCases); i++) {
        const struct WsprintfWCase *c = &kWsprintfWCases[i];
        for (k = 0; k < c->nArgLength; k++)
            wszArg[k] = 'x';
        wszArg[c->nArgLength] = 0;
        MultiByteToWideChar(CP_ACP, 0, c->szFormat, -1, wszFormat, 64);
        /* The argument is passed twice, so a format may hold up to two %s. nArgLength has to stay
           below 2048, the size of wszArg, to leave room for the NUL. */
        n = wsprintfW(wszOut, wszFormat, wszArg, wszArg);
        snprintf(szCase, sizeof szCase, "\"%s\", argument of %d", c->szFormat, c->nArgLength);
        Expect("wsprintfW", szCase, (unsigned long)n, (unsigned long)c->nCount);
        /* The length of the text is checked apart from the returned count, as the table gives a
           value of its own for each. */
        Expect("wsprintfW length", szCase, (unsigned long)lstrlenW(wszOut), (unsigned long)c->nLength);
    }
}

/* CharNextA through each case of the system's own code page (cases.h). */
static void CharSteps(void)
{
    unsigned uAcp = GetACP();
    size_t i;

    for (i = 0; i < COUNT(kCharNextCases); i++) {
        const struct CharNextCase *c = &kCharNextCases[i];
        char szSteps[64] = "", szCase[32];
        const char *p = c->szBytes, *pNext;
        size_t n = 0;
        int k;
        if (c->nCodePage != uAcp)
            continue;
        /* At the end of the text CharNextA returns the pointer it was given, which ends the loop.
           The limit of 20 stops it otherwise; even 20 steps of two bytes make only 55 characters
           ("2,4,...,40") for szSteps. */
        for (k = 0; k < 20; k++) {
            pNext = CharNextA(p);
            if (pNext == p)
                break;
            /* Collects the offset reached after each step, with a comma before all but the first.
               One single-byte, one double-byte and one single-byte character give "1,3,4". */
            n += (size_t)snprintf(szSteps + n, sizeof szSteps - n, "%s%d", n ? "," : "", (int)(pNext - c->szBytes));
            p = pNext;
        }
        snprintf(szCase, sizeof szCase, "code page %u, case %u", c->nCodePage, (unsigned)i);
        Check(strcmp(szSteps, c->szSteps) == 0, "CharNextA", szCase, szSteps);
    }
}

static void ProgramStarts(const char *szFolder)
{
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    char szCmd[600];
    size_t i;

    for (i = 0; i < COUNT(kWinExecCases); i++) {
        /* The table's command is itself the format: it may name FOLDER up to twice with %s, and
           any other percent sign in it has to be doubled. The report shows the unexpanded command,
           so it reads the same for every FOLDER. */
        snprintf(szCmd, sizeof szCmd, kWinExecCases[i].szCommand, szFolder, szFolder);
        Expect("WinExec", kWinExecCases[i].szCommand, WinExec(szCmd, SW_SHOW), kWinExecCases[i].uCode);
    }
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    for (i = 0; i < COUNT(kCreateProcessCases); i++) {
        BOOL bStarted;
        snprintf(szCmd, sizeof szCmd, kCreateProcessCases[i].szCommand, szFolder, szFolder);
        bStarted = CreateProcessA(NULL, szCmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi);
        /* 0 stands for a successful start; otherwise the last error is the answer. It is read only
           after a failure, since a successful call need not reset it. */
        Expect("CreateProcessA", kCreateProcessCases[i].szCommand, bStarted ? 0 : GetLastError(),
               kCreateProcessCases[i].uCode);
    }

    /* This very program, told to wait for a line on its input: it runs
     * until the pipe closes. */
    {
        HANDLE hRead, hWrite;
        /* bInheritHandle is TRUE, so both ends of the pipe can be inherited. The child needs that
           for the end it reads from. */
        SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
        char szSelf[MAX_PATH];
        GetModuleFileNameA(NULL, szSelf, sizeof szSelf);
        snprintf(szCmd, sizeof szCmd, "\"%s\" --wait-for-input", szSelf);
        if (!CreatePipe(&hRead, &hWrite, &sa, 0)) {
            Check(0, "CreateProcessA", "a pipe for the started process", "none");
            return;
        }
        /* The child must not inherit the writing end. With a copy of its own, the pipe would stay
           open after the CloseHandle(hWrite) below, and the child's read would not return. */
        SetHandleInformation(hWrite, HANDLE_FLAG_INHERIT, 0);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = hRead;
        si.hStdOutput = si.hStdError = GetStdHandle(STD_OUTPUT_HANDLE);
        if (!CreateProcessA(NULL, szCmd, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
            Check(0, "CreateProcessA", "this program again", "not started");
            return;
        }
        CloseHandle(hRead);
        Expect("WaitForSingleObject", "running, no wait", WaitForSingleObject(pi.hProcess, 0), PROBE_WAIT_RUNNING);
        /* Closes the last writing end: the child's ReadFile returns and the child exits. The wait
           after it gives the child up to 20 seconds; whether it has ended is told by the check
           that follows. */
        CloseHandle(hWrite);
        WaitForSingleObject(pi.hProcess, 20000);
        Expect("WaitForSingleObject", "ended, no wait", WaitForSingleObject(pi.hProcess, 0), PROBE_WAIT_ENDED);
        Expect("CloseHandle", "the process", CloseHandle(pi.hProcess), 1);
        /* Uses the closed handle on purpose. Nothing may open a handle between the close and this
           wait, because the system could give out the same value again. */
        Expect("WaitForSingleObject", "closed handle", WaitForSingleObject(pi.hProcess, 0), PROBE_WAIT_CLOSED);
        Expect("WaitForSingleObject", "closed handle, last error", GetLastError(), PROBE_WAIT_CLOSED_ERROR);
        CloseHandle(pi.hThread);
    }
}

typedef HANDLE (WINAPI *PFN_SNAPSHOT)(DWORD, DWORD);
typedef BOOL (WINAPI *PFN_PROCESS32)(HANDLE, PROCESSENTRY32 *);

/* Whether the process list names dwId with dwParent as its parent. */
static int ListNames(PFN_SNAPSHOT pfnSnapshot, PFN_PROCESS32 pfnFirst, PFN_PROCESS32 pfnNext, DWORD dwId,
                     DWORD dwParent)
{
    PROCESSENTRY32 pe;
    HANDLE hList = pfnSnapshot(TH32CS_SNAPPROCESS, 0);
    BOOL bMore;
    int bFound = 0;

    if (hList == INVALID_HANDLE_VALUE)
        return 0;
    /* Process32First refuses an entry whose dwSize is not set, which FamilyCalls checks with a
       size of 0. */
    pe.dwSize = sizeof pe;
    for (bMore = pfnFirst(hList, &pe); bMore; bMore = pfnNext(hList, &pe))
        bFound |= pe.th32ProcessID == dwId && pe.th32ParentProcessID == dwParent;
    CloseHandle(hList);
    return bFound;
}

/* Asks about mutexes, process ids, the process list, waits and posted messages. The order counts:
   the list and the "running" answers need the child alive, so they come before hWrite is closed,
   and the "ended" ones after. */
static void FamilyCalls(void)
{
    STARTUPINFOA si;
    PROCESS_INFORMATION pi;
    HANDLE hMutex, hAgain, hOpened, rgh[64];
    HANDLE hRead, hWrite;
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    /* The command adds two quotes, a blank and the 16 characters of the option to the path: 259 +
       19 and the NUL make 279, which fits in MAX_PATH + 32. */
    char szSelf[MAX_PATH], szCmd[MAX_PATH + 32];
    HMODULE hKernel = GetModuleHandleA("KERNEL32.DLL");
    /* The step through void (*)(void) keeps GCC from warning about a cast between unlike function
       types. Each pointer may be null and is tested before use. */
    PFN_SNAPSHOT pfnSnapshot = (PFN_SNAPSHOT)(void (*)(void))GetProcAddress(hKernel, "CreateToolhelp32Snapshot");
    PFN_PROCESS32 pfnFirst = (PFN_PROCESS32)(void (*)(void))GetProcAddress(hKernel, "Process32First");
    PFN_PROCESS32 pfnNext = (PFN_PROCESS32)(void (*)(void))GetProcAddress(hKernel, "Process32Next");
    PROCESSENTRY32 pe;
    HANDLE hList;
    DWORD dwId;
    int i;

    /* A last error set beforehand shows whether CreateMutexA sets it itself when it succeeds. */
    SetLastError(1234);
    hMutex = CreateMutexA(NULL, FALSE, PROBE_MUTEX_NAME);
    Expect("CreateMutexA", "a new name", hMutex ? GetLastError() : 0xFFFFFFFFu, PROBE_MUTEX_NEW_ERROR);
    /* hMutex is still open here. Were it closed, the name would be gone and this call would make a
       new mutex. */
    hAgain = CreateMutexA(NULL, FALSE, PROBE_MUTEX_NAME);
    Expect("CreateMutexA", "the same name again", hAgain ? GetLastError() : 0xFFFFFFFFu, PROBE_MUTEX_AGAIN_ERROR);
    Check(CreateMutexA(NULL, FALSE, "Qorpdf\\Probe") == NULL, "CreateMutexA", "a name with a backslash", "a handle");
    Expect("CreateMutexA", "a name with a backslash, last error", GetLastError(), PROBE_MUTEX_BACKSLASH_ERROR);
    CloseHandle(hAgain);
    CloseHandle(hMutex);

    SetLastError(0);
    Check(OpenProcess(SYNCHRONIZE, FALSE, 0) == NULL, "OpenProcess", "id 0", "a handle");
    Expect("OpenProcess", "id 0, last error", GetLastError(), PROBE_OPEN_ID0_ERROR);

    /* This very program again, waiting for a line on its input. */
    GetModuleFileNameA(NULL, szSelf, sizeof szSelf);
    snprintf(szCmd, sizeof szCmd, "\"%s\" --wait-for-input", szSelf);
    if (!CreatePipe(&hRead, &hWrite, &sa, 0)) {
        Check(0, "OpenProcess", "a pipe for the started process", "none");
        return;
    }
    SetHandleInformation(hWrite, HANDLE_FLAG_INHERIT, 0);
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = hRead;
    si.hStdOutput = si.hStdError = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!CreateProcessA(NULL, szCmd, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
        Check(0, "OpenProcess", "this program again", "not started");
        return;
    }
    CloseHandle(hRead);
    CloseHandle(pi.hThread);
    dwId = pi.dwProcessId;
    Check(pfnSnapshot && pfnFirst && pfnNext, "CreateToolhelp32Snapshot", "found in the kernel", "missing");
    if (pfnSnapshot && pfnFirst && pfnNext) {
        hList = pfnSnapshot(TH32CS_SNAPPROCESS, 0);
        pe.dwSize = 0;
        SetLastError(0);
        Check(!pfnFirst(hList, &pe), "Process32First", "dwSize 0", "an entry");
        Expect("Process32First", "dwSize 0, last error", GetLastError(), PROBE_LIST_SMALL_ERROR);
        CloseHandle(hList);
        Check(ListNames(pfnSnapshot, pfnFirst, pfnNext, dwId, GetCurrentProcessId()), "Process32Next",
              "the child with this program as its parent", "not listed");
    }
    /* SYNCHRONIZE is the right that waiting on the process needs, and no more than that is asked
       for. */
    hOpened = OpenProcess(SYNCHRONIZE, FALSE, dwId);
    Check(hOpened != NULL, "OpenProcess", "a running child", "none");
    /* The wake mask 0 leaves out all window messages, so just the process can end the wait. */
    Expect("MsgWaitForMultipleObjects", "running, no wait", MsgWaitForMultipleObjects(1, &hOpened, FALSE, 0, 0),
           PROBE_MSGWAIT_RUNNING);
    /* 64 is MAXIMUM_WAIT_OBJECTS, but MsgWaitForMultipleObjects takes one handle fewer, as the
       message queue needs a place too. The same handle fills all places, since only the number is
       being tested. */
    for (i = 0; i < 64; i++)
        rgh[i] = hOpened;
    SetLastError(0);
    Expect("MsgWaitForMultipleObjects", "64 handles", MsgWaitForMultipleObjects(64, rgh, FALSE, 0, 0), WAIT_FAILED);
    Expect("MsgWaitForMultipleObjects", "64 handles, last error", GetLastError(), PROBE_MSGWAIT_TOO_MANY_ERROR);
    CloseHandle(hWrite);
    WaitForSingleObject(pi.hProcess, 20000);
    Expect("MsgWaitForMultipleObjects", "ended, no wait", MsgWaitForMultipleObjects(1, &hOpened, FALSE, 0, 0),
           PROBE_MSGWAIT_ENDED);
    CloseHandle(hOpened);
    /* The process has ended, but pi.hProcess still holds its object, and so its id stays valid.
       Closing pi.hProcess before this call would spoil the case. */
    hOpened = OpenProcess(SYNCHRONIZE, FALSE, dwId);
    Check(hOpened != NULL, "OpenProcess", "an ended child whose handle is held", "none");
    if (hOpened)
        CloseHandle(hOpened);
    CloseHandle(pi.hProcess);

    SetLastError(0);
    Check(!PostMessageA((HWND)(ULONG_PTR)0x7FFF0, WM_APP, 0, 0), "PostMessageA", "no such window", "posted");
    Expect("PostMessageA", "no such window, last error", GetLastError(), PROBE_POST_NO_WINDOW_ERROR);
}

int main(int argc, char **argv)
{
    /* This is the child that ProgramStarts and FamilyCalls start. The test has to come before the
       others, as argc is 2 here too and the option would be taken for FOLDER. */
    if (argc == 2 && strcmp(argv[1], "--wait-for-input") == 0) {
        char szLine[8];
        DWORD cb;
        /* Blocks until something is written or the parent closes its end; either way the program
           just ends. It prints nothing, because its output is the parent's and would mix with the
           report. */
        ReadFile(GetStdHandle(STD_INPUT_HANDLE), szLine, sizeof szLine, &cb, NULL);
        return 0;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: probe FOLDER\n");
        return 2;
    }
    ProfileInts(argv[1]);
    OpenFiles(argv[1]);
    ShortPaths(argv[1]);
    LoadStrings();
    WideCalls();
    CharSteps();
    ProgramStarts(argv[1]);
    FamilyCalls();
    printf("%d disagreement(s)\n", g_nFailed);
    return g_nFailed ? 1 : 0;
}
