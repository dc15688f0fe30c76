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

#endif /* RC_INVOKED */
#endif
