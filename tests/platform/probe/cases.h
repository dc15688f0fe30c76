/* What the platform answers where the host stand-in (tests/platform) must
 * answer the same, as tables that two programs read:
 *
 *   - tests/standin_test.cpp checks the stand-in against them;
 *   - tests/platform/probe/probe.c asks the real calls under Wine
 *     (tests/platform/probe/run.sh) and fails where Wine answers otherwise.
 *
 * The expected answers are those of Wine 8, where the end-to-end suite
 * runs. Plain C, so that the MinGW probe and the host tests share it; the
 * resource compiler sees only the texts of the string-table cases.
 */
#ifndef STANDIN_PROBE_CASES_H
#define STANDIN_PROBE_CASES_H

/* String IDs and texts (UTF-8) of the probe's string table: an ASCII letter
 * followed by characters of one byte and of two bytes in the code page
 * named. */
#define PROBE_ID_932 100
#define PROBE_TEXT_932 "a\xef\xbd\xbe\xe6\xb3\xa8\xe6\x84\x8f"   /* a, half-width se, two kanji */
#define PROBE_ID_936 101
#define PROBE_TEXT_936 "a\xe6\xb3\xa8\xe6\x84\x8f"               /* a, two hanzi */
#define PROBE_ID_949 102
#define PROBE_TEXT_949 "a\xec\xa3\xbc\xec\x9d\x98"               /* a, two hangul syllables */

#ifndef RC_INVOKED

/* GetPrivateProfileIntA("Install", key, 77, file), where the file's
 * [Install] section holds the key followed by szRest on its line (szRest
 * null: no line for the key). Found by the probe: an empty value gives the
 * default like a missing key; blanks and other characters up to ' ' before
 * the number are skipped; one sign; base prefixes 0x, 0o and 0b (lower case
 * only); digits up to the first that does not belong; the sum wraps at 32
 * bits; only the first 29 characters of the value are read. */
struct ProfileIntCase {
    const char *szRest;
    unsigned uResult;
};

static const struct ProfileIntCase kProfileIntCases[] = {
    {0, 77},                     /* no such key */
    {"", 77},                    /* the key alone, without "=" */
    {"=", 77},                   /* empty value */
    {"=   ", 77},                /* blanks only */
    {"=12", 12},
    {"= 12", 12},
    {" = 6 ", 6},
    {"=\t7", 7},
    {"=\x1f" "5", 5},            /* control characters count as blanks */
    {"=12abc", 12},
    {"=12 34", 12},
    {"=5.05", 5},
    {"=-3", 4294967293u},
    {"=+5", 5},
    {"=-0", 0},
    {"=- 3", 0},
    {"=+-3", 0},
    {"=abc", 0},
    {"=0x10", 16},
    {"=0X10", 0},
    {"=0x", 0},
    {"=0b101", 5},
    {"=0o17", 15},
    {"=010", 10},
    {"=65548", 65548},
    {"=4294967295", 4294967295u},
    {"=4294967296", 0},
    {"=99999999999", 1215752191u},
    {"=-2147483648", 2147483648u},
    {"=\"12\"", 12},             /* quotes around the value go */
    {"='9'", 9},
    {"=00000000000000000000000000042", 42},      /* 29 characters */
    {"=000000000000000000000000000042", 4},      /* 30: the 2 is not read */
    {"=123456789012345678901234567890123456789", 1849262357u},
};

/* OpenFile(path, OF_EXIST) on an existing file whose full path has this
 * many characters: the OFSTRUCT holds 128 with the NUL. */
struct OpenFileCase {
    unsigned nLength;
    int bFound;
};

static const struct OpenFileCase kOpenFileCases[] = {
    {126, 1}, {127, 1}, {128, 0}, {129, 0}, {200, 0}, {259, 0},
};

/* LoadStringA of a PROBE_TEXT_* entry into a buffer of nCapacity bytes on
 * a system of ANSI code page nCodePage: the count of bytes written. A
 * character of two bytes that would not fit whole is left out. */
struct LoadStringCase {
    unsigned nCodePage;
    unsigned nId;
    int nCapacity;
    int nCount;
};

static const struct LoadStringCase kLoadStringCases[] = {
    {932, PROBE_ID_932, 1, 0}, {932, PROBE_ID_932, 2, 1}, {932, PROBE_ID_932, 3, 2},
    {932, PROBE_ID_932, 4, 2}, {932, PROBE_ID_932, 5, 4}, {932, PROBE_ID_932, 6, 4},
    {932, PROBE_ID_932, 7, 6}, {932, PROBE_ID_932, 80, 6},
    {936, PROBE_ID_936, 2, 1}, {936, PROBE_ID_936, 3, 1}, {936, PROBE_ID_936, 4, 3},
    {936, PROBE_ID_936, 5, 3}, {936, PROBE_ID_936, 6, 5},
    {949, PROBE_ID_949, 2, 1}, {949, PROBE_ID_949, 3, 1}, {949, PROBE_ID_949, 4, 3},
    {949, PROBE_ID_949, 5, 3}, {949, PROBE_ID_949, 6, 5},
};

