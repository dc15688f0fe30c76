// Language=0: the boxes speak the user's language, chosen at start-up from
// the interface language (or, on systems without one, the locale's).
#include "launcher_fixture.h"
#include "../src/launcher/launch.h"

namespace {

struct LanguageCase {
    const char *szName;
    LANGID wLangId;
    WORD wExpected;
};

// Every catalogue language in at least one country's form, the forms that
// must not be missed, and languages the catalogue lacks.
const LanguageCase kLanguages[] = {
    {"english_us", 0x0409, 1},
    {"english_uk", 0x0809, 1},
    {"german", 0x0407, 2},
    {"german_swiss", 0x0807, 2},
    {"french", 0x040C, 3},
    {"french_canada", 0x0C0C, 3},
    {"dutch", 0x0413, 4},
    {"dutch_belgium", 0x0813, 4},
    {"italian", 0x0410, 5},
    {"spanish_traditional_sort", 0x040A, 6},
    {"spanish_modern_sort", 0x0C0A, 6},
    {"spanish_mexico", 0x080A, 6},
    {"norwegian_bokmal", 0x0414, 7},
    {"norwegian_nynorsk", 0x0814, 7},
    {"swedish", 0x041D, 8},
    {"swedish_finland", 0x081D, 8},
    {"danish", 0x0406, 9},
    {"portuguese_portugal", 0x0816, 10},
    {"portuguese_brazil", 0x0416, 10},
    {"finnish", 0x040B, 11},
    {"japanese", 0x0411, 12},
    {"chinese_prc", 0x0804, 13},
    {"chinese_singapore", 0x1004, 13},
    {"chinese_simplified_neutral", 0x0004, 13},
    {"korean", 0x0412, 14},
    {"russian", 0x0419, 15},
    {"polish", 0x0415, 16},
    {"hungarian", 0x040E, 17},
    {"czech", 0x0405, 18},
    // Traditional Chinese: the catalogue's Chinese would be garbage in Big5.
    {"chinese_taiwan", 0x0404, 1},
    {"chinese_hong_kong", 0x0C04, 1},
    {"chinese_macau", 0x1404, 1},
    {"chinese_traditional_neutral", 0x7C04, 1},
    // Not in the catalogue, some of them neighbours of a language that is.
    {"slovak", 0x041B, 1},
    {"ukrainian", 0x0422, 1},
    {"catalan", 0x0403, 1},
    {"greek", 0x0408, 1},
    {"turkish", 0x041F, 1},
    {"arabic", 0x0401, 1},
    {"neutral", 0x0000, 1},
    {"user_default", 0x0400, 1},
};

class UserLanguage : public LauncherTest, public ::testing::WithParamInterface<LanguageCase> {};

// Where the kernel has an interface language, it decides; the locale,
// set to a catalogue language that differs from every expected result of
// the table, must not.
TEST_P(UserLanguage, InterfaceLanguageDecides)
{
    fake::W().wUserUILanguage = GetParam().wLangId;
    fake::W().wUserLangId = 0x0419;
    if (GetParam().wExpected == 15)
        fake::W().wUserLangId = 0x0412;
    EXPECT_EQ(GetParam().wExpected, GetUserLanguage());
    EXPECT_EQ(0, fake::W().nLibrariesHeld);
}

// Windows 95, 98 and NT 4 have no GetUserDefaultUILanguage: the locale's
// language decides.
TEST_P(UserLanguage, LocaleDecidesWithoutInterfaceLanguage)
{
    fake::W().bKernelHasUILanguage = false;
    fake::W().wUserUILanguage = 0x0419;
    if (GetParam().wExpected == 15)
        fake::W().wUserUILanguage = 0x0412;
    fake::W().wUserLangId = GetParam().wLangId;
    EXPECT_EQ(GetParam().wExpected, GetUserLanguage());
    EXPECT_EQ(0, fake::W().nLibrariesHeld);
}

INSTANTIATE_TEST_SUITE_P(Languages, UserLanguage, ::testing::ValuesIn(kLanguages),
                         [](const auto &info) { return std::string(info.param.szName); });

TEST_F(LauncherTest, LocaleDecidesWhenTheKernelLibraryDoesNotLoad)
{
    fake::W().bKernelLoads = false;
    fake::W().wUserUILanguage = 0x0407;
    fake::W().wUserLangId = 0x0411;
    EXPECT_EQ(12, GetUserLanguage());   // the locale, all that is left
}

struct SettingCase {
    const char *szName;
    const char *szLine;     // the Language line, or none
    WORD wLanguage;
    int bWait;
};

// The user is Japanese: only 0 (and what reads as 0) gives 12.
const SettingCase kSettings[] = {
    {"zero", "Language=0\n", 12, 0},
    {"word", "Language=auto\n", 12, 0},
    {"low_16_bits_zero", "Language=65536\n", 12, 0},
    {"missing", "", 1, 1},
    {"empty", "Language=\n", 1, 1},
    {"one", "Language=1\n", 1, 1},
    {"german", "Language=2\n", 2, 1},
    {"chinese", "Language=13\n", 13, 0},
    {"czech", "Language=18\n", 18, 1},
    {"above_the_catalogue", "Language=19\n", 19, 1},
    {"largest", "Language=65535\n", 65535, 1},
};

class LanguageSetting : public LauncherTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(LanguageSetting, OnlyZeroTakesTheUsersLanguage)
{
    fake::W().wUserUILanguage = 0x0411;
    Disc(std::string("[Install]\nAppPath=a.exe\n") + GetParam().szLine);
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(GetParam().wLanguage, LauncherSettings.wLanguage);
    EXPECT_EQ(GetParam().bWait, LauncherSettings.bWaitForInstaller);
}

INSTANTIATE_TEST_SUITE_P(Values, LanguageSetting, ::testing::ValuesIn(kSettings),
                         [](const auto &info) { return std::string(info.param.szName); });

// The whole road with Language=0: the boxes come from the user's language's
// part of the catalogue, and the rules of that language hold.
class UserLanguageRoad : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        Disc("[Install]\nAppPath=Reader\\Setup.exe\nLanguage=0\n");
        // Caption, question and restart notice of English, German and Japanese.
        for (WORD wLang : {1, 2, 12}) {
            UINT uBase = (wLang - 1) * 100;
            std::string sTag = "lang" + std::to_string(wLang);
            fake::W().strings[uBase + 1] = sTag + " question";
            fake::W().strings[uBase + 2] = sTag + " caption";
            fake::W().strings[uBase + 11] = sTag + " restart %s";
        }
        fake::W().bRegisterClassFails = true;   // the watch is another test's matter
    }
};

