// Viewer: a PDF viewer that runs from the disc opens the document wherever
// the launcher would otherwise end without it; and with AnyViewer the
// watcher turns to the system's program for PDF documents when the reader
// cannot be started.
#include "launcher_fixture.h"
#include "../src/launcher/launch.h"
#include "../src/watcher/watcher.h"

#include <utility>
#include <vector>

namespace {

const char kReader[] = "C:\\ACRO\\AcroRd32.exe";
const char kDocument[] = "D:\\SETUP.pdf";
const char kInstaller[] = "D:\\Reader\\Setup.exe";
const char kDiscViewer[] = "D:\\Tools\\Viewer.exe";
const char kSystemViewer[] = "C:\\Program Files\\Viewer\\Viewer.exe";
const char kInstallerCmd[] = "\"D:\\Reader\\Setup.exe\"";
const char kReaderCmd[] = "\"C:\\ACRO\\AcroRd32.exe\" \"D:\\SETUP.pdf\"";
const char kViewerCmd[] = "\"D:\\Tools\\Viewer.exe\" \"D:\\SETUP.pdf\"";

// A start code for the stand-in to give, or none: the program then starts
// when its file is there and fails with 2 when it is not.
const UINT kStarts = 0;

enum ReaderState { NO_READER, OLDER_READER, NEW_READER };

// ---------------------------------------------------------------- launch decision

struct LaunchCase {
    const char *szName;
    const char *szIni;              // the [Install] section's keys
    ReaderState reader;
    bool bViewerFile;               // D:\Tools\Viewer.exe is on the disc
    bool bInstallerFile;            // D:\Reader\Setup.exe is on the disc
    bool bSystemViewer;             // the system has a program for .pdf
    bool bWin95A;
    int nAnswer;                    // the question's answer (0: none is asked for)
    std::vector<UINT> codes;        // start codes, in order (kStarts: as the stand-in decides)
    bool bElevationRefused;         // the installer must run elevated and the user refuses
    size_t nBoxes;
    std::vector<std::string> execs; // the programs started, in order
    bool bShellOpens;               // the shell opened the document
};

const char kWithViewer[] = "AppPath=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\n";
const char kViewerOnly[] = "Viewer=Tools\\Viewer.exe\n";

const LaunchCase kLaunchCases[] = {
    // The missing road, answered Cancel.
    {"cancel_opens_the_viewer", kWithViewer, NO_READER, true, true, false, false, IDCANCEL, {}, false, 1,
     {kViewerCmd}, false},
    {"cancel_without_viewer_key_starts_nothing", "AppPath=Reader\\Setup.exe\n", NO_READER, true, true, false, false,
     IDCANCEL, {}, false, 1, {}, false},
    {"cancel_with_empty_viewer_starts_nothing", "AppPath=Reader\\Setup.exe\nViewer=\n", NO_READER, true, true, false,
     false, IDCANCEL, {}, false, 1, {}, false},
    {"cancel_viewer_file_missing_starts_nothing", kWithViewer, NO_READER, false, true, false, false, IDCANCEL, {},
     false, 1, {}, false},
    {"cancel_viewer_that_cannot_start_ends_quietly", kWithViewer, NO_READER, true, true, false, false, IDCANCEL,
     {ERROR_ACCESS_DENIED}, false, 1, {kViewerCmd}, false},
    // The installer cannot be started, on the missing road.
    {"installer_missing_opens_the_viewer", kWithViewer, NO_READER, true, false, false, false, IDOK, {}, false, 1,
     {kInstallerCmd, kViewerCmd}, false},
    {"installer_elevation_refused_opens_the_viewer", kWithViewer, NO_READER, true, true, false, false, IDOK, {11},
     true, 1, {kInstallerCmd, kViewerCmd}, false},
    {"installer_missing_viewer_missing_ends_quietly", kWithViewer, NO_READER, false, false, false, false, IDOK, {},
     false, 1, {kInstallerCmd}, false},
    {"installer_started_no_viewer", kWithViewer, NO_READER, true, true, false, false, IDOK, {}, false, 1,
     {kInstallerCmd}, false},
    // The outdated road keeps opening the older reader.
    {"older_cancel_opens_the_older_reader", kWithViewer, OLDER_READER, true, true, false, false, IDCANCEL, {},
     false, 1, {kReaderCmd}, false},
    {"older_installer_missing_opens_the_older_reader", kWithViewer, OLDER_READER, true, false, false, false, IDOK,
     {}, false, 1, {kInstallerCmd, kReaderCmd}, false},
    {"older_reader_that_cannot_start_gives_way_to_the_viewer", kWithViewer, OLDER_READER, true, false, false, false,
     IDOK, {kStarts, ERROR_ACCESS_DENIED}, false, 1, {kInstallerCmd, kReaderCmd, kViewerCmd}, false},
    // A new enough reader opens the document as before.
    {"new_reader_opens_the_document", kWithViewer, NEW_READER, true, true, false, false, 0, {}, false, 0,
     {kReaderCmd}, false},
    // A disc with a viewer and no installer asks nothing and installs nothing.
    {"viewer_only_no_reader", kViewerOnly, NO_READER, true, false, false, false, 0, {}, false, 0, {kViewerCmd},
     false},
    {"viewer_only_new_reader", kViewerOnly, NEW_READER, true, false, false, false, 0, {}, false, 0, {kReaderCmd},
     false},
    {"viewer_only_older_reader", kViewerOnly, OLDER_READER, true, false, false, false, 0, {}, false, 0,
     {kViewerCmd}, false},
    {"viewer_only_older_reader_viewer_missing", kViewerOnly, OLDER_READER, false, false, false, false, 0, {}, false,
     0, {kReaderCmd}, false},
    {"viewer_only_older_reader_viewer_cannot_start", kViewerOnly, OLDER_READER, true, false, false, false, 0,
     {ERROR_ACCESS_DENIED}, false, 0, {kViewerCmd, kReaderCmd}, false},
    {"viewer_only_no_reader_viewer_missing", kViewerOnly, NO_READER, false, false, false, false, 0, {}, false, 0,
     {}, false},
    {"viewer_only_any_viewer_takes_the_systems_program", "Viewer=Tools\\Viewer.exe\nAnyViewer=1\n", OLDER_READER,
     true, false, true, false, 0, {}, false, 0, {}, true},
    {"viewer_only_any_viewer_without_a_program", "Viewer=Tools\\Viewer.exe\nAnyViewer=1\n", NO_READER, true, false,
     false, false, 0, {}, false, 0, {kViewerCmd}, false},
    {"viewer_only_systems_program_needs_any_viewer", kViewerOnly, NO_READER, true, false, true, false, 0, {}, false,
     0, {kViewerCmd}, false},
    // Windows 95 reads AppPath95A: without it the disc has only its viewer.
    {"win95a_without_apppath95a_has_only_the_viewer", kWithViewer, NO_READER, true, true, false, true, 0, {}, false,
     0, {kViewerCmd}, false},
    {"win95a_with_apppath95a_asks", "AppPath95A=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\n", NO_READER, true,
     true, false, true, IDCANCEL, {}, false, 1, {kViewerCmd}, false},
    // Japanese and Chinese: the installer runs on, the user is told to
    // restart; nothing else starts.
    {"language_12_installer_runs_on", "AppPath=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\nLanguage=12\n",
     NO_READER, true, true, false, false, IDOK, {}, false, 2, {kInstallerCmd}, false},
    {"language_13_installer_runs_on", "AppPath=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\nLanguage=13\n",
     NO_READER, true, true, false, false, IDOK, {}, false, 2, {kInstallerCmd}, false},
    {"language_12_cancel_opens_the_viewer", "AppPath=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\nLanguage=12\n",
     NO_READER, true, true, false, false, IDCANCEL, {}, false, 1, {kViewerCmd}, false},
};

class LaunchRoads : public LauncherTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchRoads, OpenTheDocumentWithTheDiscsViewerWhereNothingElseWould)
{
    const LaunchCase &c = GetParam();
    Disc(std::string("[Install]\n") + c.szIni);
    fake::AddFile(kDocument);
    if (c.reader != NO_READER)
        Reader(kReader, c.reader == NEW_READER ? 6 : 3, 0);
    if (c.bViewerFile)
        fake::AddFile(kDiscViewer);
    if (c.bInstallerFile)
        fake::AddFile(kInstaller);
    if (c.bSystemViewer) {
        fake::AddFile(kSystemViewer);
        fake::W().associations[".pdf"] = kSystemViewer;
    }
    fake::W().bKernelHasDiskFreeEx = !c.bWin95A;
    if (c.nAnswer)
        fake::W().boxAnswers.push_back(c.nAnswer);
    // Each start's code goes in place just before it, so that a start the
    // stand-in decides can stand before one whose code is given.
    auto Queue = [&c](size_t nStart) {
        if (nStart < c.codes.size() && c.codes[nStart] != kStarts)
            fake::W().execCodes.push_back(c.codes[nStart]);
    };
    Queue(0);
    fake::W().onExec = [&](const std::string &) { Queue(fake::W().execs.size()); };
    if (c.bElevationRefused) {
        fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
        fake::W().shellCodes.push_back(SE_ERR_ACCESSDENIED);
    }
    fake::W().bRegisterClassFails = true;   // the watch has its own table below

    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));

    EXPECT_EQ(c.nBoxes, fake::W().boxes.size());
    for (const auto &b : fake::W().boxes)
        EXPECT_NE("Not found AppPath. Please check ini_file.", b.sText);
    EXPECT_EQ(c.execs, fake::W().execs);
    for (UINT uShow : fake::W().execShows)
        EXPECT_EQ((UINT)SW_SHOW, uShow);
    size_t nShellOpens = 0;
    for (const auto &s : fake::W().shellExecs) {
        if (s.sFile.value_or("") == kDocument && s.uResult > 32)
            nShellOpens++;
    }
    EXPECT_EQ(c.bShellOpens ? 1u : 0u, nShellOpens);
    EXPECT_EQ(c.bElevationRefused ? 1u : 0u, fake::W().shellExecs.size() - nShellOpens);
}

