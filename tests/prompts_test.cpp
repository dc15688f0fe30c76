// Checks of the install question, the restart notice and the platform notice
// (src/prompts). Most tests load the real catalogue (res/catalogue.rc) as
// LoadStringA would hand it out on a system of the language's own ANSI code
// page, and build the texts they expect from those entries themselves. A
// second set uses a made-up string table whose every entry names its own ID,
// so that a box shows exactly which IDs went into it; a third uses oversize
// entries to check where loads are cut.

#include "launcher_fixture.h"
#include "support/catalogue.h"
#include "../src/prompts/prompts.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

const char kMenuExe[] = "Start.exe";
const DWORD kVersion5 = (DWORD)5 << 16;   // Version=5 in the settings file

enum BoxKind {
    kWarning,     // message 1, a blank line, and the restart text; 0x31
    kQuestion1,   // message 1 as loaded; 0x21
    kQuestion3,   // message 3 with the version text in its places; 0x21
    kNotice,      // message 11 with the CD menu program; 0x30
};

const UINT kWarningFlags = 0x31;    // MB_OKCANCEL | MB_ICONEXCLAMATION
const UINT kQuestionFlags = 0x21;   // MB_OKCANCEL | MB_ICONQUESTION
const UINT kNoticeFlags = 0x30;     // MB_OK | MB_ICONEXCLAMATION
const UINT kPlatformFlags = 0x20;   // MB_OK | MB_ICONQUESTION

// String ID of a message in a language, reduced to 16 bits.
UINT Id(unsigned nLanguage, unsigned nMessage)
{
    // Unsigned 32-bit arithmetic wraps modulo a multiple of 65536.
    return (nLanguage * 100u + nMessage - 100u) & 0xFFFF;
}

// Every "%s" of sFormat replaced by sArg.
std::string Fill(const std::string &sFormat, const std::string &sArg)
{
    std::string r;
    for (size_t i = 0; i < sFormat.size(); ++i) {
        if (sFormat[i] == '%' && i + 1 < sFormat.size() && sFormat[i + 1] == 's') {
            r += sArg;
            ++i;
        } else {
            r += sFormat[i];
        }
    }
    return r;
}

size_t Count(const std::string &s, const std::string &sPart)
{
    size_t n = 0;
    for (size_t p = s.find(sPart); p != std::string::npos; p = s.find(sPart, p + 1))
        ++n;
    return n;
}

bool EndsWith(const std::string &s, const std::string &sTail)
{
    return s.size() >= sTail.size() && s.compare(s.size() - sTail.size(), sTail.size(), sTail) == 0;
}

std::vector<WORD> Languages(std::initializer_list<std::pair<WORD, WORD>> ranges)
{
    std::vector<WORD> r;
    for (auto [a, b] : ranges)
        for (WORD w = a; w <= b; ++w)
            r.push_back(w);
    return r;
}

const std::vector<WORD> kAllLanguages = Languages({{1, 18}});
const std::vector<WORD> kNotEastAsian = Languages({{1, 11}, {14, 18}});
const std::vector<WORD> kEastAsian = {12, 13};
const std::vector<WORD> kNoEntries = {0, 19};

// ---------------------------------------------------------------------------
// Fixture: the catalogue source, read once

class Prompts : public LauncherTest {
protected:
    static void SetUpTestSuite()
    {
        s_entries = new std::vector<CatalogueEntry>;
        s_error = new std::string;
        s_bRead = ReadCatalogue(CATALOGUE_RC_PATH, s_entries, s_error);
    }
    static void TearDownTestSuite()
    {
        delete s_entries;
        delete s_error;
    }

    void SetUp() override
    {
        LauncherTest::SetUp();
        ASSERT_TRUE(s_bRead) << *s_error;
        ASSERT_FALSE(s_entries->empty());
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        LauncherSettings.dwRequiredVersion = kVersion5;
    }

    // The string table as a system of the language's code page would load
    // it. A language without entries gets the Western table, so that every
    // other language's entries are there to be picked by a wrong ID.
    void UseLanguage(WORD wLanguage)
    {
        unsigned nCp = CodePageOfLanguage(wLanguage);
        m_strings = CatalogueForCodePage(*s_entries, nCp ? nCp : 1252);
        fake::W().strings = m_strings;
        LauncherSettings.wLanguage = wLanguage;
    }