/* LoadStringW of a PROBE_TEXT_* entry into a buffer of nCapacity characters
 * (UTF-16 units), on any system: the count of units written, at most
 * nCapacity - 1, and whether a NUL follows them. A capacity of 1 leaves the
 * buffer as it was. PROBE_TEXT_932 is 4 units. */
struct LoadStringWCase {
    unsigned nId;
    int nCapacity;
    int nCount;
    int bTerminated;
};

static const struct LoadStringWCase kLoadStringWCases[] = {
    {PROBE_ID_932, 1, 0, 0}, {PROBE_ID_932, 2, 1, 1}, {PROBE_ID_932, 3, 2, 1}, {PROBE_ID_932, 4, 3, 1},
    {PROBE_ID_932, 5, 4, 1}, {PROBE_ID_932, 80, 4, 1}, {PROBE_ID_949, 2, 1, 1}, {PROBE_ID_949, 3, 2, 1},
};

/* WideCharToMultiByte(nCodePage, 0, text, -1 without its NUL, NULL, 0):
 * the bytes the UTF-8 text takes in that code page, whatever the system's.
 * A character the code page lacks takes one byte (its default character). */
struct WideBytesCase {
    unsigned nCodePage;
    const char *szUtf8;
    int nBytes;
};

static const struct WideBytesCase kWideBytesCases[] = {
    {932, "a\xef\xbd\xbe\xe6\xb3\xa8\xe6\x84\x8f", 6},   /* a, half-width se, two kanji */
    {936, "\xe6\xb3\xa8\xe6\x84\x8f", 4},
    {949, "\xec\xa3\xbc\xec\x9d\x98", 4},
    {1251, "\xd0\x9f\xd1\x80\xd0\xb8", 3},              /* Cyrillic Pri */
    {1250, "\xc5\x82\xc3\xa1\xc5\x91", 3},              /* l with stroke, a acute, o double acute */
    {1252, "\xd0\x9f\xd1\x80\xd0\xb8", 3},              /* Cyrillic, lacking in 1252 */
    {1252, "\xe6\xb3\xa8\xe6\x84\x8f", 2},              /* kanji, lacking in 1252 */
    {1251, "\xe6\xb3\xa8", 1},
};

/* MultiByteToWideChar(nCodePage, 0, bytes, -1, buffer, nCapacity): the
 * count of units written, the NUL included, or 0 when they do not fit; the
 * text (UTF-8) it reads as. */
struct MultiToWideCase {
    unsigned nCodePage;
    const char *szBytes;
    int nCapacity;
    int nCount;
    const char *szUtf8;
};

static const struct MultiToWideCase kMultiToWideCases[] = {
    {1252, "Men\xfc.exe", 260, 9, "Men\xc3\xbc.exe"},
    {1252, "Men\xfc.exe", 9, 9, "Men\xc3\xbc.exe"},
    {1252, "Men\xfc.exe", 8, 0, ""},
    {1251, "\xcc\xe5\xed\xfe.exe", 260, 9, "\xd0\x9c\xd0\xb5\xd0\xbd\xd1\x8e.exe"},
    {932, "\x83\x81\x83\x6a\x83\x85\x81\x5b.exe", 260, 9,
     "\xe3\x83\xa1\xe3\x83\x8b\xe3\x83\xa5\xe3\x83\xbc.exe"},              /* menyu- in katakana */
    {932, "\xbd\xc0.exe", 260, 7, "\xef\xbd\xbd\xef\xbe\x80.exe"},         /* half-width su, ta */
};

/* wsprintfW(buffer, format, argument, argument): the count it returns and
 * the length of the text written, at most 1,023 units and the NUL. The
 * argument is nArgLength units of 'x'. A text that reaches 1,023 units
 * (cut there or not) gives the count 1,024. */
struct WsprintfWCase {
    const char *szFormat;
    int nArgLength;
    int nCount;
    int nLength;
};

static const struct WsprintfWCase kWsprintfWCases[] = {
    {"%s", 3, 3, 3}, {"a%sb", 3, 5, 5}, {"%s%s", 3, 6, 6}, {"%%%s", 1, 2, 2}, {"%s", 1022, 1022, 1022},
    {"%s", 1023, 1024, 1023}, {"%s", 1024, 1024, 1023}, {"%s%s", 600, 1024, 1023}, {"ab%s", 1022, 1024, 1023},
};

/* CharNextA stepping through szBytes from its start on a system whose ANSI
 * code page is nCodePage, until it stays put at the NUL: the offset of each
 * step, as decimal digits separated by commas. A lead byte of the code page
 * takes the byte after it along (a backslash's byte too), unless that is
 * the NUL. */
struct CharNextCase {
    unsigned nCodePage;
    const char *szBytes;
    const char *szSteps;
};

