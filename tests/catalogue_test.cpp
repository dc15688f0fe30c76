// Checks of the message catalogue (res/catalogue.rc): which entries exist and
// under which language, what each text holds, whether it fits and survives
// its language's ANSI code page, and whether the resource compiler turns the
// source into exactly those UTF-16 strings. The host-side readers in
// support/catalogue.* are checked first, since every other test leans on them.

#include "support/catalogue.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// What the catalogue must hold

struct LanguageRow {
    unsigned nLanguage;
    unsigned nLangId;
    std::vector<unsigned> messages;
};

const std::vector<LanguageRow> kLanguages = {
    {1, 0x0409, {1, 2, 3, 4, 11}},       // English (United States)
    {2, 0x0407, {1, 2, 3, 4, 11, 12}},   // German
    {3, 0x040C, {1, 2, 3, 4, 11, 12}},   // French
    {4, 0x0413, {1, 2, 3, 4, 11, 12}},   // Dutch
    {5, 0x0410, {1, 2, 3, 4, 11, 12}},   // Italian
    {6, 0x040A, {1, 2, 3, 4, 11, 12}},   // Spanish (traditional sort)
    {7, 0x0414, {1, 2, 3, 4, 11, 12}},   // Norwegian (Bokmal)
    {8, 0x041D, {1, 2, 3, 4, 11, 12}},   // Swedish
    {9, 0x0406, {1, 2, 3, 4, 11}},       // Danish
    {10, 0x0816, {1, 2, 3, 4, 11}},      // Portuguese (Portugal)
    {11, 0x040B, {1, 2, 3, 11}},         // Finnish
    {12, 0x0411, {1, 2, 3, 11}},         // Japanese
    {13, 0x0804, {1, 2, 3, 11}},         // Chinese (Simplified)
    {14, 0x0412, {1, 2, 3, 11}},         // Korean
    {15, 0x0419, {1, 2, 3, 11, 12}},     // Russian
    {16, 0x0415, {1, 2, 3, 11, 12}},     // Polish
    {17, 0x040E, {1, 2, 3, 11, 12}},     // Hungarian
    {18, 0x0405, {1, 2, 3, 11, 12}},     // Czech
};

// The full list of string IDs, written out rather than derived, so that a
// slip in the table above or in the ID formula cannot hide a missing entry.
const std::vector<unsigned> kAllIds = {
    1, 2, 3, 4, 11,
    101, 102, 103, 104, 111, 112,
    201, 202, 203, 204, 211, 212,
    301, 302, 303, 304, 311, 312,
    401, 402, 403, 404, 411, 412,
    501, 502, 503, 504, 511, 512,
    601, 602, 603, 604, 611, 612,
    701, 702, 703, 704, 711, 712,
    801, 802, 803, 804, 811,
    901, 902, 903, 904, 911,
    1001, 1002, 1003, 1011,
    1101, 1102, 1103, 1111,
    1201, 1202, 1203, 1211,
    1301, 1302, 1303, 1311,
    1401, 1402, 1403, 1411, 1412,
    1501, 1502, 1503, 1511, 1512,
    1601, 1602, 1603, 1611, 1612,
    1701, 1702, 1703, 1711, 1712,
};

unsigned LanguageOfId(unsigned nId) { return nId / 100 + 1; }
unsigned MessageOfId(unsigned nId) { return nId % 100; }