    // Catalogue entry of message n in the current language, empty if none.
    std::string Entry(unsigned nMessage) const
    {
        auto it = m_strings.find(Id(LauncherSettings.wLanguage, nMessage));
        return it == m_strings.end() ? std::string() : it->second;
    }

    std::string Caption() const { return Entry(2); }

    std::string ExpectedText(BoxKind kind) const
    {
        WORD w = LauncherSettings.wLanguage;
        bool bWith12 = w >= 15 && w <= 18;
        switch (kind) {
        case kWarning:
            return Entry(1) + "\n\n" + Fill(Entry(11) + (bWith12 ? Entry(12) : ""), LauncherSettings.szMenuExe);
        case kQuestion1:
            return Entry(1);
        case kQuestion3:
            return Fill(Entry(3), "5");
        case kNotice:
            return Fill(Entry(11), LauncherSettings.szMenuExe);
        }
        return "";
    }

    static UINT ExpectedFlags(BoxKind kind)
    {
        switch (kind) {
        case kWarning: return kWarningFlags;
        case kQuestion1:
        case kQuestion3: return kQuestionFlags;
        case kNotice: return kNoticeFlags;
        }
        return 0;
    }

    // Owner-less box with a caption given (not null).
    static void ExpectOwnerless(const fake::MessageBoxCall &b)
    {
        EXPECT_EQ(nullptr, b.hOwner);
        EXPECT_FALSE(b.bCaptionNull);
    }

    static std::vector<CatalogueEntry> *s_entries;
    static std::string *s_error;
    static bool s_bRead;
    std::map<unsigned, std::string> m_strings;
};

std::vector<CatalogueEntry> *Prompts::s_entries;
std::string *Prompts::s_error;
bool Prompts::s_bRead;

// ---------------------------------------------------------------------------
// The boxes of AskInstallAcrobat, language by language, with the real
// catalogue

struct AskCase {
    const char *szName;
    std::vector<WORD> languages;
    int bWin95A;
    int messageNo;
    int nFirstAnswer;             // what the platform gives for the first box
    std::vector<BoxKind> boxes;   // what is shown, in order
};

const AskCase kAskCases[] = {
    // No reader, not Windows 95 A: one warning that carries the restart text.
    {"missing_warning_ok", kNotEastAsian, 0, 1, IDOK, {kWarning}},
    {"missing_warning_cancel", kNotEastAsian, 0, 1, IDCANCEL, {kWarning}},
    {"missing_warning_not_shown", {1, 2, 15}, 0, 1, 0, {kWarning}},
    // Japanese and Chinese: the question, and the restart notice after OK.
    {"missing_east_asian_ok", kEastAsian, 0, 1, IDOK, {kQuestion1, kNotice}},
    {"missing_east_asian_cancel", kEastAsian, 0, 1, IDCANCEL, {kQuestion1}},
    {"missing_east_asian_not_shown", kEastAsian, 0, 1, 0, {kQuestion1}},
    // Windows 95 A: the question alone, never a restart text.
    {"missing_win95a_ok", kAllLanguages, 1, 1, IDOK, {kQuestion1}},
    {"missing_win95a_cancel", {1, 12, 13, 15}, 1, 1, IDCANCEL, {kQuestion1}},
    {"missing_win95a_any_nonzero_flag", {1, 12, 13}, 2, 1, IDOK, {kQuestion1}},
    // Older reader: the question alone, bar Japanese and Chinese on a
    // system other than Windows 95 A.
    {"older_ok", kNotEastAsian, 0, 3, IDOK, {kQuestion3}},
    {"older_cancel", kNotEastAsian, 0, 3, IDCANCEL, {kQuestion3}},
    {"older_not_shown", {1, 9}, 0, 3, 0, {kQuestion3}},
    {"older_win95a_ok", kAllLanguages, 1, 3, IDOK, {kQuestion3}},
    {"older_east_asian_ok", kEastAsian, 0, 3, IDOK, {kQuestion3, kNotice}},
    {"older_east_asian_cancel", kEastAsian, 0, 3, IDCANCEL, {kQuestion3}},
    {"older_east_asian_not_shown", kEastAsian, 0, 3, 0, {kQuestion3}},
    // Language numbers without entries: empty texts and captions.
    {"no_entries_missing", kNoEntries, 0, 1, IDOK, {kWarning}},
    {"no_entries_missing_win95a", kNoEntries, 1, 1, IDCANCEL, {kQuestion1}},
    {"no_entries_older", kNoEntries, 0, 3, IDOK, {kQuestion3}},
};