INSTANTIATE_TEST_SUITE_P(Roads, LaunchRoads, ::testing::ValuesIn(kLaunchCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// The stand-in's start codes, as the table above relies on them: a program
// that is not there does not start.
TEST_F(LauncherTest, StandInRefusesToStartAProgramThatIsNotThere)
{
    EXPECT_EQ((UINT)ERROR_FILE_NOT_FOUND, WinExec("\"D:\\Tools\\Viewer.exe\" \"D:\\SETUP.pdf\"", SW_SHOW));
    EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ((UINT)ERROR_FILE_NOT_FOUND, WinExec("\"D:\\Tools\\Viewer.exe", SW_SHOW));   // unclosed quote
    fake::AddFile(kDiscViewer);
    EXPECT_EQ(33u, WinExec("\"D:\\Tools\\Viewer.exe\" \"D:\\SETUP.pdf\"", SW_SHOW));
    EXPECT_EQ(33u, WinExec("D:\\TOOLS\\VIEWER.EXE D:\\SETUP.pdf", SW_SHOW));
    EXPECT_EQ((UINT)ERROR_FILE_NOT_FOUND, WinExec("\"D:\\Tools\" \"D:\\SETUP.pdf\"", SW_SHOW));   // a folder
    fake::W().execCodes.push_back(5);
    EXPECT_EQ(5u, WinExec("\"D:\\Tools\\Viewer.exe\"", SW_SHOW));
    EXPECT_EQ((std::vector<UINT>{2, 2, 33, 33, 2, 5}), fake::W().execResults);
}

// The settings error stays for a file that names neither an installer nor
// a viewer, and only for that.
TEST_F(LauncherTest, ViewerAloneIsEnoughSettings)
{
    Disc("[Install]\nViewer=Tools\\Viewer.exe\n");
    ASSERT_EQ(1, LoadIniSettings());
    EXPECT_TRUE(fake::W().boxes.empty());
    EXPECT_STREQ("Tools\\Viewer.exe", LauncherSettings.szViewerPath);
    EXPECT_STREQ("", LauncherSettings.szInstallerPath);
    EXPECT_STREQ("D:\\SETUP.pdf", LauncherSettings.szPdfPath);

    SetUp();
    Disc("[Install]\nViewer=\nPDF=x.pdf\n");
    EXPECT_EQ(0, LoadIniSettings());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("Not found AppPath. Please check ini_file.", fake::W().boxes[0].sText);
}

// A viewer path or a command that does not fit its buffer: nothing starts,
// and nothing shortened either. The viewer is named by its short form, the
// document by its long path.
struct FitCase {
    const char *szName;
    size_t cchFolder;       // the disc's folder below D:\, all 'A'
    const char *szViewer;   // the Viewer setting
    bool bStarts;
};

const FitCase kFitCases[] = {
    // "D:\AAAAAA~1\Tools\Viewer.exe" (28) and "D:\A...A\SETUP.pdf" (cchFolder + 13), quoted: cchFolder + 46.
    {"command_of_259_starts", 213, "Tools\\Viewer.exe", true},
    {"command_of_260_does_not", 214, "Tools\\Viewer.exe", false},
    // The joined long path itself: "D:\" + 200 + "\" + the setting, 259 at most.
    {"viewer_path_of_260_does_not", 200, "Tools\\xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.exe", false},
};

class ViewerFit : public LauncherTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ViewerFit, ACommandThatDoesNotFitIsNotStarted)
{
    const FitCase &c = GetParam();
    const std::string sFolder = "D:\\" + std::string(c.cchFolder, 'A');
    Disc(std::string("[Install]\nAppPath=Reader\\Setup.exe\nViewer=") + c.szViewer + "\n", sFolder + "\\SETUP.EXE");
    const std::string sViewer = sFolder + "\\" + c.szViewer;
    fake::AddFile(sViewer);
    fake::AddFile(sFolder + "\\SETUP.pdf");
    fake::W().boxAnswers.push_back(IDCANCEL);
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    if (!c.bStarts) {
        EXPECT_TRUE(fake::W().execs.empty());
        return;
    }
    ASSERT_EQ(1u, fake::W().execs.size());
    const std::string sCmd = "\"D:\\AAAAAA~1\\" + std::string(c.szViewer) + "\" \"" + sFolder + "\\SETUP.pdf\"";
    EXPECT_EQ(sCmd, fake::W().execs[0]);
    EXPECT_EQ(259u, sCmd.size());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ViewerFit, ::testing::ValuesIn(kFitCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// The viewer's folder is the program's, cut by characters: in the Japanese
// and Chinese code pages the second byte of 表 (95 5C) and 淺 (9C 5C) is the
// backslash's. The document's path reaches the command as the settings
// reader derived it, in the system's code page.
struct DoubleByteCase {
    const char *szName;
    UINT uCodePage;
    DWORD dwPlatformId;
    const char *szProgram;   // UTF-8, in D:\, with its extension
};

const DoubleByteCase kDoubleByteCases[] = {
    {"Japanese_name_on_NT", 932, VER_PLATFORM_WIN32_NT, "\xE8\xA1\xA8\xE7\xA4\xBA.EXE"},
    {"Japanese_name_on_98", 932, VER_PLATFORM_WIN32_WINDOWS, "\xE8\xA1\xA8\xE7\xA4\xBA.EXE"},
    {"Chinese_name_on_NT", 936, VER_PLATFORM_WIN32_NT, "\xE6\xB7\xBA\xE6\xB0\xB4.EXE"},
};

class ViewerDoubleByte : public LauncherTest, public ::testing::WithParamInterface<DoubleByteCase> {};

TEST_P(ViewerDoubleByte, ViewerAndDocumentAreFoundInTheProgramsFolder)
{
    const DoubleByteCase &c = GetParam();
    fake::W().uAnsiCodePage = c.uCodePage;
    fake::W().dwPlatformId = c.dwPlatformId;
    const std::string sProgram = c.szProgram;
    const std::string sStem = "D:\\" + sProgram.substr(0, sProgram.rfind('.'));
    fake::W().sModulePath = "D:\\" + sProgram;
    fake::AddFile(fake::W().sModulePath);
    fake::SetIni(sStem + ".ini", "[Install]\nViewer=Tools\\Viewer.exe\n");
    fake::AddFile(kDiscViewer);
    fake::AddFile(sStem + ".pdf");

    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ("\"D:\\Tools\\Viewer.exe\" \"" + sStem + ".pdf\"", fake::W().execs[0]);
    EXPECT_TRUE(fake::W().boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(CodePages, ViewerDoubleByte, ::testing::ValuesIn(kDoubleByteCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// Windows NT: a folder whose long name the code page cannot spell is
// reached by its short name, and the viewer below it too.
TEST_F(LauncherTest, ViewerBelowAFolderTheCodePageCannotSpell)
{
    const std::string sFolder = "D:\\\xC5\x81ukasz Disc";   // Ł: code page 1252 has no such letter
    Disc("[Install]\nAppPath=Reader\\Setup.exe\nViewer=Tools\\Viewer.exe\n", sFolder + "\\SETUP.EXE");
    fake::AddFile(sFolder + "\\SETUP.EXE");
    fake::AddFile(sFolder + "\\Tools\\Viewer.exe");
    fake::AddFile(sFolder + "\\SETUP.pdf");
    fake::W().boxAnswers.push_back(IDCANCEL);
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ("\"D:\\_UKASZ~1\\Tools\\Viewer.exe\" \"D:\\_UKASZ~1\\SETUP.pdf\"", fake::W().execs[0]);
}

// ---------------------------------------------------------------- the watch

enum Installer { GOES_AT, STAYS, NEVER_SHOWS };

struct WatchCase {
    const char *szName;
    const char *szIni;             // keys beside AppPath
    ReaderState readerBefore;      // the reader when the launcher starts
    Installer installer;
    int nGoneTick;                 // GOES_AT: the tick its window is gone
    int nReaderTick;               // a reader 6.0 is registered before this tick (0: never)
    int nProgramTick;              // the system gets a program for .pdf before this tick (0: never)
    bool bViewerFile;
    std::vector<UINT> codes;       // start codes after the installer's (kStarts: as the stand-in decides)
    // The tick at which the watch ends. An installer that goes (its window
    // and its process together, just before tick nGoneTick) is seen gone at
    // its end, before that tick: the watch ends after nGoneTick - 1.
    int nEndTick;
    std::vector<std::pair<int, std::string>> starts;   // programs started during the watch, with their tick
    int nShellOpenTick;            // the tick the shell opened the document (0: never)
    size_t nFindsDuringWatch;      // programs for .pdf asked for during the watch
};

const char kViewerKey[] = "Viewer=Tools\\Viewer.exe\n";
const char kViewerAny[] = "Viewer=Tools\\Viewer.exe\nAnyViewer=1\n";

const WatchCase kWatchCases[] = {
    // The installer goes.
    {"gone_no_reader_opens_the_viewer", kViewerKey, NO_READER, GOES_AT, 3, 0, 0, true, {}, 2, {{2, kViewerCmd}}, 0,
     0},
    {"gone_reader_installed_opens_the_reader", kViewerKey, NO_READER, GOES_AT, 3, 3, 0, true, {}, 2,
     {{2, kReaderCmd}}, 0, 0},
    {"gone_reader_cannot_start_gives_way_to_the_viewer", kViewerKey, NO_READER, GOES_AT, 3, 3, 0, true,
     {ERROR_ACCESS_DENIED}, 2, {{2, kReaderCmd}, {2, kViewerCmd}}, 0, 0},
    {"gone_no_viewer_key_ends_quietly", "", NO_READER, GOES_AT, 3, 0, 0, true, {}, 2, {}, 0, 0},
    {"gone_viewer_file_missing_ends_quietly", kViewerKey, NO_READER, GOES_AT, 3, 0, 0, false, {}, 2, {}, 0, 0},
    {"gone_viewer_cannot_start_ends_quietly", kViewerKey, NO_READER, GOES_AT, 3, 0, 0, true, {ERROR_ACCESS_DENIED},
     2, {{2, kViewerCmd}}, 0, 0},
    {"gone_older_reader_opens_it", kViewerKey, OLDER_READER, GOES_AT, 3, 0, 0, true, {}, 2, {{2, kReaderCmd}}, 0,
     0},
    // With AnyViewer, the program the installer registered.
    {"gone_any_viewer_opens_the_registered_program", kViewerAny, NO_READER, GOES_AT, 3, 0, 3, true, {}, 2, {}, 2,
     1},
    {"gone_any_viewer_no_program_opens_the_viewer", kViewerAny, NO_READER, GOES_AT, 3, 0, 0, true, {}, 2,
     {{2, kViewerCmd}}, 0, 1},
    {"gone_any_viewer_reader_comes_first", kViewerAny, NO_READER, GOES_AT, 3, 3, 3, true, {}, 2, {{2, kReaderCmd}},
     0, 0},
    {"gone_any_viewer_without_viewer_key", "AnyViewer=1\n", NO_READER, GOES_AT, 3, 0, 3, false, {}, 2, {}, 2, 1},
    // The installer stays on the screen.
    // The installer shows at tick 1; its count k comes at tick k + 1: the
    // cyclic checks at ticks 41, 45, ... 181, the time-out at 181.
    {"time_out_opens_the_viewer", kViewerKey, NO_READER, STAYS, 0, 0, 0, true, {}, 181, {{181, kViewerCmd}}, 0, 0},
    {"time_out_viewer_missing_ends_quietly", kViewerKey, NO_READER, STAYS, 0, 0, 0, false, {}, 181, {}, 0, 0},
    {"time_out_any_viewer_no_program_opens_the_viewer", kViewerAny, NO_READER, STAYS, 0, 0, 0, true, {}, 181,
     {{181, kViewerCmd}}, 0, 36},
    {"cyclic_check_any_viewer_opens_the_registered_program", kViewerAny, NO_READER, STAYS, 0, 0, 50, true, {}, 53,
     {}, 53, 4},
    {"cyclic_check_older_reader_gives_way_to_the_program", kViewerAny, OLDER_READER, STAYS, 0, 0, 10, true, {}, 41,
     {}, 41, 1},
    // No program for .pdf at the 15 cyclic checks: nothing opens while the
    // installer is on the screen, the disc's viewer once it is gone.
    {"cyclic_check_no_program_then_gone_at_100", kViewerAny, NO_READER, GOES_AT, 100, 0, 0, true, {}, 99,
     {{99, kViewerCmd}}, 0, 16},
    {"cyclic_check_new_reader_opens_it", kViewerAny, NO_READER, STAYS, 0, 45, 45, true, {}, 45, {{45, kReaderCmd}},
     0, 1},
    // The installer never shows: the same time limit.
    {"never_shows_time_out_opens_the_viewer", kViewerKey, NO_READER, NEVER_SHOWS, 0, 0, 0, true, {}, 180,
     {{180, kViewerCmd}}, 0, 0},
};

class WatchRoads : public LauncherTest, public ::testing::WithParamInterface<WatchCase> {};

TEST_P(WatchRoads, OpenTheDocumentAtTheEndOrNotAtAll)
{
    const WatchCase &c = GetParam();
    Disc(std::string("[Install]\nAppPath=Reader\\Setup.exe\n") + c.szIni);
    fake::AddFile(kDocument);
    fake::AddFile(kInstaller);
    if (c.bViewerFile)
        fake::AddFile(kDiscViewer);
    if (c.readerBefore != NO_READER)
        Reader(kReader, 3, 0);
    // An older reader asks its own question; OK installs.
    fake::W().boxAnswers.push_back(IDOK);

    // The installer's window shows as it starts. The code of each start
    // after it goes in place just before that start.
    std::vector<std::pair<int, std::string>> starts;
    HWND hInstaller = NULL;
    size_t nInstallerProcess = 0;
    auto Queue = [&c](size_t nStart) {
        if (nStart < c.codes.size() && c.codes[nStart] != kStarts)
            fake::W().execCodes.push_back(c.codes[nStart]);
    };
    fake::W().onExec = [&](const std::string &sCmd) {
        if (sCmd == kInstallerCmd) {
            nInstallerProcess = fake::W().processes.size() - 1;
            if (c.installer != NEVER_SHOWS)
                hInstaller = fake::AddForeignWindow("InstallShield_Win", "Acrobat Reader Setup");
        } else {
            starts.push_back({fake::W().nTicksDelivered, sCmd});
        }
        Queue(starts.size());
    };
    int nShellOpenTick = 0;
    fake::W().onShellExecute = [&](const fake::ShellExecuteCall &s) {
        EXPECT_EQ(kDocument, s.sFile.value_or(""));
        EXPECT_EQ("open", s.sVerb.value_or(""));
        if (s.uResult > 32)
            nShellOpenTick = fake::W().nTicksDelivered;
    };
    fake::W().onTick = [&](int n) {
        if (c.installer == GOES_AT && n == c.nGoneTick) {
            // Its window and its process go together.
            fake::CloseForeignWindow(hInstaller);
            fake::EndProcess(nInstallerProcess);
        }
        if (c.nReaderTick && n == c.nReaderTick)
            Reader(kReader, 6, 0);
        if (c.nProgramTick && n == c.nProgramTick) {
            fake::AddFile(kSystemViewer);
            fake::W().associations[".pdf"] = kSystemViewer;
        }
    };
    size_t nFindsBefore = 0;
    fake::W().onBox = [&](const fake::MessageBoxCall &) { nFindsBefore = fake::W().findExecutables.size(); };
    fake::W().nMaxTicks = 400;

    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));

    EXPECT_FALSE(fake::W().bStopped) << "the watch did not end";
    EXPECT_EQ(c.nEndTick, fake::W().nTicksDelivered);
    const fake::Window *w = fake::FindOwnWindow();
    ASSERT_NE(nullptr, w);
    EXPECT_FALSE(w->bAlive);
    EXPECT_EQ(c.starts, starts);
    EXPECT_EQ(c.nShellOpenTick ? 1u : 0u, fake::W().shellExecs.size());
    EXPECT_EQ(c.nShellOpenTick, nShellOpenTick);
    EXPECT_EQ(c.nFindsDuringWatch, fake::W().findExecutables.size() - nFindsBefore);
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
    EXPECT_EQ(fake::W().shellExecs.empty() ? 0 : 1, fake::W().nLibrariesHeld);
}

INSTANTIATE_TEST_SUITE_P(Roads, WatchRoads, ::testing::ValuesIn(kWatchCases),
                         [](const auto &info) { return std::string(info.param.szName); });

}  // namespace