// Texts that the catalogue must hold character for character.
const std::vector<std::pair<unsigned, std::string>> kExactTexts = {
    {1, "Adobe Acrobat Reader is not installed. You can not open this file without Adobe "
        "Acrobat Reader. Do you want to install Adobe Acrobat Reader?"},
    {3, "If possible, install Acrobat%s. Do you want to install Adobe Acrobat Reader %s?"},
    {4, "This application is for Windows 95/98/Me/NT/2000."},
    {11, "After the Acrobat Reader software is installed you may need to restart your PC. "
         "Restart it and run the CD %s program to display the CD menu. With Acrobat "
         "installed, you can view any PDF documents on the CD."},
    // captions
    {2, "Note"},
    {102, "Hinweis:"},
    {202, "Remarque"},
    {302, "Opmerking"},
    {402, "Nota"},
    {502, "Nota"},
    {602, "Merk"},
    {702, "Anm\u00e4rkning"},
    {802, "Bem\u00e6rk"},
    {902, "Nota"},
    {1002, "Huomaa"},
    {1102, "\u6ce8\u610f"},
    {1202, "\u6ce8\u610f"},
    {1302, "\uc8fc\uc758"},
    {1402, "\u041f\u0440\u0438\u043c\u0435\u0447\u0430\u043d\u0438\u0435"},
    {1502, "Uwaga"},
    {1602, "Jegyzet"},
    {1702, "Pozn\u00e1mka"},
    // Danish message 3, with its single placeholder
    {803, "Vil du installere Adobe Acrobat Reader %s?"},
    // Japanese message 11: half-width katakana and one line break
    {1111, "Acrobat Reader\u306e\uff7e\uff6f\uff84\uff71\uff6f\uff8c\uff9f\u304c\u7d42\u4e86"
           "\u3059\u308b\u3068\u3001PC\u306e\u518d\u8d77\u52d5\u3092\u8981\u6c42\u3059\u308b"
           "\u3053\u3068\u304c\u3042\u308a\u307e\u3059\u3002\nPC\u3092\u518d\u8d77\u52d5\u3057"
           "\u305f\u5f8c\u3001CD\u306e\u4e2d\u306e%s\u3092\u5b9f\u884c\u3057\u3066CD\uff92"
           "\uff86\uff6d\uff70\u3092\u958b\u3044\u3066\u4e0b\u3055\u3044\u3002"},
    // message 12 of the languages that append it to message 11
    {1412, " \u0421 \u043f\u043e\u043c\u043e\u0449\u044c\u044e \u043f\u0440\u043e\u0433\u0440"
           "\u0430\u043c\u043c\u044b Acrobat Reader \u043c\u043e\u0436\u043d\u043e \u043f"
           "\u0440\u043e\u0441\u043c\u0430\u0442\u0440\u0438\u0432\u0430\u0442\u044c \u043b"
           "\u044e\u0431\u044b\u0435 \u0434\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b "
           "\u0432 \u0444\u043e\u0440\u043c\u0430\u0442\u0435 PDF."},
    {1512, "Po zainstalowaniu programu Acrobat, mo\u017cesz przegl\u0105da\u0107 dowolne "
           "dokumenty PDF zapisane na CD."},
    {1612, "Az Acrobat feltelep\u00edt\u00e9s\u00e9vel megtekintheti a PDF file-okat."},
    {1712, "Instalovan\u00fd Acrobat Reader v\u00e1m umo\u017en\u00ed prohl\u00ed\u017eet "
           "ve\u0161ker\u00e9 PDF dokumenty na CD ROM."},
    // message 12 of languages 2 to 8: a single blank, never loaded
    {112, " "},
    {212, " "},
    {312, " "},
    {412, " "},
    {512, " "},
    {612, " "},
    {712, " "},
    // Swedish message 1
    {701, "Adobe Acrobat Reader \u00e4r inte installerad. Du kan inte \u00f6ppna den h\u00e4r "
          "filen utan Adobe Acrobat Reader. Vill du installera Adobe Acrobat Reader?"},
};

// The Swedish texts as they were handed down, each accented letter lost
// together with the character after it.
const std::vector<std::pair<unsigned, std::string>> kSwedishDamaged = {
    {701, "Adobe Acrobat Reader ? inte installerad. Du kan inte ?pna den h? filen utan Adobe "
          "Acrobat Reader. Vill du installera Adobe Acrobat Reader?"},
    {702, "Anm?kning"},
    {703, "Installera om m?ligt Acrobat Reader %s. Vill du installera Adobe Acrobat Reader %s?"},
    {704, "Denna applikation ? f? Windows 95/98/Me/NT/2000"},
    {711, "N? du har installerat Acrobat Reader kan du beh?a starta om datorn. Starta om och "
          "k? programmet CD %s f? att visa cd-menyn. N? Acrobat har installerats, kan du visa "
          "PDF-dokumenten p?cd-romskivan."},
};

