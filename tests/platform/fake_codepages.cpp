// Code pages: UTF-8 and UTF-16, the ANSI code page through iconv,
// MultiByteToWideChar and WideCharToMultiByte with the platform's best fit.
#include "fake_internal.h"

#include <iconv.h>

using namespace fake;

namespace fake {
std::string ToAnsi(const std::string &sUtf8)
{
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (AllAscii(sUtf8) && AsciiAsIs(pszCodePage))
        return sUtf8;
    return WideToBytes(pszCodePage, Utf8ToUtf16(sUtf8));
}

std::string FromAnsi(const std::string &sAnsi)
{
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (AllAscii(sAnsi) && AsciiAsIs(pszCodePage))
        return sAnsi;
    return Utf16ToUtf8(BytesToWide(pszCodePage, sAnsi, W().uAnsiCodePage));
}
}  // namespace fake

namespace fake {

std::u16string Utf8ToUtf16(const std::string &s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t u;
        size_t n;
        if (c < 0x80) { u = c; n = 1; }
        else if ((c >> 5) == 6) { u = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { u = c & 0x0F; n = 3; }
        else { u = c & 0x07; n = 4; }
        for (size_t k = 1; k < n && i + k < s.size(); k++)
            u = (u << 6) | ((unsigned char)s[i + k] & 0x3F);
        i += n;
        if (u >= 0x10000) {
            u -= 0x10000;
            r += (char16_t)(0xD800 + (u >> 10));
            r += (char16_t)(0xDC00 + (u & 0x3FF));
        } else {
            r += (char16_t)u;
        }
    }
    return r;
}

std::string Utf16ToUtf8(const std::u16string &s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        uint32_t u = s[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (u < 0x80) {
            r += (char)u;
        } else if (u < 0x800) {
            r += (char)(0xC0 | (u >> 6));
            r += (char)(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            r += (char)(0xE0 | (u >> 12));
            r += (char)(0x80 | ((u >> 6) & 0x3F));
            r += (char)(0x80 | (u & 0x3F));
        } else {
            r += (char)(0xF0 | (u >> 18));
            r += (char)(0x80 | ((u >> 12) & 0x3F));
            r += (char)(0x80 | ((u >> 6) & 0x3F));
            r += (char)(0x80 | (u & 0x3F));
        }
    }
    return r;
}

}  // namespace fake

const char *fake::IconvName(unsigned nCodePage)
{
    switch (nCodePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case CP_UTF8: return "UTF-8";
    }
    return nullptr;
}

const char *IconvCodePage(UINT uCodePage)
{
    return fake::IconvName(uCodePage == CP_ACP ? W().uAnsiCodePage : uCodePage);
}

// Runs the bytes through iconv; false at the first that does not convert.
static bool Convert(const char *pszTo, const char *pszFrom, const std::string &in, std::string *pOut)
{
    if (!pszTo || !pszFrom)
        return false;
    // One descriptor per pair, kept for the whole run (conversions go a
    // character at a time).
    static auto &descriptors = *new std::map<std::pair<std::string, std::string>, iconv_t>;
    auto itCd = descriptors.find({pszTo, pszFrom});
    if (itCd == descriptors.end())
        itCd = descriptors.emplace(std::make_pair(std::string(pszTo), std::string(pszFrom)), iconv_open(pszTo, pszFrom)).first;
    iconv_t cd = itCd->second;
    if (cd == (iconv_t)-1)
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);   // back to the initial state
    std::vector<char> src(in.begin(), in.end());
    std::vector<char> dst(in.size() * 4 + 16);
    char *pIn = src.data(), *pBuf = dst.data();
    size_t nIn = src.size(), nBuf = dst.size();
    size_t r = iconv(cd, &pIn, &nIn, &pBuf, &nBuf);
    if (r != (size_t)-1)
        r = iconv(cd, nullptr, nullptr, &pBuf, &nBuf);
    if (r == (size_t)-1)
        return false;
    pOut->assign(dst.data(), pBuf);
    return true;
}