TEST_F(UserLanguageRoad, GermanUserGetsTheGermanWarning)
{
    fake::W().wUserUILanguage = 0x0407;
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("lang2 caption", fake::W().boxes[0].sCaption);
    EXPECT_EQ("lang2 question\n\nlang2 restart Start.exe", fake::W().boxes[0].sText);
    EXPECT_EQ(1u, fake::W().execs.size());
}

TEST_F(UserLanguageRoad, JapaneseUserIsToldToRestartAndNotWatched)
{
    fake::W().bRegisterClassFails = false;
    fake::W().wUserUILanguage = 0x0411;
    EXPECT_EQ(0, InitLauncher(fake::TestInstance()));
    ASSERT_EQ(2u, fake::W().boxes.size());
    EXPECT_EQ("lang12 caption", fake::W().boxes[0].sCaption);
    EXPECT_EQ("lang12 question", fake::W().boxes[0].sText);
    EXPECT_EQ("lang12 restart Start.exe", fake::W().boxes[1].sText);
    EXPECT_EQ(1u, fake::W().execs.size());
    EXPECT_TRUE(fake::W().classes.empty());   // started, never watched
}

TEST_F(UserLanguageRoad, UnknownLanguageGetsEnglish)
{
    fake::W().wUserUILanguage = 0x041F;   // Turkish
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("lang1 caption", fake::W().boxes[0].sCaption);
}

}  // namespace
