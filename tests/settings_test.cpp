/*
 * Runs LoadIniSettings and IsWin95A against a simulated machine and compares what they leave
 * behind. A test puts a module path and settings text into the world behind fake::W(), calls the
 * loader, then looks at LauncherSettings, the global it fills, and at the message boxes recorded.
 * Loading goes in steps: the paths beside the program first, then the installer's key, and after
 * that the rest; without an installer it stops with 0 and one box. World and settings outlive a
 * call, so a test that loads more than once calls SetUp in between, and sets inputs such as
 * bWin95A after it. Most value rules are kept in tables that parameterized tests walk through.
 */
#include "launcher_fixture.h"

namespace {

// One module path and the three paths that must follow from it. The folder is what stands before
// the last backslash; the two file names replace what follows the name's last dot.
struct PathCase {
    const char *szName;
    const char *szModule;
    const char *szExeDir;
    const char *szIniPath;      // where the settings are looked for
    const char *szPdfPath;      // the default document
};

// D:\SETUP.V2.EXE is cut after its last dot, giving D:\SETUP.V2.ini. Without a dot nothing is cut
// and the letters are simply appended: D:\SETUP gives D:\SETUPini. A dot in the folder does not
// count, so D:\CD.1\SETUP gives D:\CD.1\SETUPini. With no backslash the whole text serves both as
// folder and as name, hence SETUP.EXE\SETUP.ini.
const PathCase kPathCases[] = {
    {"drive root", "D:\\SETUP.EXE", "D:", "D:\\SETUP.ini", "D:\\SETUP.pdf"},
    {"subfolder", "D:\\CD\\SETUP.EXE", "D:\\CD", "D:\\CD\\SETUP.ini", "D:\\CD\\SETUP.pdf"},
    {"several dots", "D:\\SETUP.V2.EXE", "D:", "D:\\SETUP.V2.ini", "D:\\SETUP.V2.pdf"},
    {"no dot", "D:\\SETUP", "D:", "D:\\SETUPini", "D:\\SETUPpdf"},
    {"dot in folder only", "D:\\CD.1\\SETUP", "D:\\CD.1", "D:\\CD.1\\SETUPini", "D:\\CD.1\\SETUPpdf"},
    {"keeps case", "E:\\Disc\\Launch.Exe", "E:\\Disc", "E:\\Disc\\Launch.ini", "E:\\Disc\\Launch.pdf"},
    {"no backslash", "SETUP.EXE", "SETUP.EXE", "SETUP.EXE\\SETUP.ini", "SETUP.EXE\\SETUP.pdf"},
    {"blanks", "C:\\My Disc\\Set Up.exe", "C:\\My Disc", "C:\\My Disc\\Set Up.ini", "C:\\My Disc\\Set Up.pdf"},
    {"name of 40 characters", "D:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC.EXE", "D:",
     "D:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC.ini", "D:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABC.pdf"},
};

class PathDerivation : public LauncherTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathDerivation, FindsSettingsAndDefaultDocumentBesideTheProgram)
{
    const PathCase &c = GetParam();
    fake::W().sModulePath = c.szModule;
    // The settings exist at the expected path and nowhere else, so a loader that derived another
    // path would find no AppPath and return 0. The return value thus checks the path as much as
    // the comparison below does.
    fake::SetIni(c.szIniPath, "[Install]\nAppPath=Reader\\Setup.exe\n");

    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ(c.szExeDir, LauncherSettings.szExeDir);
    EXPECT_STREQ(c.szIniPath, LauncherSettings.szIniPath);
    EXPECT_STREQ(c.szPdfPath, LauncherSettings.szPdfPath);
    // The installer's path is kept as written in the file, without the program's folder in front;
    // the document's path does get the folder.
    EXPECT_STREQ("Reader\\Setup.exe", LauncherSettings.szInstallerPath);
}

// Google Test takes letters, digits and underscores in a parameter's name, so the readable names
// with blanks go through CaseName first.
INSTANTIATE_TEST_SUITE_P(Modules, PathDerivation, ::testing::ValuesIn(kPathCases),
                         [](const auto &info) { return CaseName(info.param.szName); });