class AskInstall : public Prompts, public ::testing::WithParamInterface<AskCase> {};

TEST_P(AskInstall, ShowsTheBoxesOfTheCaseAndReturnsTheFirstButton)
{
    const AskCase &c = GetParam();
    for (WORD wLanguage : c.languages) {
        SCOPED_TRACE("language " + std::to_string(wLanguage));
        fake::Reset();
        UseLanguage(wLanguage);
        LauncherSettings.bWin95A = c.bWin95A;
        // A second box, if any, answers otherwise than the first, so that a
        // result taken from the wrong box shows.
        fake::W().boxAnswers = {c.nFirstAnswer, c.nFirstAnswer == IDCANCEL ? IDOK : IDCANCEL};

        if (wLanguage >= 1 && wLanguage <= 18) {
            // The entries the boxes are made of are really there.
            ASSERT_FALSE(Entry(1).empty());
            ASSERT_FALSE(Caption().empty());
            ASSERT_EQ(1u, Count(Entry(11), "%s"));
        }

        EXPECT_EQ(c.nFirstAnswer, AskInstallAcrobat(fake::TestInstance(), c.messageNo, 2));

        const auto &boxes = fake::W().boxes;
        ASSERT_EQ(c.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            SCOPED_TRACE("box " + std::to_string(i));
            ExpectOwnerless(boxes[i]);
            EXPECT_EQ(ExpectedText(c.boxes[i]), boxes[i].sText);
            EXPECT_EQ(Caption(), boxes[i].sCaption);
            EXPECT_EQ(ExpectedFlags(c.boxes[i]), boxes[i].uType);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AskInstall, ::testing::ValuesIn(kAskCases),
                         [](const ::testing::TestParamInfo<AskCase> &i) { return std::string(i.param.szName); });

// ---------------------------------------------------------------------------
// The composed texts, checked against the wording of the catalogue

TEST_F(Prompts, EnglishWarningIsMessage1BlankLineAndRestartTextWithTheMenuProgram)
{
    UseLanguage(1);
    EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(1u, fake::W().boxes.size());
    const fake::MessageBoxCall &b = fake::W().boxes[0];
    EXPECT_EQ("Adobe Acrobat Reader is not installed. You can not open this file without Adobe Acrobat Reader. "
              "Do you want to install Adobe Acrobat Reader?\n\n"
              "After the Acrobat Reader software is installed you may need to restart your PC. "
              "Restart it and run the CD Start.exe program to display the CD menu. "
              "With Acrobat installed, you can view any PDF documents on the CD.",
              b.sText);
    EXPECT_EQ("Note", b.sCaption);
    EXPECT_EQ(kWarningFlags, b.uType);
    ExpectOwnerless(b);
}

// Message 12 follows message 11 with nothing put between; the blanks at the
// join are those of the entries.
struct JoinCase {
    WORD wLanguage;
    const char *szMore;   // message 12, as written in the catalogue source
    size_t nBlanks;       // blanks at the join
};

const JoinCase kJoins[] = {
    {15, " С помощью программы Acrobat Reader можно просматривать любые документы в формате PDF.", 2},
    {16, "Po zainstalowaniu programu Acrobat, możesz przeglądać dowolne dokumenty PDF zapisane na CD.", 1},
    {17, "Az Acrobat feltelepítésével megtekintheti a PDF file-okat.", 1},
    {18, "Instalovaný Acrobat Reader vám umožní prohlížet veškeré PDF dokumenty na CD ROM.", 1},
};

TEST_F(Prompts, WarningAppendsMessage12WithTheBlanksOfTheJoin)
{
    for (const JoinCase &c : kJoins) {
        SCOPED_TRACE("language " + std::to_string(c.wLanguage));
        fake::Reset();
        UseLanguage(c.wLanguage);
        std::string sMore;
        ASSERT_TRUE(Utf8ToCodePage(c.szMore, CodePageOfLanguage(c.wLanguage), &sMore));

        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const std::string &sText = fake::W().boxes[0].sText;

        ASSERT_TRUE(EndsWith(sText, sMore)) << sText;
        std::string sBefore = sText.substr(0, sText.size() - sMore.size());
        EXPECT_TRUE(EndsWith(sBefore, Fill(Entry(11), kMenuExe)));
        // Count the blanks on both sides of the join.
        std::string sJoin = sBefore + sMore.substr(0, sMore.find_first_not_of(' '));
        size_t nBlanks = sJoin.size() - 1 - sJoin.find_last_not_of(' ');
        EXPECT_EQ(c.nBlanks, nBlanks);
        EXPECT_EQ(1u, Count(sText, kMenuExe));
        EXPECT_EQ(0u, Count(sText, "%s"));
        EXPECT_EQ(0u, Count(sText, "\n\n\n"));
        EXPECT_EQ(Entry(1) + "\n\n", sText.substr(0, Entry(1).size() + 2));
    }
}

// German and the other languages whose message 12 is a lone blank: the
// warning ends with the last character of message 11.
TEST_F(Prompts, WarningOfLanguages2To8LeavesOutTheirBlankMessage12)
{
    for (WORD w : Languages({{2, 8}})) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        ASSERT_EQ(" ", Entry(12));
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const std::string &sText = fake::W().boxes[0].sText;
        std::string sRestart = Fill(Entry(11), kMenuExe);
        ASSERT_FALSE(sRestart.empty());
        EXPECT_NE(' ', sRestart.back());
        EXPECT_TRUE(EndsWith(sText, sRestart)) << sText;
        EXPECT_EQ(sRestart.back(), sText.back());
    }
}

TEST_F(Prompts, JapaneseRestartNoticeFollowsOkOnTwoLines)
{
    UseLanguage(12);
    fake::W().boxAnswers = {IDOK};
    EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(2u, fake::W().boxes.size());
    EXPECT_EQ(Entry(1), fake::W().boxes[0].sText);
    EXPECT_EQ(0u, Count(fake::W().boxes[0].sText, kMenuExe));
    const std::string &sNotice = fake::W().boxes[1].sText;
    ASSERT_EQ(1u, Count(sNotice, "\n"));
    std::string sFirst = sNotice.substr(0, sNotice.find('\n'));
    std::string sSecond = sNotice.substr(sNotice.find('\n') + 1);
    std::string sFirstLine, sSecondLine;
    ASSERT_TRUE(Utf8ToCodePage("Acrobat Readerのｾｯﾄｱｯﾌﾟが終了すると、PCの再起動を要求することがあります。", 932, &sFirstLine));
    ASSERT_TRUE(Utf8ToCodePage("PCを再起動した後、CDの中のStart.exeを実行してCDﾒﾆｭｰを開いて下さい。", 932, &sSecondLine));
    EXPECT_EQ(sFirstLine, sFirst);
    EXPECT_EQ(sSecondLine, sSecond);
    std::string sCaption;
    ASSERT_TRUE(Utf8ToCodePage("注意", 932, &sCaption));
    EXPECT_EQ(sCaption, fake::W().boxes[0].sCaption);
    EXPECT_EQ(sCaption, fake::W().boxes[1].sCaption);
}

// The version text is the upper 16 bits of the required version, unsigned,
// in decimal, in both places of message 3 (in the one place of Danish).
struct VersionCase {
    DWORD dwRequired;
    WORD wLanguage;
    const char *szText;
};

const VersionCase kVersionTexts[] = {
    {kVersion5, 1, "If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?"},
    {kVersion5, 9, "Vil du installere Adobe Acrobat Reader 5?"},
    {0x0005FFFF, 1, "If possible, install Acrobat5. Do you want to install Adobe Acrobat Reader 5?"},
    {0x000A0000, 1, "If possible, install Acrobat10. Do you want to install Adobe Acrobat Reader 10?"},
    {0x80000000, 1, "If possible, install Acrobat32768. Do you want to install Adobe Acrobat Reader 32768?"},
    {0xFFFF0000, 1, "If possible, install Acrobat65535. Do you want to install Adobe Acrobat Reader 65535?"},
    {0xFFFF0000, 9, "Vil du installere Adobe Acrobat Reader 65535?"},
    {0x0000FFFF, 1, "If possible, install Acrobat0. Do you want to install Adobe Acrobat Reader 0?"},
};

TEST_F(Prompts, OlderReaderQuestionNamesTheRequiredVersion)
{
    for (const VersionCase &c : kVersionTexts) {
        SCOPED_TRACE(::testing::Message() << "language " << c.wLanguage << ", version 0x" << std::hex << c.dwRequired);
        fake::Reset();
        UseLanguage(c.wLanguage);
        LauncherSettings.dwRequiredVersion = c.dwRequired;
        EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), 3, 2));
        ASSERT_EQ(1u, fake::W().boxes.size());
        EXPECT_EQ(c.szText, fake::W().boxes[0].sText);
        EXPECT_EQ(kQuestionFlags, fake::W().boxes[0].uType);
    }
}