// Reproduces that damage: every non-ASCII character and the one character
// after it become a single '?'.
std::string DamageLikeSwedishSource(const std::string& sUtf8)
{
    std::string out;
    size_t i = 0;
    auto charLen = [&](size_t k) -> size_t {
        unsigned char c = static_cast<unsigned char>(sUtf8[k]);
        if (c < 0x80) return 1;
        if ((c & 0xE0) == 0xC0) return 2;
        if ((c & 0xF0) == 0xE0) return 3;
        return 4;
    };
    while (i < sUtf8.size()) {
        size_t n = charLen(i);
        if (n == 1) {
            out += sUtf8[i];
            i += 1;
            continue;
        }
        out += '?';
        i += n;
        if (i < sUtf8.size())
            i += charLen(i);
    }
    return out;
}

int CountOf(const std::string& s, const std::string& sWhat)
{
    int n = 0;
    for (size_t p = s.find(sWhat); p != std::string::npos; p = s.find(sWhat, p + sWhat.size()))
        ++n;
    return n;
}

size_t LeadingBlanks(const std::string& s)
{
    size_t n = 0;
    while (n < s.size() && s[n] == ' ')
        ++n;
    return n;
}

size_t TrailingBlanks(const std::string& s)
{
    size_t n = 0;
    while (n < s.size() && s[s.size() - 1 - n] == ' ')
        ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Fixture: the catalogue, read once

class Catalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_entries = new std::vector<CatalogueEntry>;
        s_error = new std::string;
        s_bRead = ReadCatalogue(CATALOGUE_RC_PATH, s_entries, s_error);
        s_byId = new std::map<unsigned, const CatalogueEntry*>;
        for (const CatalogueEntry& e : *s_entries)
            (*s_byId)[e.nId] = &e;
    }
    static void TearDownTestSuite()
    {
        delete s_byId;
        delete s_entries;
        delete s_error;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_bRead) << *s_error;
        ASSERT_FALSE(s_entries->empty());
    }

    // Text of an entry; fails the test when the entry is missing.
    static std::string Text(unsigned nId)
    {
        auto it = s_byId->find(nId);
        if (it == s_byId->end()) {
            ADD_FAILURE() << "no entry " << nId;
            return std::string();
        }
        return it->second->sUtf8;
    }

    static std::vector<CatalogueEntry>* s_entries;
    static std::map<unsigned, const CatalogueEntry*>* s_byId;
    static std::string* s_error;
    static bool s_bRead;
};

std::vector<CatalogueEntry>* Catalogue::s_entries = nullptr;
std::map<unsigned, const CatalogueEntry*>* Catalogue::s_byId = nullptr;
std::string* Catalogue::s_error = nullptr;
bool Catalogue::s_bRead = false;

// ---------------------------------------------------------------------------
// Which entries exist, and where

TEST_F(Catalogue, HoldsExactlyTheListedIdsEachOnce)
{
    std::multiset<unsigned> got;
    for (const CatalogueEntry& e : *s_entries)
        got.insert(e.nId);
    for (unsigned nId : got)
        EXPECT_EQ(got.count(nId), 1u) << "ID " << nId << " appears more than once";

    std::set<unsigned> want(kAllIds.begin(), kAllIds.end());
    ASSERT_EQ(want.size(), 93u);
    std::set<unsigned> gotSet(got.begin(), got.end());
    for (unsigned nId : want)
        EXPECT_TRUE(gotSet.count(nId)) << "missing ID " << nId;
    for (unsigned nId : gotSet)
        EXPECT_TRUE(want.count(nId)) << "unexpected ID " << nId;
    EXPECT_EQ(s_entries->size(), 93u);
}

TEST_F(Catalogue, MessagesPerLanguageMatchTheLanguageTable)
{
    std::set<unsigned> fromTable;
    for (const LanguageRow& row : kLanguages)
        for (unsigned nMsg : row.messages)
            fromTable.insert((row.nLanguage - 1) * 100 + nMsg);
    EXPECT_EQ(fromTable, std::set<unsigned>(kAllIds.begin(), kAllIds.end()));
}

TEST_F(Catalogue, EveryEntrySitsUnderItsLanguageId)
{
    for (const CatalogueEntry& e : *s_entries) {
        unsigned nLang = LanguageOfId(e.nId);
        ASSERT_GE(nLang, 1u);
        ASSERT_LE(nLang, 18u) << "ID " << e.nId;
        EXPECT_EQ(e.nLangId, kLanguages[nLang - 1].nLangId)
            << "ID " << e.nId << " carries language 0x" << std::hex << e.nLangId;
    }
}

