// Strings: the lstr* calls, wsprintfA and wsprintfW, CharNextA, the
// catalogue's entries by LoadStringA and LoadStringW.
#include "fake_internal.h"

using namespace fake;

LPSTR WINAPI lstrcpyA(LPSTR a, LPCSTR b) { return strcpy(a, b); }
LPSTR WINAPI lstrcatA(LPSTR a, LPCSTR b) { return strcat(a, b); }
int WINAPI lstrlenA(LPCSTR s) { return s ? (int)strlen(s) : 0; }

// Without regard to case, as the real call compares letters of ASCII.
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
    EXPECT_TRUE(a && b) << "lstrcmpiA of a null string";
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return strcasecmp(a, b);
}

// The text being formatted: at most 1,023 characters are kept, the rest
// counted off (a fixed buffer: traces are formatted at every tick).
struct FormatOut {
    char sz[1024];
    size_t n = 0;
    void Add(char c)
    {
        if (n < sizeof sz - 1)
            sz[n++] = c;
    }
    void Add(const char *p, size_t cb)
    {
        for (size_t i = 0; i < cb && n < sizeof sz - 1; i++)
            sz[n++] = p[i];
    }
    void Pad(size_t cb, char c)
    {
        for (size_t i = 0; i < cb && n < sizeof sz - 1; i++)
            sz[n++] = c;
    }
};

static void PutText(FormatOut &out, const char *p, size_t cb, int nWidth, bool bLeft, char cPad)
{
    if (!bLeft && (int)cb < nWidth)
        out.Pad(nWidth - cb, cPad);
    out.Add(p, cb);
    if (bLeft && (int)cb < nWidth)
        out.Pad(nWidth - cb, ' ');
}