TEST_F(Prompts, LanguagesWithoutEntriesShowEmptyTextsAndCaptions)
{
    for (WORD w : kNoEntries) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        AskInstallAcrobat(fake::TestInstance(), 3, 2);
        ShowPlatformNotice(fake::TestInstance(), 4, 2);
        const auto &b = fake::W().boxes;
        ASSERT_EQ(3u, b.size());
        EXPECT_EQ("\n\n", b[0].sText);
        EXPECT_EQ(kWarningFlags, b[0].uType);
        EXPECT_EQ("", b[1].sText);
        EXPECT_EQ(kQuestionFlags, b[1].uType);
        EXPECT_EQ("", b[2].sText);
        EXPECT_EQ(kPlatformFlags, b[2].uType);
        for (const auto &x : b) {
            EXPECT_EQ("", x.sCaption);
            ExpectOwnerless(x);
        }
    }
}

// ---------------------------------------------------------------------------
// ShowPlatformNotice with the real catalogue

TEST_F(Prompts, PlatformNoticeShowsMessage4UnderTheCaption)
{
    for (WORD w : kAllLanguages) {
        SCOPED_TRACE("language " + std::to_string(w));
        fake::Reset();
        UseLanguage(w);
        fake::W().boxAnswers = {0};
        ShowPlatformNotice(fake::TestInstance(), 4, 2);
        ASSERT_EQ(1u, fake::W().boxes.size());
        const fake::MessageBoxCall &b = fake::W().boxes[0];
        ExpectOwnerless(b);
        EXPECT_EQ(kPlatformFlags, b.uType);
        ASSERT_FALSE(Caption().empty());
        EXPECT_EQ(Caption(), b.sCaption);
        if (w <= 10) {
            ASSERT_FALSE(Entry(4).empty());
            EXPECT_EQ(Entry(4), b.sText);
        } else {
            EXPECT_EQ("", b.sText);
        }
        if (w == 1) {
            EXPECT_EQ("This application is for Windows 95/98/Me/NT/2000.", b.sText);
            EXPECT_EQ("Note", b.sCaption);
        }
    }
}

