/*
 * Reads string tables from an .rc source and converts their text to ANSI code pages for the tests.
 * ReadCatalogue loads the file, has Tokenize split all of it, and then walks the tokens, giving
 * each string the language last declared. Conversion has a strict and a lenient form:
 * Utf8ToCodePage refuses a text with a single character that does not convert, while
 * CatalogueForCodePage goes character by character and puts a question mark in its place. Both use
 * RunIconv and the one UTF-8 decoder. ReadCatalogue and Utf8ToCodePage write their result only on
 * success, and nothing is kept between calls.
 */
#include "catalogue.h"
#include "fake_win32.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace {

// ---------------------------------------------------------------------------
// .rc tokens

enum TokenKind { TOK_WORD, TOK_COMMA, TOK_STRING, TOK_BEGIN, TOK_END, TOK_EOF };

// The kind, not the text, tells tokens apart: a quoted "BEGIN" is a string, while the bare word
// and an opening brace share one kind. The line number is there for error messages.
struct Token {
    TokenKind kind;
    std::string sText;  // word spelling, or the resolved string literal
    int nLine;
};

std::string LineMessage(const std::string& sPath, int nLine, const std::string& sWhat)
{
    std::ostringstream os;
    os << sPath << ":" << nLine << ": " << sWhat;
    return os.str();
}

// Spelled out as ASCII ranges, so the locale has no say. Signs, dots and non-ASCII bytes are not
// word characters, and Tokenize reports them when they stand outside strings and comments.
bool IsWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_';
}

