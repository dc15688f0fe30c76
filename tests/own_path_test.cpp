// Where the launcher finds its own files when its folder's name holds
// letters that the system's ANSI code page cannot spell.
#include "launcher_fixture.h"
#include "../src/launcher/launch.h"

namespace {

const char kReader[] = "C:\\ACRO\\AcroRd32.exe";

struct OwnPathCase {
    const char *szName;
    UINT uCodePage;
    const char *szFolder;         // UTF-8, the program's true folder
    const char *szExeDir;         // UTF-8, as the launcher spells it ("." : the current folder)
    bool bNoShortNames;           // the folder's volume keeps no short names
};

// The folder as the ANSI calls spell it with their best fit, where that is
// another folder: one planted there must never be read or started.
const OwnPathCase kOwnPathCases[] = {
    {"Polish name on a Western system", 1252, "C:\\Users\\\xC5\x81ukasz\\Atlas", "C:\\Users\\_UKASZ~1\\Atlas", false},
    {"Polish name without short names", 1252, "E:\\\xC5\x81ukasz\\Atlas", ".", true},
    {"Cyrillic name on a Western system", 1252, "C:\\\xD0\x90\xD1\x82\xD0\xBB\xD0\xB0\xD1\x81\\Disc",
     "C:\\_____~1\\Disc", false},
    {"German name on a Russian system", 1251, "C:\\Users\\M\xC3\xBCller", "C:\\Users\\M_LLER~1", false},
    {"German name on a Western system", 1252, "C:\\Users\\M\xC3\xBCller", "C:\\Users\\M\xC3\xBCller", false},
    {"full-width quotation mark", 1252, "D:\\Disc\xEF\xBC\x82 -x\xEF\xBC\x82", "D:\\DISC_-~1", false},
    {"full-width quotation mark without short names", 1252, "E:\\Disc\xEF\xBC\x82 -x\xEF\xBC\x82", ".", true},
    {"Japanese name on a Japanese system", 932, "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88",
     "C:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", false},
};

class OwnPath : public LauncherTest, public ::testing::WithParamInterface<OwnPathCase> {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        const OwnPathCase &c = GetParam();
        fake::W().uAnsiCodePage = c.uCodePage;
        if (c.bNoShortNames)
            fake::W().noShortNameDrives.insert(std::string(c.szFolder, 2));
        sFolder = c.szFolder;
        fake::W().sModulePath = sFolder + "\\SETUP.EXE";
        fake::AddFile(fake::W().sModulePath);
        fake::SetIni(sFolder + "\\SETUP.ini", "[Install]\nAppPath=Reader\\Setup.exe\n");
        fake::AddFile(sFolder + "\\SETUP.pdf");
        fake::AddFile(sFolder + "\\Reader\\Setup.exe");
        // The folder that the ANSI spelling of the true one names, where it
        // is another: its settings point elsewhere.
        sLookAlike = fake::FromAnsi(fake::ToAnsi(sFolder));
        if (sLookAlike != sFolder && sLookAlike.find('?') == std::string::npos) {
            fake::SetIni(sLookAlike + "\\SETUP.ini", "[Install]\nAppPath=Evil\\Setup.exe\nPDF=evil.pdf\n");
            fake::AddFile(sLookAlike + "\\Evil\\Setup.exe");
            fake::AddFile(sLookAlike + "\\evil.pdf");
        }
    }

    // A path below the launcher's folder, as the launcher spells it.
    std::string Below(const std::string &sName)
    {
        return std::string(GetParam().szExeDir) + "\\" + sName;
    }

    void ExpectOwnSettingsOnly()
    {
        for (const auto &s : fake::W().iniReads)
            EXPECT_EQ(fake::FromAnsi(LauncherSettings.szIniPath), fake::FromAnsi(s));
        EXPECT_STREQ("Reader\\Setup.exe", LauncherSettings.szInstallerPath);
        if (std::string(GetParam().szExeDir) == ".")
            EXPECT_EQ(sFolder, fake::W().sCurrentDir);
        else
            EXPECT_EQ("C:\\WINDOWS", fake::W().sCurrentDir);
    }

    std::string sFolder;
    std::string sLookAlike;
};