static const struct CharNextCase kCharNextCases[] = {
    {932, "\x95\x5c\x8e\xa6.EXE", "2,4,5,6,7,8"},        /* hyou-ji.EXE: 5C is a second byte */
    {932, "D:\\\x83\x5c\\a", "1,2,3,5,6,7"},          /* D:\so\a */
    {932, "a\x95", "1,2"},                                 /* a lead byte before the NUL */
    {932, "\xbd\x5c", "1,2"},                             /* half-width su: one byte */
    {936, "\x9c\x5c\xcb\xae.EXE", "2,4,5,6,7,8"},        /* two hanzi, the first ending in 5C */
    {949, "\xb0\xa1\\", "2,3"},                         /* a hangul syllable, a backslash */
    {1252, "\x95\x5c\x8e", "1,2,3"},                     /* one byte each */
};

/* WinExec(command, SW_SHOW) of a program that cannot start: the code it
 * returns (below 32, a failure). Each %s of the command stands for the
 * probe's folder (C:\PROBE), which holds no program; the stand-in's world
 * has the folder with a file in it. */
struct WinExecCase {
    const char *szCommand;
    unsigned uCode;
};

static const struct WinExecCase kWinExecCases[] = {
    {"\"%s\\Viewer.exe\" \"%s\\SETUP.pdf\"", 2},           /* no such file */
    {"\"%s\\Tools\\Viewer.exe\" \"%s\\SETUP.pdf\"", 2},    /* no such folder either */
    {"\"%s\\Viewer.exe", 2},                                 /* a quote not closed */
    {"%s\\Viewer.exe %s\\SETUP.pdf", 2},                      /* unquoted */
};

/* CreateProcessA(NULL, command, ...) of the same commands: it fails with
 * this last error, as WinExec does with its code. */
static const struct WinExecCase kCreateProcessCases[] = {
    {"\"%s\\Viewer.exe\" \"%s\\SETUP.pdf\"", 2},
    {"\"%s\\Tools\\Viewer.exe\" \"%s\\SETUP.pdf\"", 2},   /* Wine: no such file, not no such path */
    {"\"%s\\Viewer.exe", 2},
    {"%s\\Viewer.exe %s\\SETUP.pdf", 2},
};

/* A started process, asked without waiting (WaitForSingleObject with 0)
 * while it runs and once it has ended; then its handle closed, and asked
 * again: the answers, and the last error after the last. */
#define PROBE_WAIT_RUNNING 0x102u     /* WAIT_TIMEOUT */
#define PROBE_WAIT_ENDED 0u           /* WAIT_OBJECT_0 */
#define PROBE_WAIT_CLOSED 0xFFFFFFFFu /* WAIT_FAILED */
#define PROBE_WAIT_CLOSED_ERROR 6u    /* ERROR_INVALID_HANDLE */

/* The calls the watch makes on the installer's family and the launcher's
 * mutex. A named mutex made anew, then the same name again, then a name
 * with a backslash in it (a namespace that is not there): the last error
 * after each, the first two giving a handle, the third none. */
#define PROBE_MUTEX_NAME "QorpdfCDWClassProbe1F2E3D4C1A"
#define PROBE_MUTEX_NEW_ERROR 0u         /* ERROR_SUCCESS */
#define PROBE_MUTEX_AGAIN_ERROR 183u     /* ERROR_ALREADY_EXISTS */
#define PROBE_MUTEX_BACKSLASH_ERROR 3u   /* ERROR_PATH_NOT_FOUND */
/* OpenProcess(SYNCHRONIZE) of id 0 (the last error); of a started process
 * that has ended while its handle is still open (it opens). (Once every
 * handle on it is closed, Wine still opens it for a while; the stand-in
 * refuses it there, as Windows frees the process then.) */
#define PROBE_OPEN_ID0_ERROR 87u         /* ERROR_INVALID_PARAMETER */
/* MsgWaitForMultipleObjects without waiting and without input (mask 0) on
 * a process that runs and on one that has ended, and on 64 handles (one
 * more than it takes): the answers, the last error after the last. */
#define PROBE_MSGWAIT_RUNNING 0x102u     /* WAIT_TIMEOUT */
#define PROBE_MSGWAIT_ENDED 0u           /* WAIT_OBJECT_0 */
#define PROBE_MSGWAIT_TOO_MANY_ERROR 87u /* ERROR_INVALID_PARAMETER */
/* Process32First with a structure whose dwSize is 0: refused, with this
 * last error; with its whole size, the list names a process started by
 * this one with this one's id as its parent. */
#define PROBE_LIST_SMALL_ERROR 122u      /* ERROR_INSUFFICIENT_BUFFER */
/* PostMessageA to a window that is not there: refused, this last error. */
#define PROBE_POST_NO_WINDOW_ERROR 1400u /* ERROR_INVALID_WINDOW_HANDLE */

#endif /* RC_INVOKED */
#endif