// Convert for one character, remembered: each conversion starts from the
// initial state, so the same bytes always give the same result, and the
// stand-in converts every path a character at a time.
static bool ConvertChar(const char *pszTo, const char *pszFrom, const char *p, size_t n, std::string *pOut)
{
    struct Memo {
        const char *pszTo;
        const char *pszFrom;
        std::unordered_map<uint64_t, std::pair<bool, std::string>> results;
    };
    static auto &memos = *new std::deque<Memo>;   // one per direction and code page
    if (!pszTo || !pszFrom || n > 7)
        return Convert(pszTo, pszFrom, std::string(p, n), pOut);
    Memo *pMemo = nullptr;
    for (auto &m : memos)
        if (m.pszTo == pszTo && m.pszFrom == pszFrom) {
            pMemo = &m;
            break;
        }
    if (!pMemo) {
        for (auto &m : memos)
            if (strcmp(m.pszTo, pszTo) == 0 && strcmp(m.pszFrom, pszFrom) == 0) {
                pMemo = &m;
                break;
            }
    }
    if (!pMemo) {
        memos.push_back(Memo{pszTo, pszFrom, {}});
        pMemo = &memos.back();
    }
    uint64_t key = (uint64_t)n << 56;
    for (size_t k = 0; k < n; k++)
        key |= (uint64_t)(unsigned char)p[k] << (8 * k);
    auto it = pMemo->results.find(key);
    if (it == pMemo->results.end()) {
        std::string out;
        bool bOk = Convert(pszTo, pszFrom, std::string(p, n), &out);
        it = pMemo->results.emplace(key, std::make_pair(bOk, out)).first;
    }
    if (it->second.first)
        *pOut = it->second.second;
    return it->second.first;
}

// Whether code page pszCodePage spells the 128 ASCII characters as UTF-16
// does, both ways: then ASCII text converts byte for byte, as most paths
// and texts of the tests are.
bool AsciiAsIs(const char *pszCodePage)
{
    static auto &known = *new std::map<std::string, bool>;
    if (!pszCodePage)
        return false;
    // The names come from IconvName, one text each: the last one asked
    // about is told by its address (every path converted asks).
    static const char *pszLast = nullptr;
    static bool bLast = false;
    if (pszCodePage == pszLast)
        return bLast;
    auto it = known.find(pszCodePage);
    if (it != known.end()) {
        pszLast = pszCodePage;
        return bLast = it->second;
    }
    bool bSame = true;
    for (int c = 0; c < 0x80 && bSame; c++) {
        char b = (char)c, w[2] = {(char)c, 0};
        std::string out;
        bSame = ConvertChar("UTF-16LE", pszCodePage, &b, 1, &out) && out == std::string(w, 2)
                && ConvertChar(pszCodePage, "UTF-16LE", w, 2, &out) && out == std::string(1, b);
    }
    pszLast = pszCodePage;
    return bLast = known.emplace(pszCodePage, bSame).first->second;
}