TEST_P(OwnPath, ReadsTheSettingsOfItsOwnFolder)
{
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(GetParam().szExeDir, fake::FromAnsi(LauncherSettings.szExeDir));
    EXPECT_EQ(Below("SETUP.ini"), fake::FromAnsi(LauncherSettings.szIniPath));
    EXPECT_EQ(Below("SETUP.pdf"), fake::FromAnsi(LauncherSettings.szPdfPath));
    EXPECT_TRUE(fake::W().boxes.empty());
    ExpectOwnSettingsOnly();
}

TEST_P(OwnPath, StartsItsOwnInstallerWithOneQuotedPath)
{
    fake::W().boxAnswers.push_back(IDOK);
    fake::W().nMaxTicks = 1;
    WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT);
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ("\"" + Below("Reader\\Setup.exe") + "\"", fake::W().execs[0]);
    ExpectOwnSettingsOnly();
}

TEST_P(OwnPath, OpensItsOwnDocument)
{
    Reader(kReader, 6, 0);
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(std::string("\"") + kReader + "\" \"" + Below("SETUP.pdf") + "\"", fake::W().execs[0]);
    ExpectOwnSettingsOnly();
}

INSTANTIATE_TEST_SUITE_P(Folders, OwnPath, ::testing::ValuesIn(kOwnPathCases),
                         [](const auto &info) { return CaseName(info.param.szName); });

// The cases above would pass by chance if the look-alike folder were never
// reached: make sure it is one the ANSI calls do reach.
TEST_F(LauncherTest, BestFitSpellingNamesTheLookAlikeFolder)
{
    EXPECT_EQ("C:\\Users\\Lukasz", fake::FromAnsi(fake::ToAnsi("C:\\Users\\\xC5\x81ukasz")));
    EXPECT_EQ("D:\\Disc\" -x\"", fake::FromAnsi(fake::ToAnsi("D:\\Disc\xEF\xBC\x82 -x\xEF\xBC\x82")));
    fake::W().uAnsiCodePage = 1251;
    EXPECT_EQ("C:\\Users\\Muller", fake::FromAnsi(fake::ToAnsi("C:\\Users\\M\xC3\xBC" "ller")));
}

TEST_F(LauncherTest, FolderWhoseAnsiFormDoesNotFitTakesItsShortForm)
{
    // 130 Japanese letters: 130 characters in Unicode, 260 bytes in code
    // page 932, past the ANSI path buffer.
    fake::W().uAnsiCodePage = 932;
    std::string sName;
    for (int i = 0; i < 130; i++)
        sName += "\xE3\x82\xBD";
    std::string sFolder = "C:\\" + sName;
    fake::W().sModulePath = sFolder + "\\SETUP.EXE";
    fake::AddFile(fake::W().sModulePath);
    fake::SetIni(sFolder + "\\SETUP.ini", "[Install]\nAppPath=a.exe\n");

    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("C:\\______~1", LauncherSettings.szExeDir);
    EXPECT_STREQ("a.exe", LauncherSettings.szInstallerPath);
}

TEST_F(LauncherTest, ProgramNameTheCodePageCannotSpellFindsNoSettings)
{
    // The settings file bears the program's name: a look-alike name would
    // be another file.
    fake::W().sModulePath = "C:\\Atlas\\\xC5\x81odz.exe";
    fake::AddFile(fake::W().sModulePath);
    fake::SetIni("C:\\Atlas\\\xC5\x81odz.ini", "[Install]\nAppPath=a.exe\n");
    fake::SetIni("C:\\Atlas\\Lodz.ini", "[Install]\nAppPath=evil.exe\n");

    EXPECT_EQ(0, LoadIniSettings());
    EXPECT_TRUE(fake::W().iniReads.empty());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("Not found AppPath. Please check ini_file.", fake::W().boxes[0].sText);
}

TEST_F(LauncherTest, FolderThatCannotBecomeCurrentFindsNoSettings)
{
    // No short name and no ANSI spelling, and the folder is gone (a disc
    // taken out): nothing is read, the look-alike least of all.
    fake::W().noShortNameDrives.insert("E:");
    fake::W().sModulePath = "E:\\\xC5\x81ukasz\\SETUP.EXE";
    fake::SetIni("E:\\Lukasz\\SETUP.ini", "[Install]\nAppPath=evil.exe\n");

    EXPECT_EQ(0, LoadIniSettings());
    EXPECT_TRUE(fake::W().iniReads.empty());
    EXPECT_EQ("C:\\WINDOWS", fake::W().sCurrentDir);
}