// The platform's wsprintf: %s, %c, %d, %i, %u, %x, %X with the l and h
// sizes, flags '-' and '0', a width; numbers are 32 bits; at most 1,024
// characters with the NUL.
int StandinVsprintf(char *pOut, const char *pFmt, va_list ap)
{
    FormatOut out;
    for (const char *p = pFmt; *p; p++) {
        if (*p != '%') {
            out.Add(*p);
            continue;
        }
        p++;
        if (*p == '%') {
            out.Add('%');
            continue;
        }
        bool bLeft = false;
        char cPad = ' ';
        while (*p == '-' || *p == '0') {
            if (*p == '-')
                bLeft = true;
            else
                cPad = '0';
            p++;
        }
        int nWidth = 0;
        while (*p >= '0' && *p <= '9')
            nWidth = nWidth * 10 + (*p++ - '0');
        int nPrec = -1;
        if (*p == '.') {
            p++;
            nPrec = 0;
            while (*p >= '0' && *p <= '9')
                nPrec = nPrec * 10 + (*p++ - '0');
        }
        if (*p == 'l' || *p == 'h')
            p++;
        char buf[32];
        switch (*p) {
        case 's': {
            const char *s = va_arg(ap, const char *);
            if (!s)
                s = "(null)";
            size_t cb = strlen(s);
            if (nPrec >= 0 && (int)cb > nPrec)
                cb = (size_t)nPrec;
            PutText(out, s, cb, nWidth, bLeft, ' ');
            break;
        }
        case 'c': {
            char c = (char)va_arg(ap, int);
            PutText(out, &c, 1, nWidth, bLeft, ' ');
            break;
        }
        case 'd':
        case 'i':
            snprintf(buf, sizeof buf, "%d", (int32_t)va_arg(ap, int));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'u':
            snprintf(buf, sizeof buf, "%u", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'x':
            snprintf(buf, sizeof buf, "%x", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'X':
            snprintf(buf, sizeof buf, "%X", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case '\0':
            p--;
            break;
        default:
            out.Add(*p);
            break;
        }
    }
    memcpy(pOut, out.sz, out.n);
    pOut[out.n] = '\0';
    return (int)out.n;
}

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    va_list ap;
    va_start(ap, lpFmt);
    int n = StandinVsprintf(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}

// Whether byte c begins a character of two bytes in code page uCodePage.
bool IsLeadByte(UINT uCodePage, unsigned char c)
{
    switch (uCodePage) {
    case 932:
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
        return c >= 0x81 && c <= 0xFE;
    }
    return false;
}

// By the characters of the ANSI code page; the end of the text stays put.
LPSTR WINAPI CharNextA(LPCSTR lpsz)
{
    if (!*lpsz)
        return (LPSTR)lpsz;
    if (IsLeadByte(W().uAnsiCodePage, (unsigned char)lpsz[0]) && lpsz[1])
        return (LPSTR)lpsz + 2;
    return (LPSTR)lpsz + 1;
}

int WINAPI LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (cchBufferMax <= 0)
        return 0;
    auto it = W().strings.find(uID & 0xFFFF);
    std::string s = it == W().strings.end() ? "" : it->second;
    auto itW = W().wideStrings.find(uID & 0xFFFF);
    if (it == W().strings.end() && itW != W().wideStrings.end())
        s = WideToBytes(IconvCodePage(CP_ACP), itW->second);
    // Whole characters, as many as fit cchBufferMax - 1 bytes.
    size_t n = 0;
    while (n < s.size()) {
        size_t nChar = IsLeadByte(W().uAnsiCodePage, (unsigned char)s[n]) && n + 1 < s.size() ? 2 : 1;
        if (n + nChar > (size_t)cchBufferMax - 1)
            break;
        n += nChar;
    }
    memcpy(lpBuffer, s.data(), n);
    lpBuffer[n] = '\0';
    return (int)n;
}

// The entry as LoadStringW finds it (see fake_win32.h).
static std::u16string WideEntry(UINT uID)
{
    auto it = W().wideStrings.find(uID & 0xFFFF);
    if (it != W().wideStrings.end())
        return it->second;
    auto itA = W().strings.find(uID & 0xFFFF);
    if (itA == W().strings.end())
        return u"";
    return BytesToWide(IconvCodePage(CP_ACP), itA->second, W().uAnsiCodePage);
}

// At most cchBufferMax - 1 units, then the NUL. A capacity of 0 asks the
// platform for a read-only pointer into the resource instead, which the
// launcher never wants; one of 1 writes nothing (probe/cases.h).
int WINAPI LoadStringW(HINSTANCE, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (cchBufferMax <= 0) {
        ADD_FAILURE() << "LoadStringW with capacity " << cchBufferMax
                      << ": 0 asks for a pointer into the resource, not for a copy";
        return 0;
    }
    if (cchBufferMax == 1)
        return 0;   // Wine writes nothing, not even the NUL
    std::u16string s = WideEntry(uID);
    if (s.size() > (size_t)cchBufferMax - 1)
        s.resize((size_t)cchBufferMax - 1);
    memcpy(lpBuffer, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return (int)s.size();
}

// The platform's wsprintfW: as wsprintfA, with %s a wide string and %S an
// ANSI one; at most 1,023 units and the NUL.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...)
{
    va_list ap;
    va_start(ap, lpFmt);
    std::u16string out;
    for (const WCHAR *p = lpFmt; *p; p++) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // The conversion's flags, width and size, as ANSI text.
        std::string sConv = "%";
        for (p++; *p == u'-' || *p == u'0' || *p == u'.' || (*p >= u'1' && *p <= u'9') || *p == u'l' || *p == u'h'; p++)
            sConv += (char)*p;
        if (*p == 0)
            break;
        if (*p == u's' || *p == u'S') {
            bool bLeft = sConv.find('-') != std::string::npos;
            int nWidth = atoi(sConv.c_str() + 1 + (bLeft ? 1 : 0));
            size_t nDot = sConv.find('.');
            std::u16string sv;
            if (*p == u's') {
                const WCHAR *ws = va_arg(ap, const WCHAR *);
                sv = ws ? std::u16string(ws) : u"(null)";
            } else {
                const char *sz = va_arg(ap, const char *);
                sv = sz ? BytesToWide(IconvCodePage(CP_ACP), sz, W().uAnsiCodePage) : u"(null)";
            }
            if (nDot != std::string::npos && sv.size() > (size_t)atoi(sConv.c_str() + nDot + 1))
                sv.resize((size_t)atoi(sConv.c_str() + nDot + 1));
            if (!bLeft && (int)sv.size() < nWidth)
                out.append(nWidth - sv.size(), u' ');
            out += sv;
            if (bLeft && (int)sv.size() < nWidth)
                out.append(nWidth - sv.size(), u' ');
            continue;
        }
        char buf[64];
        switch (*p) {
        case u'%':
            out += u'%';
            continue;
        case u'c':
            out += (WCHAR)va_arg(ap, int);
            continue;
        case u'd': case u'i': case u'u': case u'x': case u'X': {
            char szOne[2] = {(char)*p, 0};
            // Numbers are 32 bits, whatever the size given.
            std::string sNum;
            for (char c : sConv)
                if (c != 'l' && c != 'h')
                    sNum += c;
            sNum += szOne;
            snprintf(buf, sizeof buf, sNum.c_str(), va_arg(ap, int));
            for (const char *q = buf; *q; q++)
                out += (WCHAR)*q;
            continue;
        }
        default:
            out += *p;
        }
    }
    va_end(ap);
    // A text that reaches 1,023 units is cut there and counts 1,024, as
    // Wine's does (probe/cases.h).
    int nCount = out.size() >= 1023 ? 1024 : (int)out.size();
    if (out.size() > 1023)
        out.resize(1023);
    memcpy(lpOut, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
    return nCount;
}