TEST_F(LauncherTest, LongProgramNameStillFindsItsOwnSettingsFile)
{
    // A name far past 32 characters, at the edge of the path limit.
    std::string sName(240, 'N');
    // 3 characters of drive, 240 of name and 4 of extension make 247, which still fits a path
    // buffer of 260 with its NUL.
    std::string sModule = "D:\\" + sName + ".EXE";
    ASSERT_LT(sModule.size(), 260u);
    Disc("[Install]\nAppPath=a.exe\n", sModule);

    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ("D:\\" + sName + ".ini", std::string(LauncherSettings.szIniPath));
    EXPECT_EQ("D:\\" + sName + ".pdf", std::string(LauncherSettings.szPdfPath));
}

TEST_F(LauncherTest, SettingsPathThatWouldNotFitIsNotCutIntoAnotherFile)
{
    // The module path itself fits; with "ini" in place of "E" the joined
    // settings path grows by 2 characters, and from 260 on it does not fit
    // its buffer.
    for (size_t nIni : {259u, 260u, 261u}) {
        SCOPED_TRACE(::testing::Message() << "settings path of " << nIni);
        // Starts each round with clean settings and no recorded boxes; without it the round of 261
        // would count the box of the round of 260 as well.
        SetUp();
        // The 7 is the drive's 3 characters plus the 4 of ".ini". For 260 that makes 253 letters
        // and a module path of 3 + 253 + 2 = 258.
        std::string sModule = "D:\\" + std::string(nIni - 7, 'N') + ".E";
        ASSERT_EQ(nIni - 2, sModule.size());
        std::string sIni = sModule.substr(0, sModule.size() - 1) + "ini";
        // For 259 the cut changes nothing. For 260 it ends in ".in" and for 261 in ".i", both
        // names of other files. Such a file is then really put there with another installer in it,
        // so a loader that shortened the path would succeed with the wrong program instead of
        // failing.
        std::string sCut = sIni.substr(0, 259);   // what a cut would name
        fake::W().sModulePath = sModule;
        fake::SetIni(sIni, "[Install]\nAppPath=a.exe\n");
        if (sCut != sIni)
            fake::SetIni(sCut, "[Install]\nAppPath=evil.exe\n");

        if (nIni < 260) {
            EXPECT_EQ(1, LoadIniSettings());
            EXPECT_STREQ("a.exe", LauncherSettings.szInstallerPath);
            EXPECT_TRUE(fake::W().boxes.empty());
        } else {
            // A settings path that does not fit ends like a missing AppPath: 0, no installer and
            // the same message, not one of its own.
            EXPECT_EQ(0, LoadIniSettings());
            EXPECT_STREQ("", LauncherSettings.szInstallerPath);
            ASSERT_EQ(1u, fake::W().boxes.size());
            EXPECT_EQ("Not found AppPath. Please check ini_file.", fake::W().boxes[0].sText);
        }
    }
}

TEST_F(LauncherTest, ModulePathFillingTheBufferReadsAsNoSettings)
{
    // 307 characters, more than a path buffer of 260 takes. No settings file is set up, and the
    // outcome must be the ordinary error box.
    fake::W().sModulePath = "D:\\" + std::string(300, 'X') + ".EXE";
    EXPECT_EQ(0, LoadIniSettings());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("Not found AppPath. Please check ini_file.", fake::W().boxes[0].sText);
}

TEST_F(LauncherTest, DocumentPathTooLongStaysEmpty)
{
    // D:\CD\Docs\ and the name: 259 characters fit, 260 and more do not.
    for (size_t nPath : {259u, 260u, 261u}) {
        SCOPED_TRACE(::testing::Message() << "document path of " << nPath);
        SetUp();
        // 11 is the length of D:\CD\Docs\, so 259 needs 248 letters and 260 needs 249.
        std::string sPdf = "Docs\\" + std::string(nPath - 11, 'p');
        Disc("[Install]\nAppPath=a.exe\nPDF=" + sPdf + "\n", "D:\\CD\\SETUP.EXE");
        // A document path that does not fit is no reason to fail: loading still returns 1. The
        // path is left empty, neither cut short nor replaced by the default document.
        ASSERT_EQ(1, LoadIniSettings());
        EXPECT_EQ(nPath < 260 ? "D:\\CD\\" + sPdf : "", std::string(LauncherSettings.szPdfPath));
    }
}