// ---------------------------------------------------------------------------
// What the texts hold

TEST_F(Catalogue, PlaceholdersFollowTheMessageTable)
{
    for (const CatalogueEntry& e : *s_entries) {
        unsigned nMsg = MessageOfId(e.nId);
        int nWant = 0;
        if (nMsg == 3)
            nWant = LanguageOfId(e.nId) == 9 ? 1 : 2;
        else if (nMsg == 11)
            nWant = 1;
        EXPECT_EQ(CountOf(e.sUtf8, "%s"), nWant) << "ID " << e.nId;
        // wsprintfA reads every '%': none may stand outside a placeholder.
        EXPECT_EQ(CountOf(e.sUtf8, "%"), CountOf(e.sUtf8, "%s")) << "ID " << e.nId;
    }
}

TEST_F(Catalogue, QuotedTextsAreExact)
{
    for (const auto& [nId, sWant] : kExactTexts)
        EXPECT_EQ(Text(nId), sWant) << "ID " << nId;
}

TEST_F(Catalogue, SwedishTextsRestoreTheLettersTheSourceLost)
{
    for (const auto& [nId, sDamaged] : kSwedishDamaged) {
        std::string s = Text(nId);
        EXPECT_EQ(DamageLikeSwedishSource(s), sDamaged) << "ID " << nId << ": " << s;
        // The stored text itself has a '?' only where a question ends.
        for (size_t p = s.find('?'); p != std::string::npos; p = s.find('?', p + 1))
            EXPECT_TRUE(p + 1 == s.size() || s[p + 1] == ' ') << "ID " << nId << ": " << s;
    }
}

TEST_F(Catalogue, BlanksAtTheEdgesOnlyWhereTheyBelong)
{
    const std::set<unsigned> singleBlank = {112, 212, 312, 412, 512, 612, 712};
    const std::set<unsigned> endsWithBlank = {1411, 1511, 1611, 1711};
    const std::set<unsigned> beginsWithBlank = {1412};

    for (const CatalogueEntry& e : *s_entries) {
        if (singleBlank.count(e.nId)) {
            EXPECT_EQ(e.sUtf8, " ") << "ID " << e.nId;
            continue;
        }
        EXPECT_EQ(LeadingBlanks(e.sUtf8), beginsWithBlank.count(e.nId) ? 1u : 0u)
            << "ID " << e.nId;
        EXPECT_EQ(TrailingBlanks(e.sUtf8), endsWithBlank.count(e.nId) ? 1u : 0u)
            << "ID " << e.nId;
    }
}

TEST_F(Catalogue, JoinOfMessages11And12HasTheRightBlanks)
{
    // Message 12 is appended to message 11 with nothing between.
    const struct {
        unsigned nLanguage;
        size_t nBlanks;
    } cases[] = {{15, 2}, {16, 1}, {17, 1}, {18, 1}};
    for (const auto& c : cases) {
        std::string s11 = Text((c.nLanguage - 1) * 100 + 11);
        std::string s12 = Text((c.nLanguage - 1) * 100 + 12);
        ASSERT_GT(s11.size(), 1u);
        ASSERT_GT(s12.size(), 1u);
        EXPECT_EQ(TrailingBlanks(s11) + LeadingBlanks(s12), c.nBlanks)
            << "language " << c.nLanguage;
        std::string joined = s11 + s12;
        EXPECT_EQ(joined.find("   "), std::string::npos) << "language " << c.nLanguage;
    }
}

TEST_F(Catalogue, OnlyTheJapaneseRestartNoticeBreaksALine)
{
    for (const CatalogueEntry& e : *s_entries) {
        int nBreaks = CountOf(e.sUtf8, "\n");
        EXPECT_EQ(nBreaks, e.nId == 1111 ? 1 : 0) << "ID " << e.nId;
        for (char c : e.sUtf8) {
            unsigned char u = static_cast<unsigned char>(c);
            EXPECT_FALSE(u < 0x20 && c != '\n') << "control character in ID " << e.nId;
            EXPECT_NE(c, '"') << "double quote in ID " << e.nId;
        }
    }
}

// ---------------------------------------------------------------------------
// Fitting the ANSI code page of the language