// ---------------------------------------------------------------------------
// Which string IDs go into which box: a made-up table where every entry
// names its own ID. Entries without a placeholder carry a "%%", which shows
// whether they went through the formatter. Message 12 has none, as it is
// formatted together with message 11.

class PromptIds : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        std::vector<unsigned> languages = {657, 65535};
        for (unsigned nLanguage = 0; nLanguage <= 19; ++nLanguage)
            languages.push_back(nLanguage);
        for (unsigned nLanguage : languages) {
            for (unsigned n = 1; n <= 12; ++n) {
                UINT uId = Id(nLanguage, n);
                std::string s = "<" + std::to_string(uId);
                if (n == 3)
                    s += ":%s:%s";
                else if (n == 11)
                    s += ":%s";
                else if (n != 12)
                    s += "%%";
                fake::W().strings[uId] = s + ">";
            }
        }
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        LauncherSettings.dwRequiredVersion = kVersion5;
    }
};

struct ShownBox {
    std::string sText;
    std::string sCaption;
    UINT uType;
};

struct IdCase {
    const char *szName;
    WORD wLanguage;
    int bWin95A;
    int messageNo;
    int captionNo;
    bool bPlatformNotice;        // ShowPlatformNotice rather than AskInstallAcrobat
    std::vector<ShownBox> boxes;
};