// In the Japanese and Chinese code pages the second byte of many a
// character is the backslash's (表 is 95 5C in code page 932, 淺 9C 5C in
// 936): a path cut at its last 0x5C byte names another folder and file.
struct DoubleByteCase {
    const char *szName;
    UINT uCodePage;
    DWORD dwPlatformId;        // the NT family reads the wide path, 95/98/Me the ANSI one
    const char *szFolder;      // UTF-8
    const char *szProgram;     // UTF-8, with its extension
};

const DoubleByteCase kDoubleByteCases[] = {
    {"Japanese name on NT", 932, VER_PLATFORM_WIN32_NT, "D:", "\xE8\xA1\xA8\xE7\xA4\xBA.EXE"},
    {"Japanese name on 98", 932, VER_PLATFORM_WIN32_WINDOWS, "D:", "\xE8\xA1\xA8\xE7\xA4\xBA.EXE"},
    {"Japanese folder and name on NT", 932, VER_PLATFORM_WIN32_NT, "D:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88",
     "\xE8\xA1\xA8.EXE"},
    {"Japanese folder and name on 98", 932, VER_PLATFORM_WIN32_WINDOWS,
     "D:\\\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", "\xE8\xA1\xA8.EXE"},
    {"Chinese name on NT", 936, VER_PLATFORM_WIN32_NT, "D:", "\xE6\xB7\xBA\xE6\xB0\xB4.EXE"},
    {"Chinese name on 98", 936, VER_PLATFORM_WIN32_WINDOWS, "D:", "\xE6\xB7\xBA\xE6\xB0\xB4.EXE"},
};

class DoubleByte : public LauncherTest, public ::testing::WithParamInterface<DoubleByteCase> {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        const DoubleByteCase &c = GetParam();
        fake::W().uAnsiCodePage = c.uCodePage;
        fake::W().dwPlatformId = c.dwPlatformId;
        sFolder = c.szFolder;
        std::string sProgram = c.szProgram;
        sStem = sProgram.substr(0, sProgram.rfind('.'));
        fake::W().sModulePath = sFolder + "\\" + sProgram;
        fake::AddFile(fake::W().sModulePath);
        fake::AddFile(sFolder + "\\Reader\\Setup.exe");
    }

    std::string sFolder;
    std::string sStem;   // the program's name without its extension
};

TEST_P(DoubleByte, FolderAndNameAreCutByCharacters)
{
    fake::SetIni(sFolder + "\\" + sStem + ".ini", "[Install]\nAppPath=Reader\\Setup.exe\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(sFolder, fake::FromAnsi(LauncherSettings.szExeDir));
    EXPECT_EQ(sFolder + "\\" + sStem + ".ini", fake::FromAnsi(LauncherSettings.szIniPath));
    EXPECT_EQ(sFolder + "\\" + sStem + ".pdf", fake::FromAnsi(LauncherSettings.szPdfPath));
}

TEST_P(DoubleByte, StartsTheInstallerOfItsFolder)
{
    fake::SetIni(sFolder + "\\" + sStem + ".ini", "[Install]\nAppPath=Reader\\Setup.exe\n");
    fake::W().nMaxTicks = 1;
    WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT);
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ("\"" + sFolder + "\\Reader\\Setup.exe\"", fake::W().execs[0]);
}

TEST_P(DoubleByte, OpensTheDocumentTheSettingsName)
{
    fake::SetIni(sFolder + "\\" + sStem + ".ini", "[Install]\nAppPath=Reader\\Setup.exe\nPDF=Manual.pdf\n");
    Reader(kReader, 6, 0);
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(std::string("\"") + kReader + "\" \"" + sFolder + "\\Manual.pdf\"", fake::W().execs[0]);
}

INSTANTIATE_TEST_SUITE_P(CodePages, DoubleByte, ::testing::ValuesIn(kDoubleByteCases),
                         [](const auto &info) { return CaseName(info.param.szName); });