TEST_F(Catalogue, EveryTextConvertsToItsCodePageAndFitsItsBuffer)
{
    for (const CatalogueEntry& e : *s_entries) {
        unsigned nCp = CodePageOfLanguage(LanguageOfId(e.nId));
        ASSERT_NE(nCp, 0u) << "ID " << e.nId;
        std::string sAnsi;
        ASSERT_TRUE(Utf8ToCodePage(e.sUtf8, nCp, &sAnsi))
            << "ID " << e.nId << " has a character outside code page " << nCp;
        bool bCaption = MessageOfId(e.nId) == 2;
        // Load limits: capacity 256 for texts and 80 for captions, less the NUL.
        EXPECT_LE(sAnsi.size(), bCaption ? 79u : 255u) << "ID " << e.nId;
        // The catalogue's own budget, well inside those limits.
        EXPECT_LE(sAnsi.size(), bCaption ? 10u : 247u) << "ID " << e.nId;
        EXPECT_FALSE(sAnsi.empty()) << "ID " << e.nId;
    }
}

TEST_F(Catalogue, AnsiImageInItsOwnCodePageIsTheExactConversion)
{
    // What the host stand-in of LoadStringA hands out on a system of the
    // language's own code page must be the lossless conversion.
    for (unsigned nCp : {1252u, 932u, 936u, 949u, 1251u, 1250u}) {
        std::map<unsigned, std::string> image = CatalogueForCodePage(*s_entries, nCp);
        EXPECT_EQ(image.size(), s_entries->size());
        for (const CatalogueEntry& e : *s_entries) {
            if (CodePageOfLanguage(LanguageOfId(e.nId)) != nCp)
                continue;
            std::string sWant;
            ASSERT_TRUE(Utf8ToCodePage(e.sUtf8, nCp, &sWant));
            EXPECT_EQ(image[e.nId], sWant) << "ID " << e.nId << " in code page " << nCp;
        }
    }
}

// ---------------------------------------------------------------------------
// The compiled resource

struct ResResource {
    bool bNumericType;
    unsigned nType;
    bool bNumericName;
    unsigned nName;
    unsigned nLangId;
    std::vector<uint8_t> data;
};

