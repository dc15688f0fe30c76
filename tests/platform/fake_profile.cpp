// Settings files: GetPrivateProfileStringA and GetPrivateProfileIntA over
// the world's texts.
#include "fake_internal.h"

using namespace fake;

// Trim on the range [*pB, *pE) of p: moves its ends past blanks, tabs and
// CRs.
static void TrimRange(const char *p, size_t *pB, size_t *pE)
{
    while (*pB < *pE && strchr(" \t\r", p[*pB]) && p[*pB])
        ++*pB;
    while (*pE > *pB && strchr(" \t\r", p[*pE - 1]) && p[*pE - 1])
        --*pE;
}

// Finds key in section of the settings file; false when the file, the
// section or the key is missing.
static bool FindProfileValue(LPCSTR lpFileName, LPCSTR lpApp, LPCSTR lpKey, std::string *pValue)
{
    W().iniReads.push_back(lpFileName ? lpFileName : "");
    if (!lpFileName)
        return false;
    if (W().iniFiles.empty())
        return false;
    const std::string *pText = nullptr;
    static std::string sFileRoom;
    const std::string &sFile = WorldPathIn(lpFileName, sFileRoom);
    const Resolution &file = Resolved(sFile, false, true);   // stays: the files do not change here
    for (const auto &f : W().iniFiles)
        if (SamePath(f.first, sFile, file))
            pText = &f.second;
    if (!pText)
        return false;
    // Lines and names are read in place, as ranges of the text: the watch
    // reads the settings at every tick.
    const char *pAll = pText->data();
    const size_t cbAll = pText->size();
    const char *pSection = pAll;
    size_t cbSection = 0;
    const size_t cbApp = lpApp ? strlen(lpApp) : 0, cbKey = lpKey ? strlen(lpKey) : 0;
    size_t pos = 0;
    while (pos <= cbAll) {
        size_t nl = pText->find('\n', pos);
        size_t b = pos, e = nl == std::string::npos ? cbAll : nl;
        pos = nl == std::string::npos ? cbAll + 1 : nl + 1;
        TrimRange(pAll, &b, &e);
        if (b == e || pAll[b] == ';')
            continue;
        if (pAll[b] == '[') {
            const char *pClose = (const char *)memchr(pAll + b, ']', e - b);
            size_t sb = b + 1, se = pClose ? (size_t)(pClose - pAll) : e;
            TrimRange(pAll, &sb, &se);
            pSection = pAll + sb;
            cbSection = se - sb;
            continue;
        }
        const char *pEq = (const char *)memchr(pAll + b, '=', e - b);
        if (!pEq || !SameText(pSection, cbSection, lpApp, cbApp))
            continue;
        size_t kb = b, ke = (size_t)(pEq - pAll);
        TrimRange(pAll, &kb, &ke);
        if (SameText(pAll + kb, ke - kb, lpKey, cbKey)) {
            size_t vb = (size_t)(pEq - pAll) + 1, ve = e;
            TrimRange(pAll, &vb, &ve);
            std::string v(pAll + vb, ve - vb);
            if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
                v = v.substr(1, v.size() - 2);
            *pValue = v;
            return true;
        }
    }
    return false;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    std::string v;
    if (!FindProfileValue(lpFileName, lpAppName, lpKeyName, &v))
        v = lpDefault ? lpDefault : "";
    if (nSize == 0)
        return 0;
    if (v.size() > nSize - 1)
        v.resize(nSize - 1);
    memcpy(lpReturnedString, v.c_str(), v.size() + 1);
    return (DWORD)v.size();
}

// As Wine: the value is read as text into 30 characters, so only its first
// 29 count, and an empty value gives the default like a missing key. The
// text then converts like RtlUnicodeStringToInteger with base 0: characters
// up to ' ' are skipped, one sign, a base prefix 0x, 0o or 0b, then digits
// while they belong to the base, summed modulo 2^32.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    char szValue[30];
    if (GetPrivateProfileStringA(lpAppName, lpKeyName, "", szValue, sizeof szValue, lpFileName) == 0)
        return (UINT)nDefault;
    const unsigned char *p = (const unsigned char *)szValue;
    while (*p && *p <= ' ')
        p++;
    bool bNeg = false;
    if (*p == '-' || *p == '+')
        bNeg = (*p++ == '-');
    uint32_t uBase = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
        uBase = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
        p += 2;
    }
    uint32_t n = 0;
    for (;; p++) {
        uint32_t d = std::isdigit(*p) ? *p - '0' : std::isalpha(*p) ? std::tolower(*p) - 'a' + 10 : 99;
        if (d >= uBase)
            break;
        n = n * uBase + d;
    }
    return bNeg ? 0u - n : n;
}