bool AllAscii(const std::string &s)
{
    for (char c : s)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

bool AllAscii(const std::u16string &s)
{
    for (char16_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Bytes of code page pszCodePage to UTF-16, character by character: a byte
// (or pair) that does not convert becomes '?'.
std::u16string BytesToWide(const char *pszCodePage, const std::string &s, UINT uCodePage)
{
    if (AllAscii(s) && AsciiAsIs(pszCodePage))
        return std::u16string(s.begin(), s.end());
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        if (uCodePage == CP_UTF8) {
            unsigned char c = (unsigned char)s[i];
            n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        } else if (IsLeadByte(uCodePage, (unsigned char)s[i]) && i + 1 < s.size()) {
            n = 2;
        }
        std::string out;
        if (ConvertChar("UTF-16LE", pszCodePage, s.data() + i, std::min(n, s.size() - i), &out) && !out.empty()) {
            for (size_t k = 0; k + 1 < out.size(); k += 2)
                r += (char16_t)((unsigned char)out[k] | ((unsigned char)out[k + 1] << 8));
        } else {
            r += u'?';
        }
        i += n;
    }
    return r;
}

// The look-alike that Windows' best-fit tables give a letter a code page
// lacks, for the letters the stand-in knows (fake_win32.h); 0 for none.
static char BestFit(char16_t c)
{
    static const struct { char16_t c; char ch; } kFits[] = {
        {u'\u0141', 'L'}, {u'\u0142', 'l'}, {u'\u00C4', 'A'}, {u'\u00D6', 'O'}, {u'\u00DC', 'U'},
        {u'\u00E4', 'a'}, {u'\u00F6', 'o'}, {u'\u00FC', 'u'},
    };
    if (c >= 0xFF01 && c <= 0xFF5E)
        return (char)(c - 0xFF01 + 0x21);   // full-width ASCII, the quotation mark among them
    for (const auto &f : kFits)
        if (f.c == c)
            return f.ch;
    return 0;
}

// UTF-16 to code page pszCodePage, character by character: one the code
// page lacks becomes its best fit, else '?'.
std::string WideToBytes(const char *pszCodePage, const std::u16string &s)
{
    if (AllAscii(s) && AsciiAsIs(pszCodePage))
        return std::string(s.begin(), s.end());
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        std::string in;
        size_t n = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
        for (size_t k = 0; k < n; k++) {
            in += (char)(s[i + k] & 0xFF);
            in += (char)(s[i + k] >> 8);
        }
        i += n - 1;
        std::string out;
        char chFit = n == 1 ? BestFit(s[i]) : 0;
        r += ConvertChar(pszCodePage, "UTF-16LE", in.data(), in.size(), &out) && !out.empty()
                 ? out
                 : std::string(1, chFit ? chFit : '?');
    }
    return r;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    const char *pszCodePage = IconvCodePage(CodePage);
    if (!pszCodePage || !lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t cbIn = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
    // Text of ASCII in a code page that spells it as it is, unit for
    // byte, straight into the buffer (the launcher converts its paths so).
    if (AsciiAsIs(pszCodePage) && std::all_of(lpMultiByteStr, lpMultiByteStr + cbIn,
                                               [](char c) { return (unsigned char)c < 0x80; })) {
        if (cchWideChar == 0)
            return (int)cbIn;
        if (cbIn > (size_t)cchWideChar) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (size_t i = 0; i < cbIn; i++)
            lpWideCharStr[i] = (WCHAR)lpMultiByteStr[i];
        return (int)cbIn;
    }
    std::string in(lpMultiByteStr, cbIn);
    std::u16string out = BytesToWide(pszCodePage, in, CodePage == CP_ACP ? W().uAnsiCodePage : CodePage);
    if (cchWideChar == 0)
        return (int)out.size();
    if (out.size() > (size_t)cchWideChar) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
    return (int)out.size();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR, LPBOOL)
{
    const char *pszCodePage = IconvCodePage(CodePage);
    if (!pszCodePage || !lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t cchIn = cchWideChar < 0 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1 : (size_t)cchWideChar;
    // (As MultiByteToWideChar's.)
    if (AsciiAsIs(pszCodePage) && std::all_of(lpWideCharStr, lpWideCharStr + cchIn,
                                               [](char16_t c) { return c < 0x80; })) {
        if (cbMultiByte == 0)
            return (int)cchIn;
        if (cchIn > (size_t)cbMultiByte) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (size_t i = 0; i < cchIn; i++)
            lpMultiByteStr[i] = (char)lpWideCharStr[i];
        return (int)cchIn;
    }
    std::u16string in(lpWideCharStr, cchIn);
    std::string out = WideToBytes(pszCodePage, in);
    if (cbMultiByte == 0)
        return (int)out.size();
    if (out.size() > (size_t)cbMultiByte) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpMultiByteStr, out.data(), out.size());
    return (int)out.size();
}