unsigned U16(const std::vector<uint8_t>& b, size_t p) { return b[p] | (b[p + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t p)
{
    return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (static_cast<uint32_t>(b[p + 3]) << 24);
}

// A type or name field: 0xFFFF and an ordinal, or a NUL-terminated UTF-16
// string.
bool ReadNameOrOrdinal(const std::vector<uint8_t>& b, size_t* pPos, size_t nEnd, bool* pNumeric,
                       unsigned* pValue)
{
    size_t p = *pPos;
    if (p + 2 > nEnd)
        return false;
    if (U16(b, p) == 0xFFFF) {
        if (p + 4 > nEnd)
            return false;
        *pNumeric = true;
        *pValue = U16(b, p + 2);
        *pPos = p + 4;
        return true;
    }
    *pNumeric = false;
    *pValue = 0;
    while (p + 2 <= nEnd && U16(b, p) != 0)
        p += 2;
    if (p + 2 > nEnd)
        return false;
    *pPos = p + 2;
    return true;
}

bool ReadResFile(const std::string& sPath, std::vector<ResResource>* pOut, std::string* pErr)
{
    std::ifstream f(sPath, std::ios::binary);
    if (!f) {
        *pErr = "cannot open " + sPath;
        return false;
    }
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    size_t pos = 0;
    bool bFirst = true;
    while (pos < b.size()) {
        if (pos + 8 > b.size()) {
            *pErr = "truncated header at " + std::to_string(pos);
            return false;
        }
        uint32_t nDataSize = U32(b, pos);
        uint32_t nHeaderSize = U32(b, pos + 4);
        size_t nHeaderEnd = pos + nHeaderSize;
        if (nHeaderSize < 32 || nHeaderEnd > b.size() || nHeaderEnd + nDataSize > b.size()) {
            *pErr = "bad sizes at " + std::to_string(pos);
            return false;
        }
        ResResource r;
        size_t p = pos + 8;
        if (!ReadNameOrOrdinal(b, &p, nHeaderEnd, &r.bNumericType, &r.nType) ||
            !ReadNameOrOrdinal(b, &p, nHeaderEnd, &r.bNumericName, &r.nName)) {
            *pErr = "bad type or name at " + std::to_string(pos);
            return false;
        }
        p = (p + 3) & ~static_cast<size_t>(3);
        // DataVersion, MemoryFlags, LanguageId, Version, Characteristics
        if (p + 16 != nHeaderEnd) {
            *pErr = "header size does not match its fields at " + std::to_string(pos);
            return false;
        }
        r.nLangId = U16(b, p + 6);
        r.data.assign(b.begin() + nHeaderEnd, b.begin() + nHeaderEnd + nDataSize);
        // The file opens with an empty marker entry of type 0.
        bool bMarker = bFirst && nDataSize == 0 && r.bNumericType && r.nType == 0;
        if (!bMarker)
            pOut->push_back(r);
        bFirst = false;
        pos = (nHeaderEnd + nDataSize + 3) & ~static_cast<size_t>(3);
    }
    return true;
}

bool Utf8ToUtf16(const std::string& s, std::u16string* pOut)
{
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::vector<char> in(s.begin(), s.end());
    std::vector<char> out(s.size() * 4 + 4);
    char* pIn = in.data();
    char* pOutBuf = out.data();
    size_t nIn = in.size();
    size_t nOut = out.size();
    size_t r = iconv(cd, &pIn, &nIn, &pOutBuf, &nOut);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || nIn != 0)
        return false;
    size_t nBytes = out.size() - nOut;
    pOut->clear();
    for (size_t i = 0; i + 1 < nBytes; i += 2)
        pOut->push_back(static_cast<char16_t>(
            static_cast<unsigned char>(out[i]) | (static_cast<unsigned char>(out[i + 1]) << 8)));
    return true;
}

std::string ShellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

TEST_F(Catalogue, CompiledResourceHoldsExactlyTheSourceTexts)
{
#ifdef WINDRES_PATH
    const std::string sWindres = WINDRES_PATH;
#else
    const std::string sWindres;
#endif
    if (sWindres.empty())
        GTEST_SKIP() << "no resource compiler configured (WINDRES_PATH)";
    if (access(sWindres.c_str(), X_OK) != 0)
        GTEST_SKIP() << "resource compiler not found: " << sWindres;

    const std::string sRes = (std::filesystem::temp_directory_path() /
                              ("catalogue_test_" + std::to_string(getpid()) + ".res"))
                                 .string();
    const std::string sCmd = ShellQuote(sWindres) + " -i " + ShellQuote(CATALOGUE_RC_PATH) +
                             " -O res -o " + ShellQuote(sRes) + " 2>&1";
    int rc = std::system(sCmd.c_str());
    ASSERT_EQ(rc, 0) << sCmd;

    std::vector<ResResource> resources;
    std::string sErr;
    bool bRead = ReadResFile(sRes, &resources, &sErr);
    std::remove(sRes.c_str());
    ASSERT_TRUE(bRead) << sErr;

    // ID -> (language ID, text), gathered from the string blocks.
    std::map<unsigned, std::pair<unsigned, std::u16string>> compiled;
    for (const ResResource& r : resources) {
        ASSERT_TRUE(r.bNumericType && r.nType == 6) << "resource other than a string table";
        ASSERT_TRUE(r.bNumericName && r.nName >= 1) << "string block without a number";
        size_t p = 0;
        for (unsigned k = 0; k < 16; ++k) {
            ASSERT_LE(p + 2, r.data.size()) << "block " << r.nName << " ends early";
            unsigned nLen = U16(r.data, p);
            p += 2;
            ASSERT_LE(p + 2 * nLen, r.data.size()) << "block " << r.nName << " ends early";
            if (nLen == 0)
                continue;
            std::u16string s;
            for (unsigned j = 0; j < nLen; ++j)
                s.push_back(static_cast<char16_t>(U16(r.data, p + 2 * j)));
            p += 2 * nLen;
            unsigned nId = (r.nName - 1) * 16 + k;
            EXPECT_EQ(compiled.count(nId), 0u) << "ID " << nId << " compiled twice";
            compiled[nId] = {r.nLangId, s};
        }
        EXPECT_EQ(p, r.data.size()) << "block " << r.nName << " has bytes after 16 strings";
    }

    EXPECT_EQ(compiled.size(), s_entries->size());
    for (const CatalogueEntry& e : *s_entries) {
        auto it = compiled.find(e.nId);
        if (it == compiled.end()) {
            ADD_FAILURE() << "ID " << e.nId << " missing from the compiled resource";
            continue;
        }
        std::u16string sWant;
        ASSERT_TRUE(Utf8ToUtf16(e.sUtf8, &sWant)) << "ID " << e.nId;
        EXPECT_EQ(it->second.first, e.nLangId) << "ID " << e.nId;
        EXPECT_TRUE(it->second.second == sWant) << "ID " << e.nId << " compiled differently";
    }
}


// ---------------------------------------------------------------------------
// The host-side readers themselves

class TempFile {
public:
    explicit TempFile(const std::string& sContent)
    {
        static int s_nSeq = 0;
        m_sPath = (std::filesystem::temp_directory_path() /
                   ("catalogue_support_" + std::to_string(getpid()) + "_" +
                    std::to_string(++s_nSeq) + ".rc"))
                      .string();
        std::ofstream f(m_sPath, std::ios::binary);
        f << sContent;
    }
    ~TempFile() { std::remove(m_sPath.c_str()); }
    const std::string& Path() const { return m_sPath; }

private:
    std::string m_sPath;
};

TEST(CatalogueReader, ParsesTablesAndEscapes)
{
    const std::string sSrc =
        "#pragma code_page(65001)\n"
        "// comment with \"quotes\" and , commas\n"
        "/* block\n   comment */\n"
        "LANGUAGE 0x19, 0x01\n"
        "STRINGTABLE\n"
        "BEGIN\n"
        "    1402, \"\u041f\u0440\u0438\u043c\"\n"
        "    1411, \"a\\nb \"   // trailing comment\n"
        "    1412 \" \"\"q\"\"\\\\\\t\"\n"
        "END\n"
        "LANGUAGE 4, 2\n"
        "STRINGTABLE DISCARDABLE { 0x10, \"x//y\" }\n";
    TempFile f(sSrc);
    std::vector<CatalogueEntry> got;
    std::string sErr;
    ASSERT_TRUE(ReadCatalogue(f.Path(), &got, &sErr)) << sErr;
    const std::vector<CatalogueEntry> want = {
        {0x0419, 1402, "\u041f\u0440\u0438\u043c"},
        {0x0419, 1411, "a\nb "},
        {0x0419, 1412, " \"q\"\\\t"},
        {0x0804, 16, "x//y"},
    };
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].nLangId, want[i].nLangId) << i;
        EXPECT_EQ(got[i].nId, want[i].nId) << i;
        EXPECT_EQ(got[i].sUtf8, want[i].sUtf8) << i;
    }
}