const IdCase kIdCases[] = {
    {"english_warning", 1, 0, 1, 2, false,
     {{"<1%%>\n\n<11:Start.exe>", "<2%%>", 0x31}}},
    {"german_warning_without_12", 2, 0, 1, 2, false,
     {{"<101%%>\n\n<111:Start.exe>", "<102%%>", 0x31}}},
    {"danish_warning_without_12", 9, 0, 1, 2, false,
     {{"<801%%>\n\n<811:Start.exe>", "<802%%>", 0x31}}},
    {"korean_warning_without_12", 14, 0, 1, 2, false,
     {{"<1301%%>\n\n<1311:Start.exe>", "<1302%%>", 0x31}}},
    {"russian_warning_with_12", 15, 0, 1, 2, false,
     {{"<1401%%>\n\n<1411:Start.exe><1412>", "<1402%%>", 0x31}}},
    {"czech_warning_with_12", 18, 0, 1, 2, false,
     {{"<1701%%>\n\n<1711:Start.exe><1712>", "<1702%%>", 0x31}}},
    {"language_0_warning", 0, 0, 1, 2, false,
     {{"<65437%%>\n\n<65447:Start.exe>", "<65438%%>", 0x31}}},
    // Far beyond the catalogue, the ID wraps at 16 bits: 656 * 100 + 1 is
    // 65601, ID 65; 65534 * 100 + 1 is 6553401, ID 65337.
    {"language_657_wraps", 657, 0, 1, 2, false,
     {{"<65%%>\n\n<75:Start.exe>", "<66%%>", 0x31}}},
    {"language_65535_wraps", 65535, 0, 3, 2, false,
     {{"<65339:5:5>", "<65338%%>", 0x21}}},
    {"language_19_warning", 19, 0, 1, 2, false,
     {{"<1801%%>\n\n<1811:Start.exe>", "<1802%%>", 0x31}}},
    {"japanese_question_and_notice", 12, 0, 1, 2, false,
     {{"<1101%%>", "<1102%%>", 0x21}, {"<1111:Start.exe>", "<1102%%>", 0x30}}},
    {"chinese_older_question_and_notice", 13, 0, 3, 2, false,
     {{"<1203:5:5>", "<1202%%>", 0x21}, {"<1211:Start.exe>", "<1202%%>", 0x30}}},
    {"japanese_win95a_question", 12, 1, 1, 2, false,
     {{"<1101%%>", "<1102%%>", 0x21}}},
    {"english_win95a_question", 1, 1, 1, 2, false,
     {{"<1%%>", "<2%%>", 0x21}}},
    {"russian_win95a_question", 15, 1, 1, 2, false,
     {{"<1401%%>", "<1402%%>", 0x21}}},
    {"english_older_question", 1, 0, 3, 2, false,
     {{"<3:5:5>", "<2%%>", 0x21}}},
    {"czech_older_question", 18, 0, 3, 2, false,
     {{"<1703:5:5>", "<1702%%>", 0x21}}},
    {"language_0_older_question", 0, 0, 3, 2, false,
     {{"<65439:5:5>", "<65438%%>", 0x21}}},
    // Messages other than 1 and 3 are shown as loaded; the caption is the
    // one asked for.
    {"other_message_as_loaded", 2, 1, 4, 12, false,
     {{"<104%%>", "<112>", 0x21}}},
    {"caption_as_asked", 1, 0, 1, 4, false,
     {{"<1%%>\n\n<11:Start.exe>", "<4%%>", 0x31}}},
    {"platform_notice_english", 1, 0, 4, 2, true,
     {{"<4%%>", "<2%%>", 0x20}}},
    {"platform_notice_czech", 18, 0, 4, 2, true,
     {{"<1704%%>", "<1702%%>", 0x20}}},
    {"platform_notice_language_0", 0, 0, 4, 2, true,
     {{"<65440%%>", "<65438%%>", 0x20}}},
    {"platform_notice_as_asked", 3, 0, 1, 11, true,
     {{"<201%%>", "<211:%s>", 0x20}}},
};