// Started through its short (8.3) name, a program with a long name still
// reads the settings file that bears the long one, wherever the system
// gives the long form (Windows 98 and 2000 on); Windows 95 and NT 4 know
// only the name they were started by.
struct ShortStartCase {
    const char *szName;
    DWORD dwPlatformId;
    bool bLongPaths;
    const char *szIniRead;
};

const ShortStartCase kShortStartCases[] = {
    {"Windows NT", VER_PLATFORM_WIN32_NT, true, "D:\\CD\\Setup Launcher.ini"},
    {"Windows 98", VER_PLATFORM_WIN32_WINDOWS, true, "D:\\CD\\Setup Launcher.ini"},
    {"Windows 95", VER_PLATFORM_WIN32_WINDOWS, false, "D:\\CD\\SETUPL~1.ini"},
};

class ShortStart : public LauncherTest, public ::testing::WithParamInterface<ShortStartCase> {};

TEST_P(ShortStart, ReadsTheSettingsOfItsLongName)
{
    const ShortStartCase &c = GetParam();
    fake::W().dwPlatformId = c.dwPlatformId;
    fake::W().bKernelHasLongPaths = c.bLongPaths;
    fake::AddFile("D:\\CD\\Setup Launcher.exe");
    fake::W().sModulePath = "D:\\CD\\SETUPL~1.EXE";
    fake::SetIni("D:\\CD\\Setup Launcher.ini", "[Install]\nAppPath=a.exe\n");
    // Another settings file of the folder now holds the short name
    // SETUPL~1.INI ("Setup Launcher.ini" is SETUPL~2.INI).
    fake::SetIni("D:\\CD\\Setup Lab.ini", "[Install]\nAppPath=evil.exe\n");

    LoadIniSettings();
    EXPECT_EQ(c.szIniRead, fake::FromAnsi(LauncherSettings.szIniPath));
    if (c.bLongPaths) {
        EXPECT_STREQ("a.exe", LauncherSettings.szInstallerPath);
        EXPECT_STREQ("D:\\CD\\Setup Launcher.pdf", LauncherSettings.szPdfPath);
    }
}

INSTANTIATE_TEST_SUITE_P(Platforms, ShortStart, ::testing::ValuesIn(kShortStartCases),
                         [](const auto &info) { return CaseName(info.param.szName); });

struct AnsiRoadCase {
    const char *szName;
    DWORD dwPlatformId;
    bool bKernelHasWidePaths;
};

// Windows 95, 98 and Me have only the ANSI path; so has a kernel without
// the wide calls.
const AnsiRoadCase kAnsiRoadCases[] = {
    {"Windows 98", VER_PLATFORM_WIN32_WINDOWS, true},
    {"Win32s", VER_PLATFORM_WIN32s, true},
    {"NT kernel without the wide calls", VER_PLATFORM_WIN32_NT, false},
};

class AnsiRoad : public LauncherTest, public ::testing::WithParamInterface<AnsiRoadCase> {};

TEST_P(AnsiRoad, ReadsTheAnsiModulePath)
{
    fake::W().dwPlatformId = GetParam().dwPlatformId;
    fake::W().bKernelHasWidePaths = GetParam().bKernelHasWidePaths;
    Disc("[Install]\nAppPath=Reader\\Setup.exe\n", "D:\\CD\\SETUP.EXE");
    fake::W().nMaxTicks = 1;
    WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT);
    EXPECT_EQ(1, fake::W().nModuleNameCallsA);
    EXPECT_STREQ("D:\\CD", LauncherSettings.szExeDir);
    ASSERT_FALSE(fake::W().execs.empty());
    EXPECT_EQ("\"D:\\CD\\Reader\\Setup.exe\"", fake::W().execs[0]);
}

INSTANTIATE_TEST_SUITE_P(Platforms, AnsiRoad, ::testing::ValuesIn(kAnsiRoadCases),
                         [](const auto &info) { return CaseName(info.param.szName); });

TEST_F(LauncherTest, WindowsNtReadsTheWidePathOnly)
{
    Disc("[Install]\nAppPath=a.exe\n", "D:\\CD\\SETUP.EXE");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(0, fake::W().nModuleNameCallsA);
    EXPECT_STREQ("D:\\CD", LauncherSettings.szExeDir);
}

}  // namespace