// Ways for the installer's key to yield nothing. bIniExists tells a file that is absent from one
// that is there but lacks the value; szIni counts only in the second case.
struct MissingAppPathCase {
    const char *szName;
    bool bIniExists;
    const char *szIni;
};

// The rows with PDF=x.pdf show that loading stops early: the document is named in the file and
// still must not reach the settings. AppPath95A alone does not help, because bWin95A is 0 here.
const MissingAppPathCase kMissingAppPath[] = {
    {"no settings file", false, ""},
    {"no Install section", true, "[Other]\nAppPath=a.exe\n"},
    {"key missing", true, "[Install]\nPDF=x.pdf\n"},
    {"key empty", true, "[Install]\nAppPath=\nPDF=x.pdf\n"},
    {"only AppPath95A", true, "[Install]\nAppPath95A=a.exe\n"},
};

class MissingAppPath : public LauncherTest, public ::testing::WithParamInterface<MissingAppPathCase> {};

TEST_P(MissingAppPath, ShowsTheFixedErrorAndReadsNothingFurther)
{
    if (GetParam().bIniExists)
        Disc(GetParam().szIni);
    else
        fake::W().sModulePath = "D:\\SETUP.EXE";

    EXPECT_EQ(0, LoadIniSettings());
    ASSERT_EQ(1u, fake::W().boxes.size());
    const fake::MessageBoxCall &box = fake::W().boxes[0];
    EXPECT_EQ("Not found AppPath. Please check ini_file.", box.sText);
    EXPECT_TRUE(box.bCaptionNull);
    EXPECT_EQ(nullptr, box.hOwner);
    EXPECT_EQ((UINT)MB_OK, box.uType);
    // The folder and the settings path are worked out before the key is read, so they are filled
    // even on failure. Document and version come later and keep their cleared values: the version
    // is 0, not the default 0x40000.
    EXPECT_STREQ("D:", LauncherSettings.szExeDir);
    EXPECT_STREQ("D:\\SETUP.ini", LauncherSettings.szIniPath);
    EXPECT_STREQ("", LauncherSettings.szPdfPath);
    EXPECT_EQ(0u, LauncherSettings.dwRequiredVersion);
    // The installer's key and the viewer's, then nothing more.
    EXPECT_EQ(2u, fake::W().iniReads.size());
}

INSTANTIATE_TEST_SUITE_P(Files, MissingAppPath, ::testing::ValuesIn(kMissingAppPath),
                         [](const auto &info) { return CaseName(info.param.szName); });