class PromptIdTable : public PromptIds, public ::testing::WithParamInterface<IdCase> {};

TEST_P(PromptIdTable, BoxesAreMadeOfExactlyTheseEntries)
{
    const IdCase &c = GetParam();
    LauncherSettings.wLanguage = c.wLanguage;
    LauncherSettings.bWin95A = c.bWin95A;
    if (c.bPlatformNotice)
        ShowPlatformNotice(fake::TestInstance(), c.messageNo, c.captionNo);
    else
        EXPECT_EQ(IDOK, AskInstallAcrobat(fake::TestInstance(), c.messageNo, c.captionNo));
    const auto &boxes = fake::W().boxes;
    ASSERT_EQ(c.boxes.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE("box " + std::to_string(i));
        EXPECT_EQ(c.boxes[i].sText, boxes[i].sText);
        EXPECT_EQ(c.boxes[i].sCaption, boxes[i].sCaption);
        EXPECT_EQ(c.boxes[i].uType, boxes[i].uType);
        EXPECT_EQ(nullptr, boxes[i].hOwner);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PromptIdTable, ::testing::ValuesIn(kIdCases),
                         [](const ::testing::TestParamInfo<IdCase> &i) { return std::string(i.param.szName); });

// Message 12 that loads empty adds nothing to the warning.
TEST_F(PromptIds, EmptyMessage12AddsNothing)
{
    fake::W().strings.erase(Id(16, 12));
    LauncherSettings.wLanguage = 16;
    AskInstallAcrobat(fake::TestInstance(), 1, 2);
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("<1501%%>\n\n<1511:Start.exe>", fake::W().boxes[0].sText);
}

// ---------------------------------------------------------------------------
// Load limits: texts are cut at 255 bytes and captions at 79

std::string Pattern(char cFirst, size_t nLength)
{
    std::string s;
    for (size_t i = 0; i < nLength; ++i)
        s += (char)(cFirst + i % 26);
    return s;
}

class PromptLimits : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        LauncherSettings.dwRequiredVersion = kVersion5;
    }

    // Oversize entries for one language: every text 300 bytes, with its
    // placeholders at the front, and a caption of 100 bytes.
    void Oversize(WORD wLanguage)
    {
        LauncherSettings.wLanguage = wLanguage;
        auto &s = fake::W().strings;
        s[Id(wLanguage, 1)] = Pattern('a', 300);
        s[Id(wLanguage, 2)] = Pattern('A', 100);
        s[Id(wLanguage, 3)] = "%s%s" + Pattern('a', 296);
        s[Id(wLanguage, 4)] = Pattern('A', 300);
        s[Id(wLanguage, 11)] = "%s" + Pattern('A', 298);
        s[Id(wLanguage, 12)] = Pattern('a', 300);
    }

    std::string Loaded(WORD wLanguage, unsigned nMessage, size_t nCut)
    {
        return fake::W().strings[Id(wLanguage, nMessage)].substr(0, nCut);
    }
};