// Splits the whole source into tokens. Comments and preprocessor lines
// vanish; string literals come out with their escapes resolved.
bool Tokenize(const std::string& sSrc, const std::string& sPath, std::vector<Token>* pTokens,
              std::string* pErr)
{
    size_t i = 0;
    int nLine = 1;
    // True until something other than a blank is met on the line, so an indented # still starts a
    // preprocessor line, while one after a token is an error.
    bool bLineStart = true;
    const size_t n = sSrc.size();

    while (i < n) {
        char c = sSrc[i];
        if (c == '\n') {
            ++nLine;
            ++i;
            bLineStart = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (bLineStart && c == '#') {
            // Stops on the newline without consuming it, so that the branch above counts the line
            // and sets bLineStart again. Line comments do the same.
            while (i < n && sSrc[i] != '\n')
                ++i;
            continue;
        }
        bLineStart = false;
        if (c == '/' && i + 1 < n && sSrc[i + 1] == '/') {
            while (i < n && sSrc[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sSrc[i + 1] == '*') {
            // Remembers where the comment opened, since nLine moves on inside it and the error
            // should point at the start.
            int nStart = nLine;
            i += 2;
            while (i + 1 < n && !(sSrc[i] == '*' && sSrc[i + 1] == '/')) {
                if (sSrc[i] == '\n')
                    ++nLine;
                ++i;
            }
            if (i + 1 >= n) {
                *pErr = LineMessage(sPath, nStart, "unterminated comment");
                return false;
            }
            i += 2;
            continue;
        }
        if (c == ',') {
            pTokens->push_back({TOK_COMMA, ",", nLine});
            ++i;
            continue;
        }
        if (c == '{') {
            pTokens->push_back({TOK_BEGIN, "{", nLine});
            ++i;
            continue;
        }
        if (c == '}') {
            pTokens->push_back({TOK_END, "}", nLine});
            ++i;
            continue;
        }
        if (c == '"') {
            std::string s;
            ++i;
            for (;;) {
                // A literal may not run over the end of its line, so one forgotten quote is
                // reported where it happens instead of swallowing the lines after it.
                if (i >= n || sSrc[i] == '\n') {
                    *pErr = LineMessage(sPath, nLine, "unterminated string");
                    return false;
                }
                char d = sSrc[i];
                if (d == '"') {
                    if (i + 1 < n && sSrc[i + 1] == '"') {  // "" stands for one quote
                        s += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (d == '\\') {
                    if (i + 1 >= n) {
                        *pErr = LineMessage(sPath, nLine, "unterminated string");
                        return false;
                    }
                    char e = sSrc[i + 1];
                    // An escape outside this list is an error, not copied through, so a mistyped
                    // one is reported with its line.
                    switch (e) {
                    case 'n': s += '\n'; break;
                    case 't': s += '\t'; break;
                    case '\\': s += '\\'; break;
                    case '"': s += '"'; break;
                    default:
                        *pErr = LineMessage(sPath, nLine,
                                            std::string("unsupported escape \\") + e);
                        return false;
                    }
                    i += 2;
                    continue;
                }
                // Bytes of UTF-8 characters pass through one by one and are not checked here; the
                // conversion functions do that.
                s += d;
                ++i;
            }
            pTokens->push_back({TOK_STRING, s, nLine});
            continue;
        }
        if (IsWordChar(c)) {
            size_t j = i;
            while (j < n && IsWordChar(sSrc[j]))
                ++j;
            std::string w = sSrc.substr(i, j - i);
            TokenKind k = TOK_WORD;
            // The keywords count only in capitals; any other spelling stays a plain word.
            if (w == "BEGIN")
                k = TOK_BEGIN;
            else if (w == "END")
                k = TOK_END;
            pTokens->push_back({k, w, nLine});
            i = j;
            continue;
        }
        *pErr = LineMessage(sPath, nLine, std::string("unexpected character '") + c + "'");
        return false;
    }
    // The closing token lets the parser look for the end by kind without checking its index.
    pTokens->push_back({TOK_EOF, "", nLine});
    return true;
}

// Decimal or 0x hexadecimal, below 65536.
bool ParseNumber(const std::string& w, unsigned* pValue)
{
    if (w.empty())
        return false;
    unsigned long v = 0;
    size_t i = 0;
    int nBase = 10;
    // A bare "0x" is too short for this branch and then fails as a decimal at the x. A leading
    // zero alone does not mean octal: "010" is ten.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        nBase = 16;
        i = 2;
    }
    for (; i < w.size(); ++i) {
        char c = w[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (nBase == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (nBase == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * nBase + d;
        // Checked after each digit, so v stays far below the range of its type however long the
        // word is. "65536" passes as 6553 and is refused at its last digit. The result is not
        // written on failure.
        if (v > 0xFFFF)
            return false;
    }
    *pValue = static_cast<unsigned>(v);
    return true;
}

// These words may stand between STRINGTABLE and its BEGIN. ReadCatalogue skips them, as they have
// no bearing on the text.
bool IsMemoryOption(const std::string& w)
{
    return w == "DISCARDABLE" || w == "MOVEABLE" || w == "FIXED" || w == "PURE" ||
           w == "IMPURE" || w == "PRELOAD" || w == "LOADONCALL";
}

// ---------------------------------------------------------------------------
// UTF-8

// Decodes one code point at *pPos and advances past it. Refuses overlong
// forms, surrogates and values above U+10FFFF.
bool DecodeUtf8(const std::string& s, size_t* pPos, uint32_t* pCode)
{
    // The caller must make sure that *pPos lies inside the string. On failure neither output is
    // changed, so the caller decides where to go on.
    size_t i = *pPos;
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int nMore;
    // The smallest value that needs a sequence of this length; anything below it is an overlong
    // form.
    uint32_t nMin;
    if (c < 0x80) {
        *pCode = c;
        *pPos = i + 1;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        nMore = 1;
        nMin = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        nMore = 2;
        nMin = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        nMore = 3;
        nMin = 0x10000;
    } else {
        return false;
    }
    // The last continuation byte sits at i + nMore, so a sequence cut off by the end of the string
    // is refused before it is read.
    if (i + nMore >= s.size())
        return false;
    for (int k = 1; k <= nMore; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80)
            return false;
        // Each continuation byte adds six bits. E6 B3 A8 starts with 6, becomes 0x1B3 and ends as
        // 0x6CE8.
        cp = (cp << 6) | (d & 0x3F);
    }
    // C0 AF, for example, gives 0x2F, which is below 0x80 and therefore overlong.
    if (cp < nMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    *pCode = cp;
    *pPos = i + 1 + nMore;
    return true;
}

bool IsValidUtf8(const std::string& s)
{
    size_t i = 0;
    uint32_t cp;
    while (i < s.size())
        if (!DecodeUtf8(s, &i, &cp))
            return false;
    return true;
}


// Runs the whole of sUtf8 through cd; false on any character that does not
// convert.
bool RunIconv(iconv_t cd, const std::string& sUtf8, std::string* pOut)
{
    // Puts the descriptor back in its initial state. CatalogueForCodePage uses one descriptor for
    // many pieces, and an earlier one may have failed partway.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    // iconv takes a pointer to non-const characters, hence the copy.
    std::vector<char> in(sUtf8.begin(), sUtf8.end());
    char* pIn = in.data();
    size_t nInLeft = in.size();
    char buf[256];
    while (nInLeft > 0) {
        char* pBuf = buf;
        size_t nBufLeft = sizeof buf;
        size_t r = iconv(cd, &pIn, &nInLeft, &pBuf, &nBufLeft);
        out.append(buf, pBuf - buf);
        if (r == static_cast<size_t>(-1)) {
            // A full buffer is no failure: what was converted has been appended, and pIn and
            // nInLeft already point at the rest.
            if (errno == E2BIG)
                continue;
            return false;
        }
        if (r != 0)  // irreversible (approximated) conversions count as failure
            return false;
    }
    char* pBuf = buf;
    size_t nBufLeft = sizeof buf;
    // A call without input writes out whatever is needed to end in the initial shift state, for
    // encodings that have one.
    if (iconv(cd, nullptr, nullptr, &pBuf, &nBufLeft) == static_cast<size_t>(-1))
        return false;
    out.append(buf, pBuf - buf);
    *pOut = out;
    return true;
}

}  // namespace

bool ReadCatalogue(const std::string& sRcPath, std::vector<CatalogueEntry>* pOut,
                   std::string* pErr)
{
    std::ifstream f(sRcPath, std::ios::binary);
    if (!f) {
        *pErr = sRcPath + ": cannot open";
        return false;
    }
    std::ostringstream os;
    os << f.rdbuf();
    std::string sSrc = os.str();
    // A byte order mark is dropped first; Tokenize would reject its first byte as an unexpected
    // character.
    if (sSrc.size() >= 3 && sSrc.compare(0, 3, "\xEF\xBB\xBF") == 0)
        sSrc.erase(0, 3);

    std::vector<Token> toks;
    if (!Tokenize(sSrc, sRcPath, &toks, pErr))
        return false;

    std::vector<CatalogueEntry> entries;
    // A separate flag is needed because LANGUAGE 0, 0 is accepted and gives the ID 0.
    bool bHaveLang = false;
    unsigned nLangId = 0;
    size_t t = 0;

    // Always returns false, so that an error can be recorded and returned in one statement.
    auto fail = [&](const Token& tok, const std::string& sWhat) {
        *pErr = LineMessage(sRcPath, tok.nLine, sWhat);
        return false;
    };

    while (toks[t].kind != TOK_EOF) {
        const Token& tok = toks[t];
        if (tok.kind == TOK_WORD && tok.sText == "LANGUAGE") {
            unsigned nPrimary, nSub;
            // Looking ahead cannot pass the end of the list: each later token is read only after
            // the one before it proved not to be the end token.
            if (toks[t + 1].kind != TOK_WORD || !ParseNumber(toks[t + 1].sText, &nPrimary) ||
                toks[t + 2].kind != TOK_COMMA || toks[t + 3].kind != TOK_WORD ||
                !ParseNumber(toks[t + 3].sText, &nSub))
                return fail(tok, "LANGUAGE needs two numbers");
            if (nPrimary > 0x3FF || nSub > 0x3F)
                return fail(tok, "LANGUAGE numbers out of range");
            // The primary language fills the low ten bits and the sublanguage the six above, which
            // is what the range check protects. LANGUAGE 7, 1 gives 0x0407. The ID stays in force
            // for every table up to the next LANGUAGE line.
            nLangId = (nSub << 10) | nPrimary;
            bHaveLang = true;
            t += 4;
            continue;
        }
        if (tok.kind == TOK_WORD && tok.sText == "STRINGTABLE") {
            if (!bHaveLang)
                return fail(tok, "STRINGTABLE before any LANGUAGE");
            ++t;
            while (toks[t].kind == TOK_WORD && IsMemoryOption(toks[t].sText))
                ++t;
            if (toks[t].kind != TOK_BEGIN)
                return fail(toks[t], "STRINGTABLE without BEGIN");
            ++t;
            for (;;) {
                const Token& e = toks[t];
                if (e.kind == TOK_END) {
                    ++t;
                    break;
                }
                if (e.kind == TOK_EOF)
                    return fail(e, "STRINGTABLE without END");
                unsigned nId;
                if (e.kind != TOK_WORD || !ParseNumber(e.sText, &nId))
                    return fail(e, "expected a string ID, found '" + e.sText + "'");
                ++t;
                // The comma between ID and text may be left out.
                if (toks[t].kind == TOK_COMMA)
                    ++t;
                if (toks[t].kind != TOK_STRING)
                    return fail(toks[t], "expected a string after the ID");
                // Repeated IDs are kept, since the same ID may occur under several languages.
                entries.push_back({nLangId, nId, toks[t].sText});
                ++t;
            }
            continue;
        }
        return fail(tok, "unexpected '" + tok.sText + "'");
    }

    *pOut = entries;
    return true;
}

// The argument is the launcher's own language number, not a Windows language ID: Japanese is 12
// here, not 0x0411.
unsigned CodePageOfLanguage(unsigned nLanguage)
{
    if (nLanguage >= 1 && nLanguage <= 11)
        return 1252;
    switch (nLanguage) {
    case 12: return 932;
    case 13: return 936;
    case 14: return 949;
    case 15: return 1251;
    case 16:
    case 17:
    case 18: return 1250;
    default: return 0;
    }
}

bool Utf8ToCodePage(const std::string& sUtf8, unsigned nCodePage, std::string* pOut)
{
    const char* pszName = fake::IconvName(nCodePage);
    // The text is checked before iconv sees it, so what counts as valid UTF-8 does not depend on
    // the iconv in use.
    if (!pszName || !IsValidUtf8(sUtf8))
        return false;
    iconv_t cd = iconv_open(pszName, "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool bOk = RunIconv(cd, sUtf8, pOut);
    iconv_close(cd);
    return bOk;
}

std::map<unsigned, std::string> CatalogueForCodePage(const std::vector<CatalogueEntry>& entries,
                                                     unsigned nCodePage)
{
    std::map<unsigned, std::string> result;
    const char* pszName = fake::IconvName(nCodePage);
    // An unknown code page does not end the call: the descriptor stays invalid, ASCII still comes
    // through, and every other character becomes a question mark.
    iconv_t cd = pszName ? iconv_open(pszName, "UTF-8") : reinterpret_cast<iconv_t>(-1);

    for (const CatalogueEntry& e : entries) {
        std::string out;
        size_t i = 0;
        while (i < e.sUtf8.size()) {
            size_t nStart = i;
            uint32_t cp;
            if (!DecodeUtf8(e.sUtf8, &i, &cp)) {
                out += '?';
                // A malformed sequence costs one question mark for its first byte, and decoding
                // resumes at the very next byte.
                i = nStart + 1;
                continue;
            }
            if (cp < 0x80) {  // all these code pages keep ASCII as it is
                out += static_cast<char>(cp);
                continue;
            }
            std::string piece;
            // Converting one character at a time confines a failure to that character, where a
            // whole text would be refused.
            if (cd != reinterpret_cast<iconv_t>(-1) &&
                RunIconv(cd, e.sUtf8.substr(nStart, i - nStart), &piece) && !piece.empty())
                out += piece;
            else
                out += '?';
        }
        // Only the string ID is the key, so of several entries with the same ID, whatever their
        // language, the last one wins.
        result[e.nId] = out;
    }

    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return result;
}