TEST(CatalogueReader, RefusesMalformedSources)
{
    const struct {
        const char* pszWhy;
        const char* pszSrc;
    } cases[] = {
        {"table before LANGUAGE", "STRINGTABLE\nBEGIN\n 1, \"a\"\nEND\n"},
        {"unknown escape", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1, \"a\\qb\"\nEND\n"},
        {"unterminated string", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1, \"ab\nEND\n"},
        {"missing END", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1, \"a\"\n"},
        {"missing BEGIN", "LANGUAGE 9, 1\nSTRINGTABLE\n 1, \"a\"\nEND\n"},
        {"symbolic ID", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n IDS_X, \"a\"\nEND\n"},
        {"ID without text", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 1, 2\nEND\n"},
        {"ID too large", "LANGUAGE 9, 1\nSTRINGTABLE\nBEGIN\n 65536, \"a\"\nEND\n"},
        {"LANGUAGE with one number", "LANGUAGE 9\nSTRINGTABLE\nBEGIN\n 1, \"a\"\nEND\n"},
        {"stray word", "LANGUAGE 9, 1\nFOO\n"},
        {"unterminated comment", "LANGUAGE 9, 1\n/* open\n"},
    };
    for (const auto& c : cases) {
        TempFile f(c.pszSrc);
        std::vector<CatalogueEntry> got;
        std::string sErr;
        EXPECT_FALSE(ReadCatalogue(f.Path(), &got, &sErr)) << c.pszWhy;
        EXPECT_FALSE(sErr.empty()) << c.pszWhy;
    }
    std::vector<CatalogueEntry> got;
    std::string sErr;
    EXPECT_FALSE(ReadCatalogue("/nonexistent/catalogue.rc", &got, &sErr));
}

TEST(CatalogueCodePages, LanguageNumbersMapToTheirCodePages)
{
    const std::pair<unsigned, unsigned> cases[] = {
        {0, 0},     {1, 1252},  {2, 1252},  {8, 1252},  {9, 1252},  {11, 1252}, {12, 932},
        {13, 936},  {14, 949},  {15, 1251}, {16, 1250}, {17, 1250}, {18, 1250}, {19, 0},
        {65535, 0},
    };
    for (const auto& [nLang, nCp] : cases)
        EXPECT_EQ(CodePageOfLanguage(nLang), nCp) << "language " << nLang;
}

TEST(CatalogueCodePages, ConvertsOrRefusesEachCharacter)
{
    const struct {
        const char* pszUtf8;
        unsigned nCp;
        bool bOk;
        const char* pszAnsi;
    } cases[] = {
        {"Note %s", 1252, true, "Note %s"},
        {"Anm\u00e4rkning", 1252, true, "Anm\xe4rkning"},
        {"Anm\u00e4rkning", 1251, false, ""},
        {"Pozn\u00e1mka \u0159", 1250, true, "Pozn\xe1mka \xf8"},
        {"\u0159", 1252, false, ""},
        {"\u041f\u0440\u0438", 1251, true, "\xcf\xf0\xe8"},
        {"\u041f", 1250, false, ""},
        {"\u6ce8\u610f", 932, true, "\x92\x8d\x88\xd3"},
        {"\u6ce8\u610f", 936, true, "\xd7\xa2\xd2\xe2"},
        {"\uc8fc\uc758", 949, true, "\xc1\xd6\xc0\xc7"},
        {"\uc8fc\uc758", 932, false, ""},
        {"\uff7e\uff6f\n", 932, true, "\xbe\xaf\n"},   // half-width katakana: one byte each
        {"\uff7e", 936, false, ""},
        {"a\xff", 1252, false, ""},                    // not UTF-8
        {"a", 437, false, ""},                         // code page not served
    };
    for (const auto& c : cases) {
        std::string out;
        bool bOk = Utf8ToCodePage(c.pszUtf8, c.nCp, &out);
        EXPECT_EQ(bOk, c.bOk) << c.pszUtf8 << " to " << c.nCp;
        if (bOk && c.bOk) {
            EXPECT_EQ(out, c.pszAnsi) << c.pszUtf8 << " to " << c.nCp;
        }
    }
}

TEST(CatalogueCodePages, ImageReplacesMissingCharactersWithQuestionMarks)
{
    const std::vector<CatalogueEntry> entries = {
        {0x0419, 1402, "\u041f\u0440\u0438\u043c\u0435\u0447\u0430\u043d\u0438\u0435"},
        {0x0411, 1111, "PC\u306e\uff7e\n%s\u3002"},
        {0x0415, 1502, "\u0141\u00f3d\u017a"},
        {0x0409, 2, "Note"},
        {0x0409, 3, "bad \xff byte"},
    };
    const struct {
        unsigned nCp;
        std::map<unsigned, std::string> want;
    } cases[] = {
        {1252, {{1402, "??????????"}, {1111, "PC??\n%s?"}, {1502, "?\xf3" "d?"},
                {2, "Note"}, {3, "bad ? byte"}}},
        {932, {{1402, "\x84\x50\x84\x82\x84\x79\x84\x7d\x84\x75\x84\x89\x84\x70\x84\x7e\x84"
                      "\x79\x84\x75"},
               {1111, "PC\x82\xcc\xbe\n%s\x81\x42"}, {1502, "??d?"}, {2, "Note"},
               {3, "bad ? byte"}}},
        {1250, {{1402, "??????????"}, {1111, "PC??\n%s?"}, {1502, "\xa3\xf3" "d\x9f"},
                {2, "Note"}, {3, "bad ? byte"}}},
    };
    for (const auto& c : cases) {
        std::map<unsigned, std::string> got = CatalogueForCodePage(entries, c.nCp);
        EXPECT_EQ(got.size(), c.want.size()) << c.nCp;
        for (const auto& [nId, sWant] : c.want)
            EXPECT_EQ(got[nId], sWant) << "ID " << nId << " in code page " << c.nCp;
    }
}

}  // namespace