TEST_F(PromptLimits, LongTextsAndCaptionsAreCut)
{
    struct Case {
        const char *szName;
        WORD wLanguage;
        int bWin95A;
        int messageNo;
        bool bPlatformNotice;
    };
    const Case cases[] = {
        {"warning", 1, 0, 1, false},
        {"warning_with_12", 17, 0, 1, false},
        {"question", 1, 1, 1, false},
        {"older_question", 2, 0, 3, false},
        {"question_and_notice", 13, 0, 1, false},
        {"platform_notice", 1, 0, 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.szName);
        fake::Reset();
        strcpy(LauncherSettings.szMenuExe, kMenuExe);
        Oversize(c.wLanguage);
        LauncherSettings.bWin95A = c.bWin95A;
        WORD w = c.wLanguage;
        std::string sCaption = Loaded(w, 2, 79);
        std::vector<std::pair<std::string, UINT>> expected;
        std::string sRestart = Fill(Loaded(w, 11, 255), kMenuExe);
        if (c.bPlatformNotice) {
            expected = {{Loaded(w, 4, 255), 0x20}};
            ShowPlatformNotice(fake::TestInstance(), c.messageNo, 2);
        } else {
            if (c.bWin95A == 0 && c.messageNo == 1 && w != 12 && w != 13)
                expected = {{Loaded(w, 1, 255) + "\n\n" +
                                 Fill(Loaded(w, 11, 255) + (w >= 15 ? Loaded(w, 12, 255) : ""), kMenuExe),
                             0x31}};
            else if (c.messageNo == 3)
                expected = {{Fill(Loaded(w, 3, 255), "5"), 0x21}};
            else
                expected = {{Loaded(w, 1, 255), 0x21}};
            if (w == 13 && c.bWin95A == 0)
                expected.push_back({sRestart, 0x30});
            AskInstallAcrobat(fake::TestInstance(), c.messageNo, 2);
        }
        const auto &boxes = fake::W().boxes;
        ASSERT_EQ(expected.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(expected[i].first, boxes[i].sText);
            EXPECT_EQ(expected[i].second, boxes[i].uType);
            EXPECT_EQ(sCaption, boxes[i].sCaption);
            EXPECT_EQ(79u, boxes[i].sCaption.size());
        }
    }
}

// The longest warning there can be: 255 bytes of message 1, the blank line,
// 255 + 255 bytes of messages 11 and 12, and a 259-character CD menu
// program in place of the "%s". Address checking would catch any overrun.
TEST_F(PromptLimits, LongestWarningFitsItsBuffers)
{
    LauncherSettings.wLanguage = 15;
    auto &s = fake::W().strings;
    s[Id(15, 1)] = Pattern('a', 255);
    s[Id(15, 2)] = Pattern('A', 79);
    s[Id(15, 11)] = "%s" + Pattern('A', 253);
    s[Id(15, 12)] = Pattern('a', 255);
    std::string sMenu = Pattern('m', 259);
    strcpy(LauncherSettings.szMenuExe, sMenu.c_str());

    fake::W().boxAnswers = {IDCANCEL};
    EXPECT_EQ(IDCANCEL, AskInstallAcrobat(fake::TestInstance(), 1, 2));
    ASSERT_EQ(1u, fake::W().boxes.size());
    const std::string &sText = fake::W().boxes[0].sText;
    EXPECT_EQ(1024u, sText.size());
    EXPECT_EQ(s[Id(15, 1)] + "\n\n" + sMenu + Pattern('A', 253) + s[Id(15, 12)], sText);
}

// A 259-character CD menu program with the real catalogue, in the warning
// and in the restart notice.
TEST_F(Prompts, LongMenuProgramNameFitsTheBoxes)
{
    std::string sMenu = "D:\\" + std::string(252, 'M') + ".EXE";
    ASSERT_EQ(259u, sMenu.size());
    struct Case {
        WORD wLanguage;
        BoxKind last;
    };
    const Case cases[] = {{1, kWarning}, {2, kWarning}, {15, kWarning}, {17, kWarning}, {12, kNotice}, {13, kNotice}};
    for (const Case &c : cases) {
        SCOPED_TRACE("language " + std::to_string(c.wLanguage));
        fake::Reset();
        UseLanguage(c.wLanguage);
        strcpy(LauncherSettings.szMenuExe, sMenu.c_str());
        AskInstallAcrobat(fake::TestInstance(), 1, 2);
        ASSERT_FALSE(fake::W().boxes.empty());
        const std::string &sText = fake::W().boxes.back().sText;
        EXPECT_EQ(ExpectedText(c.last), sText);
        EXPECT_EQ(1u, Count(sText, sMenu));
    }
}

}  // namespace