TEST_F(LauncherTest, Win95AReadsItsOwnInstallerKeyOnly)
{
    Disc("[Install]\nAppPath=nt.exe\nAppPath95A=95a.exe\n");
    // The loader takes this flag from the settings as it finds it, so it has to be set before the
    // call.
    LauncherSettings.bWin95A = 1;
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("95a.exe", LauncherSettings.szInstallerPath);

    // Clears bWin95A along with the rest, so the same file is now read as on any other system and
    // gives the other installer.
    SetUp();
    Disc("[Install]\nAppPath=nt.exe\nAppPath95A=95a.exe\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("nt.exe", LauncherSettings.szInstallerPath);
}

// There is no falling back from AppPath95A to AppPath: on the first Windows 95 a disc without the
// special key gives the error, though an installer is named for other systems.
TEST_F(LauncherTest, Win95AWithOnlyAppPathIsAnError)
{
    Disc("[Install]\nAppPath=nt.exe\n");
    LauncherSettings.bWin95A = 1;
    EXPECT_EQ(0, LoadIniSettings());
    EXPECT_EQ(1u, fake::W().boxes.size());
}

TEST_F(LauncherTest, MissingKeysTakeTheirDefaults)
{
    Disc("[Install]\nAppPath=a.exe\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("D:\\SETUP.pdf", LauncherSettings.szPdfPath);
    // The default version is 4, kept in the high 16 bits: 4 shifted left by 16 is 0x40000.
    EXPECT_EQ(0x40000u, LauncherSettings.dwRequiredVersion);
    EXPECT_STREQ("Start.exe", LauncherSettings.szMenuExe);
    EXPECT_STREQ("InstallShield_Win", LauncherSettings.szInstallerClass);
    // With no Language key the user's own language is taken, which is 1 in the simulated world.
    EXPECT_EQ(1, LauncherSettings.wLanguage);
    EXPECT_EQ(1, LauncherSettings.bWaitForInstaller);
    EXPECT_STREQ("", LauncherSettings.szWnd1Title);
    EXPECT_STREQ("", LauncherSettings.szWnd2Title);
    EXPECT_EQ(0, LauncherSettings.bEnumWinTrace);
    EXPECT_EQ(0, fake::W().boxes.size());
}

// A key with nothing after the equals sign counts as missing, so an empty PDF gives the document
// beside the program and not the bare folder.
TEST_F(LauncherTest, EmptyTextKeysTakeTheirDefaults)
{
    Disc("[Install]\nAppPath=a.exe\nPDF=\nExe=\nClass=\nWnd1=\nWnd2=\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("D:\\SETUP.pdf", LauncherSettings.szPdfPath);
    EXPECT_STREQ("Start.exe", LauncherSettings.szMenuExe);
    EXPECT_STREQ("InstallShield_Win", LauncherSettings.szInstallerClass);
    EXPECT_STREQ("", LauncherSettings.szWnd1Title);
}

// Section and key names are written in mixed case on purpose and must still be found, while the
// values keep their spelling.
TEST_F(LauncherTest, PresentKeysAreReadWithoutRegardToCase)
{
    Disc("[install]\nappPATH=Acro\\AcroRd.exe\npdf=Docs\\Manual.pdf\nVERSION=6\nexe=Menu.exe\n"
         "Class=MyInstaller\nLanguage=15\nWnd1=First\nWnd2=Second\n[debug]\nenumwin=2\n",
         "D:\\CD\\SETUP.EXE");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_STREQ("Acro\\AcroRd.exe", LauncherSettings.szInstallerPath);
    EXPECT_STREQ("D:\\CD\\Docs\\Manual.pdf", LauncherSettings.szPdfPath);
    EXPECT_EQ(0x60000u, LauncherSettings.dwRequiredVersion);
    EXPECT_STREQ("Menu.exe", LauncherSettings.szMenuExe);
    EXPECT_STREQ("MyInstaller", LauncherSettings.szInstallerClass);
    EXPECT_EQ(15, LauncherSettings.wLanguage);
    EXPECT_EQ(1, LauncherSettings.bWaitForInstaller);
    EXPECT_STREQ("First", LauncherSettings.szWnd1Title);
    EXPECT_STREQ("Second", LauncherSettings.szWnd2Title);
    // The number is kept as read; 2 is not reduced to 1, although the field's name begins like a
    // flag's.
    EXPECT_EQ(2, LauncherSettings.bEnumWinTrace);
}

TEST_F(LauncherTest, DocumentIsAlwaysBelowTheProgramsDirectory)
{
    Disc("[Install]\nAppPath=a.exe\nPDF=C:\\Other\\doc.pdf\n", "D:\\CD\\SETUP.EXE");
    ASSERT_EQ(1, LoadIniSettings());
    // The value is joined to the folder whatever it looks like, so even one with a drive of its
    // own lands behind D:\CD\.
    EXPECT_STREQ("D:\\CD\\C:\\Other\\doc.pdf", LauncherSettings.szPdfPath);
}

// One text is given to both Version and Language, so a row shows how the same number ends up in
// two fields of different width, and whether the launcher waits for the installer in that
// language.
struct NumberCase {
    const char *szValue;
    DWORD dwRequired;       // from Version
    WORD wLanguage;         // from Language
    int bWait;
};

// 65548 is 0x1000C: shifted left by 16 in 32 bits, its top bit drops out and 0x000C0000 remains,
// and the language keeps the low half, 12. The wait is decided on that cut value, so it is 0 as
// for a plain 12. Among these rows 12 and 13 are the languages without a wait. "5.05" gives
// version 5, as reading stops at the dot.
const NumberCase kNumberCases[] = {
    // 0, and what reads as 0, is the user's language: English (1) for the
    // stand-in's user unless a test says otherwise.
    {"0", 0x0u, 1, 1},
    {"5", 0x50000u, 5, 1},
    {"12", 0xC0000u, 12, 0},
    {"13", 0xD0000u, 13, 0},
    {"14", 0xE0000u, 14, 1},
    {"32768", 0x80000000u, 32768, 1},
    {"65548", 0x000C0000u, 12, 0},   // only the low 16 bits count
    {"65535", 0xFFFF0000u, 65535, 1},
    // The platform's reading of a number: an empty value is the default, as
    // a missing key is; blanks before it go; it ends at the first character
    // that is not a digit; 0x is a hexadecimal prefix; a sign wraps.
    {"", 0x40000u, 1, 1},
    {"   ", 0x40000u, 1, 1},
    {" 6", 0x60000u, 6, 1},
    {"5.05", 0x50000u, 5, 1},
    {"12abc", 0xC0000u, 12, 0},
    {"0x0d", 0xD0000u, 13, 0},
    {"abc", 0x0u, 1, 1},
    {"-1", 0xFFFF0000u, 65535, 1},
};

class NumberKeys : public LauncherTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberKeys, VersionIsShiftedAndLanguageKeepsItsLow16Bits)
{
    const NumberCase &c = GetParam();
    Disc(std::string("[Install]\nAppPath=a.exe\nVersion=") + c.szValue + "\nLanguage=" + c.szValue + "\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(c.dwRequired, LauncherSettings.dwRequiredVersion);
    EXPECT_EQ(c.wLanguage, LauncherSettings.wLanguage);
    EXPECT_EQ(c.bWait, LauncherSettings.bWaitForInstaller);
}

// No name function here: texts such as "-1" or the empty one cannot be test names, so the cases
// are known by their position in the table.
INSTANTIATE_TEST_SUITE_P(Values, NumberKeys, ::testing::ValuesIn(kNumberCases));

// Texts taken over as they are may be cut: 400 characters become 259 or 255, one less than the
// buffer to leave room for the NUL, and loading succeeds. Paths joined from parts follow the
// stricter rule tested above and are not shortened.
TEST_F(LauncherTest, LongTextValuesAreCutToTheirBuffers)
{
    std::string sLong(400, 'c');
    Disc("[Install]\nAppPath=" + sLong + "\nClass=" + sLong + "\nWnd1=" + sLong + "\nExe=" + sLong + "\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(259u, strlen(LauncherSettings.szInstallerPath));
    EXPECT_EQ(255u, strlen(LauncherSettings.szInstallerClass));
    EXPECT_EQ(255u, strlen(LauncherSettings.szWnd1Title));
    EXPECT_EQ(259u, strlen(LauncherSettings.szMenuExe));
}

// What the simulated KERNEL32 offers, and the answer expected from it.
struct Win95ACase {
    bool bLoads;
    bool bHasExport;
    int nExpected;
};

class Win95AProbe : public LauncherTest, public ::testing::WithParamInterface<Win95ACase> {};

TEST_P(Win95AProbe, IsTheAbsenceOfGetDiskFreeSpaceExA)
{
    fake::W().bKernelLoads = GetParam().bLoads;
    fake::W().bKernelHasDiskFreeEx = GetParam().bHasExport;
    EXPECT_EQ(GetParam().nExpected, IsWin95A());
    EXPECT_EQ(0, fake::W().nLibrariesHeld);   // the library is released again
}

// A library that does not load gives 0, not 1: only a kernel that was loaded and lacks the
// function counts as the first Windows 95.
INSTANTIATE_TEST_SUITE_P(Kernels, Win95AProbe,
                         ::testing::Values(Win95ACase{true, true, 0}, Win95ACase{true, false, 1},
                                           Win95ACase{false, false, 0}));


// A Windows Installer package is known by its name's extension, in any
// case, and its dialogs by Windows Installer's one class unless the disc
// names both window titles or a class of its own.
struct PackageCase {
    const char *szName;
    const char *szIni;
    // Compared with bInstallerPackage, which follows from the file name alone; a package's window
    // class does not make a program a package.
    int bPackage;
    const char *szClass;
    // Compared with bPackageByClass: 1 for a package whose windows are to be found by class, 0
    // once both titles are given, and 0 for a program whatever its class.
    int bByClass;
    int bPageByPage;   // a package's dialogs, come one after the other
};

// The extension must be the whole of what follows the last dot, and something must stand before
// it: Setup.msi.exe, Lumen.msix and a bare .msi are all programs. One title is not enough to leave
// the class, two are, though the class is still filled in. For a program, page by page follows
// from the class, compared in full and without regard to case.
const PackageCase kPackages[] = {
    {"package", "AppPath=Reader\\LumenReader.msi\n", 1, "MsiDialogCloseClass", 1, 1},
    {"upper_case", "AppPath=READER\\LUMEN.MSI\n", 1, "MsiDialogCloseClass", 1, 1},
    {"mixed_case", "AppPath=Lumen.Msi\n", 1, "MsiDialogCloseClass", 1, 1},
    {"program", "AppPath=Reader\\Setup.exe\n", 0, "InstallShield_Win", 0, 0},
    {"msi_inside_the_name", "AppPath=Reader\\Setup.msi.exe\n", 0, "InstallShield_Win", 0, 0},
    {"longer_extension", "AppPath=Reader\\Lumen.msix\n", 0, "InstallShield_Win", 0, 0},
    {"shorter_extension", "AppPath=Reader\\Lumen.ms\n", 0, "InstallShield_Win", 0, 0},
    {"no_dot", "AppPath=Reader\\Lumenmsi\n", 0, "InstallShield_Win", 0, 0},
    {"extension_alone", "AppPath=.msi\n", 0, "InstallShield_Win", 0, 0},
    {"own_class", "AppPath=Lumen.msi\nClass=LumenDialog\n", 1, "LumenDialog", 1, 1},
    {"both_titles", "AppPath=Lumen.msi\nWnd1=Lumen Setup\nWnd2=Lumen Progress\n", 1, "MsiDialogCloseClass", 0, 1},
    {"one_title", "AppPath=Lumen.msi\nWnd1=Lumen Setup\n", 1, "MsiDialogCloseClass", 1, 1},
    {"version_6", "AppPath=Lumen.msi\nVersion=6\n", 1, "MsiDialogCloseClass", 1, 1},
    // A bootstrapper watched by the package's class: its pages come and go.
    {"bootstrapper", "AppPath=Setup.exe\nClass=MsiDialogCloseClass\n", 0, "MsiDialogCloseClass", 0, 1},
    {"bootstrapper_any_case", "AppPath=Setup.exe\nClass=msidialogcloseclass\n", 0, "msidialogcloseclass", 0, 1},
    {"class_that_only_begins_so", "AppPath=Setup.exe\nClass=MsiDialogCloseClassX\n", 0, "MsiDialogCloseClassX", 0, 0},
    {"class_cut_short", "AppPath=Setup.exe\nClass=MsiDialogClose\n", 0, "MsiDialogClose", 0, 0},
};

class PackageSettings : public LauncherTest, public ::testing::WithParamInterface<PackageCase> {};

TEST_P(PackageSettings, AreKnownByTheExtensionAndWatchedByClass)
{
    const PackageCase &c = GetParam();
    Disc(std::string("[Install]\n") + c.szIni);
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_EQ(c.bPackage, LauncherSettings.bInstallerPackage);
    EXPECT_STREQ(c.szClass, LauncherSettings.szInstallerClass);
    EXPECT_EQ(c.bByClass, LauncherSettings.bPackageByClass);
    EXPECT_EQ(c.bPageByPage, LauncherSettings.bPageByPage);
}

// These names already hold nothing but letters, digits and underscores, so they are used
// unchanged.
INSTANTIATE_TEST_SUITE_P(Names, PackageSettings, ::testing::ValuesIn(kPackages),
                         [](const auto &info) { return std::string(info.param.szName); });

// The key the system reads decides: a package for the first Windows 95
// and a program elsewhere, or the other way round.
TEST_F(LauncherTest, PackageIsTheOneOfTheKeyThatIsRead)
{
    for (int bWin95A : {1, 0}) {
        SCOPED_TRACE(::testing::Message() << "bWin95A " << bWin95A);
        SetUp();
        Disc("[Install]\nAppPath=Reader\\Setup.exe\nAppPath95A=Reader\\Lumen95.msi\n");
        // Set after SetUp, which would clear it. The two keys name different kinds of installer,
        // so reading the wrong one shows in both the package flag and the class.
        LauncherSettings.bWin95A = bWin95A;
        ASSERT_EQ(1, LoadIniSettings());
        EXPECT_EQ(bWin95A, LauncherSettings.bInstallerPackage);
        EXPECT_STREQ(bWin95A ? "MsiDialogCloseClass" : "InstallShield_Win", LauncherSettings.szInstallerClass);
    }
}

}  // namespace
