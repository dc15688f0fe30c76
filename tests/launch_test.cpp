#include "launcher_fixture.h"
#include "../src/launcher/launch.h"
#include "../src/watcher/watcher.h"

namespace {

const char kReader[] = "C:\\ACRO\\AcroRd32.exe";
// Must agree with the AppPath that Settings() writes. If they differ, InstallerThatFinishesAt
// never reacts and Started() looks for a command nobody gives.
const char kInstallerCmd[] = "\"D:\\Reader\\Setup.exe\"";
// Both paths stand in quotes. Settings() names no PDF, so this is the document expected without
// such a line.
const char kDocumentCmd[] = "\"C:\\ACRO\\AcroRd32.exe\" \"D:\\SETUP.pdf\"";

class Launch : public LauncherTest {
protected:
    // The command line is a parameter only for the test that varies it; the other tests keep the
    // empty one.
    int Run(LPSTR szCmdLine = (LPSTR) "")
    {
        return WinMain(fake::TestInstance(), NULL, szCmdLine, SW_SHOWDEFAULT);
    }

    // The disc with its reader installer in place.
    void Settings(const std::string &sMore = "")
    {
        Disc("[Install]\nAppPath=Reader\\Setup.exe\n" + sMore);
        fake::AddFile("D:\\Reader\\Setup.exe");
    }

    // The stand-in installer: its window appears when it is started and,
    // at the given tick, it registers the reader, its window goes and its
    // process ends.
    void InstallerThatFinishesAt(int nTick, const std::string &sClass = "InstallShield_Win")
    {
        fake::W().onExec = [this, sClass, nTick](const std::string &sCmd) {
            if (sCmd != kInstallerCmd)
                return;
            HWND h = fake::AddForeignWindow(sClass, "Acrobat Reader Setup");
            size_t nProcess = fake::W().processes.size() - 1;
            fake::W().onTick = [this, h, nTick, nProcess](int n) {
                if (n == nTick) {
                    fake::CloseForeignWindow(h);
                    fake::EndProcess(nProcess);
                    Reader(kReader, 6, 0);
                }
            };
        };
    }

    bool Started(const std::string &sCmd)
    {
        for (const auto &s : fake::W().execs)
            if (s == sCmd)
                return true;
        return false;
    }
};

TEST_F(Launch, MissingInstallerPathEndsBeforeLookingForTheReader)
{
    Disc("[Install]\nPDF=x.pdf\n");
    // This reader is new enough to be opened at once, so the empty lists below show that the run
    // ended before the lookup, not that it found nothing.
    Reader(kReader, 6, 0);
    EXPECT_EQ(0, Run());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ("Not found AppPath. Please check ini_file.", fake::W().boxes[0].sText);
    EXPECT_TRUE(fake::W().regOpened.empty());
    EXPECT_TRUE(fake::W().execs.empty());
    EXPECT_EQ(0, LauncherSettings.nPlatformFamily);
}

struct VersionCase {
    const char *szName;
    bool bVersion;          // the reader has a version resource
    // The major version is in the high word and the minor in the low one: 0x00050005 is 5.5.
    DWORD dwReaderMS;
    // A null pointer leaves the Version line out, which puts the launcher's default of 4 to the
    // test.
    const char *szSetting;  // Version in the settings
    bool bNewEnough;
};

// The wanted major version is compared as the high word of an unsigned number. "32768" becomes
// 0x80000000, which is above reader 10.0 (0x000A0000) and below 0x80010000; a signed comparison
// would make it negative and turn both results round. A reader without a version resource counts
// as 0.0, so it passes against 0 and fails against 4.
const VersionCase kVersions[] = {
    {"equal", true, 0x00050000, "5", true},
    {"minor_above", true, 0x00050005, "5", true},
    {"major_below", true, 0x00040005, "5", false},
    {"default_4_against_4_0", true, 0x00040000, nullptr, true},
    {"default_4_against_3_9", true, 0x00030009, nullptr, false},
    {"no_version_against_0", false, 0, "0", true},
    {"no_version_against_4", false, 0, "4", false},
    {"top_bit_against_reader_10", true, 0x000A0000, "32768", false},
    {"top_bit_against_bigger", true, 0x80010000, "32768", true},
};

class VersionDecision : public Launch, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionDecision, NewEnoughOpensAtOnceOlderAsks)
{
    const VersionCase &c = GetParam();
    Settings(c.szSetting ? std::string("Version=") + c.szSetting + "\n" : "");
    // The reader is put together by hand instead of with Reader(), so that the cases without a
    // version can have a registered file that lacks the resource.
    fake::SetAppPath("AcroRd32.exe", kReader);
    fake::AddFile(kReader);
    if (c.bVersion) {
        fake::VersionResource v;
        v.dwFileVersionMS = c.dwReaderMS;
        fake::W().versions[kReader] = v;
    }
    // Cancelling the question for an older reader opens the document with that reader, so both
    // outcomes end in the same single start. Where the reader is new enough the answer stays
    // unused.
    fake::W().boxAnswers.push_back(IDCANCEL);

    EXPECT_EQ(0, Run());
    if (c.bNewEnough) {
        EXPECT_TRUE(fake::W().boxes.empty());
    } else {
        ASSERT_EQ(1u, fake::W().boxes.size());
        EXPECT_EQ((UINT)(MB_OKCANCEL | MB_ICONQUESTION), fake::W().boxes[0].uType);
    }
    // Both roads end with the document opened by the reader found.
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);
}

// The names become part of the test names, so GoogleTest accepts only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(Readers, VersionDecision, ::testing::ValuesIn(kVersions),
                         [](const auto &info) { return std::string(info.param.szName); });

TEST_F(Launch, NewEnoughReaderThatCannotStartEndsQuietly)
{
    Settings();
    Reader(kReader, 6, 0);
    // A start code below 32 is a failure. The launcher must neither try again, nor show a box, nor
    // fall back to installing, which the empty class list confirms.
    fake::W().execCodes.push_back(2);
    EXPECT_EQ(0, Run());
    EXPECT_EQ(1u, fake::W().execs.size());
    EXPECT_TRUE(fake::W().boxes.empty());
    EXPECT_TRUE(fake::W().classes.empty());
}

struct FamilyCase {
    bool bFails;
    DWORD dwPlatformId;
    // 1 for Windows 9x and Win32s, 0 for NT, for an unknown platform number and for a failed
    // version query. The failing case still carries the 9x number, so its 0 can only come from the
    // failure.
    int nFamily;
};

class PlatformFamily : public LauncherTest, public ::testing::WithParamInterface<FamilyCase> {};

TEST_P(PlatformFamily, Windows9xAndWin32sAreOneFamily)
{
    fake::W().bVersionExFails = GetParam().bFails;
    fake::W().dwPlatformId = GetParam().dwPlatformId;
    EXPECT_EQ(GetParam().nFamily, GetPlatformFamily());
}

INSTANTIATE_TEST_SUITE_P(Platforms, PlatformFamily,
                         ::testing::Values(FamilyCase{false, VER_PLATFORM_WIN32s, 1},
                                           FamilyCase{false, VER_PLATFORM_WIN32_WINDOWS, 1},
                                           FamilyCase{false, VER_PLATFORM_WIN32_NT, 0},
                                           FamilyCase{false, 3, 0}, FamilyCase{true, VER_PLATFORM_WIN32_WINDOWS, 0}));

TEST_F(Launch, PlatformFamilyIsSetOnceSettingsAreRead)
{
    Settings();
    Reader(kReader, 6, 0);
    // A 9x platform is chosen because its family is 1; the 0 of an NT system could not be told
    // from a field that was never set.
    fake::W().dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    EXPECT_EQ(0, Run());
    EXPECT_EQ(1, LauncherSettings.nPlatformFamily);
    EXPECT_EQ(1u, fake::W().execs.size());
}

// ---- the system's visual style

// Where the system has activation contexts (Windows XP on), the common
// controls are loaded by their bare name before the first box, whichever
// box that is, and stay loaded; elsewhere no library of that name is
// loaded at all, by name or by path.
struct StyleCase {
    const char *szName;
    DWORD dwPlatformId;
    bool bActCtx;
    bool bSettings;   // false: the settings file is missing (error box)
    // The same number is expected when the box appears, after the run and among the libraries
    // still held.
    int nLoads;
};

class VisualStyle : public Launch, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(VisualStyle, CommonControlsAreLoadedBeforeTheFirstBoxWhereTheManifestIsRead)
{
    const StyleCase &c = GetParam();
    // Counts each load with comctl32 anywhere in its name, in any case, so that a load by full
    // path is caught as well and then fails the comparison with the bare name.
    auto comctl = [] {
        int n = 0;
        for (const auto &s : fake::W().librariesLoaded) {
            if (fake::Lower(s).find("comctl32") == std::string::npos)
                continue;
            EXPECT_EQ("COMCTL32.DLL", s);   // the bare name, never a path
            n++;
        }
        return n;
    };
    std::vector<int> loadsAtBox;
    fake::W().dwPlatformId = c.dwPlatformId;
    fake::W().bKernelHasActCtx = c.bActCtx;
    if (c.bSettings)
        Settings();
    // With no reader, Cancel ends the run without an installer start, so the question stays the
    // only box.
    fake::W().boxAnswers.push_back(IDCANCEL);
    // The count is taken while the box is up, because the final list alone cannot tell whether the
    // library came before the box or after it.
    fake::W().onBox = [&](const fake::MessageBoxCall &) { loadsAtBox.push_back(comctl()); };

    EXPECT_EQ(0, Run());
    ASSERT_EQ(1u, loadsAtBox.size());
    EXPECT_EQ(c.nLoads, loadsAtBox[0]);
    EXPECT_EQ(c.nLoads, comctl());
    // Equal to the common controls' own count, so whatever else the run loaded has to be released
    // again.
    EXPECT_EQ(c.nLoads, fake::W().nLibrariesHeld);   // kept for the boxes
}

INSTANTIATE_TEST_SUITE_P(Systems, VisualStyle,
                         ::testing::Values(StyleCase{"windows_98_question", VER_PLATFORM_WIN32_WINDOWS, false, true, 0},
                                           StyleCase{"windows_2000_question", VER_PLATFORM_WIN32_NT, false, true, 0},
                                           StyleCase{"windows_2000_error_box", VER_PLATFORM_WIN32_NT, false, false, 0},
                                           StyleCase{"windows_xp_question", VER_PLATFORM_WIN32_NT, true, true, 1},
                                           StyleCase{"windows_xp_error_box", VER_PLATFORM_WIN32_NT, true, false, 1}),
                         [](const auto &info) { return std::string(info.param.szName); });

// ---- no library from the program's folder

// A UXTHEME.DLL lies beside the program (an unpacked copy in Downloads).
// Where the kernel can limit the default search to the system folder it
// does so before any library loads; elsewhere the current folder leaves
// the search where it can, and the system's own copies of what the common
// controls, the visual style, the shell and the version calls load by name
// are loaded by full path first, so that the system's code never reaches
// the planted file. The common controls load only for a box.
struct SearchCase {
    const char *szName;
    DWORD dwPlatformId;
    bool bActCtx;
    bool bDefaultDllDirs;
    bool bSetDllDirectory;
    bool bReader;              // a new enough reader: no box
    // In the table this is the exact opposite of bDefaultDllDirs: the preloads are the fallback
    // where the default search cannot be limited to the system folder.
    bool bPreloads;            // the system's copies loaded by full path
};

// The order matters: the test compares this list element by element with the first libraries the
// launcher asks for.
const char *const kPreloads[] = {"UXTHEME.DLL", "USERENV.DLL", "SETUPAPI.DLL", "APPHELP.DLL", "PROPSYS.DLL",
                                 "DWMAPI.DLL",  "CRYPTBASE.DLL", "OLEACC.DLL", "CLBCATQ.DLL"};

class LibrarySearch : public Launch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LibrarySearch, NothingComesFromTheProgramsFolder)
{
    const SearchCase &c = GetParam();
    fake::W().dwPlatformId = c.dwPlatformId;
    fake::W().bKernelHasActCtx = c.bActCtx;
    fake::W().bKernelHasDefaultDllDirs = c.bDefaultDllDirs;
    fake::W().bKernelHasSetDllDirectory = c.bSetDllDirectory;
    // Only four of the nine preload names are present here, while all nine are still expected
    // below, so a library the system lacks must not cut the sequence short.
    if (c.bActCtx)
        fake::W().systemLibraries = {"UXTHEME.DLL", "USERENV.DLL", "SETUPAPI.DLL", "OLEACC.DLL"};
    Settings();
    fake::AddFile("D:\\UXTHEME.DLL");
    if (c.bReader)
        Reader(kReader, 6, 0);
    fake::W().boxAnswers.push_back(IDCANCEL);
    size_t nLoadsAtBox = 0;
    fake::W().onBox = [&](const fake::MessageBoxCall &) { nLoadsAtBox = fake::W().librariesLoaded.size(); };

    EXPECT_EQ(0, Run());
    EXPECT_EQ(c.bReader ? 0u : 1u, fake::W().boxes.size());
    // Searching backwards from position 0 is a prefix test: the result is 0 just when the path
    // begins with the disc's drive.
    for (const auto &sPath : fake::W().bareNameLoads)
        EXPECT_NE(0u, fake::Lower(sPath).rfind("d:\\", 0)) << sPath;   // never from the disc's folder
    // One bare-name load is expected exactly where the common controls come in, with activation
    // contexts and a box. The fixed count keeps the loop above from passing there on an empty
    // list.
    EXPECT_EQ(c.bActCtx && !c.bReader ? 1u : 0u, fake::W().bareNameLoads.size());

    // The search is limited before the first library loads.
    if (c.bDefaultDllDirs) {
        EXPECT_EQ(0x800u, fake::W().dwDefaultDllDirs);
        // The 0 says that the search was limited while no library was loaded yet. Had the call
        // never been made, the optional would be empty and not equal to 0.
        EXPECT_EQ(std::optional<size_t>(0), fake::W().nLibrariesAtDllSearch);
    } else if (c.bSetDllDirectory) {
        EXPECT_EQ(std::optional<std::string>(""), fake::W().sDllDirectory);
        EXPECT_EQ(std::optional<size_t>(0), fake::W().nLibrariesAtDllSearch);
    }
    // The preloads come first of all, each by its full system path.
    std::vector<std::string> expected;
    if (c.bPreloads) {
        for (const char *sz : kPreloads)
            expected.push_back(std::string("C:\\WINDOWS\\SYSTEM32\\") + sz);
    }
    // Takes as many loads as are expected, or fewer if fewer were made, so that a short list fails
    // the comparison instead of being read past its end.
    std::vector<std::string> first(fake::W().librariesLoaded.begin(),
                                   fake::W().librariesLoaded.begin() +
                                       std::min(expected.size(), fake::W().librariesLoaded.size()));
    EXPECT_EQ(expected, first);
    if (!c.bReader) {
        EXPECT_GE(nLoadsAtBox, expected.size());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LibrarySearch,
    ::testing::Values(SearchCase{"windows_8_question", VER_PLATFORM_WIN32_NT, true, true, true, false, false},
                      SearchCase{"windows_8_reader", VER_PLATFORM_WIN32_NT, true, true, true, true, false},
                      SearchCase{"windows_7_without_update_question", VER_PLATFORM_WIN32_NT, true, false, true, false, true},
                      SearchCase{"windows_7_without_update_reader", VER_PLATFORM_WIN32_NT, true, false, true, true, true},
                      SearchCase{"windows_xp_first_release_question", VER_PLATFORM_WIN32_NT, true, false, false, false, true},
                      SearchCase{"windows_2000_question", VER_PLATFORM_WIN32_NT, false, false, false, false, true},
                      SearchCase{"windows_98_question", VER_PLATFORM_WIN32_WINDOWS, false, false, false, false, true}),
    [](const auto &info) { return std::string(info.param.szName); });

// The road that shows no box loads no common controls.
TEST_F(Launch, ReaderPresentRoadLoadsNoCommonControls)
{
    // With activation contexts present a box would bring in the common controls, so their absence
    // here is due to the road taken and not to the system.
    fake::W().bKernelHasActCtx = true;
    fake::W().bKernelHasDefaultDllDirs = true;
    Settings();
    Reader(kReader, 6, 0);
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(Started(kDocumentCmd));
    for (const auto &s : fake::W().librariesLoaded)
        EXPECT_EQ(std::string::npos, fake::Lower(s).find("comctl32")) << s;
}

// ---- the install road

// How the installer's start goes, once it is tried.
enum InstallerStart { kStarts, kFileMissing, kElevationRefused };

struct AnswerCase {
    const char *szName;
    bool bOlderReader;
    int nAnswer;
    bool bInstalls;         // the installer's start is tried
    bool bOpensWithOlder;
    // Defaults to a successful start, so only the rows with a failing installer need to name it.
    InstallerStart start = kStarts;
};

// An installer that cannot be started leaves the document to an older
// reader, as a refusal does; with no reader there is nothing to open.
const AnswerCase kAnswers[] = {
    {"missing_ok", false, IDOK, true, false},
    {"missing_box_failed", false, 0, true, false},
    {"missing_cancel", false, IDCANCEL, false, false},
    {"missing_ok_installer_missing", false, IDOK, true, false, kFileMissing},
    {"missing_ok_elevation_refused", false, IDOK, true, false, kElevationRefused},
    {"older_ok", true, IDOK, true, false},
    {"older_box_failed", true, 0, false, true},
    {"older_cancel", true, IDCANCEL, false, true},
    {"older_ok_installer_missing", true, IDOK, true, true, kFileMissing},
    {"older_ok_elevation_refused", true, IDOK, true, true, kElevationRefused},
};

class Answers : public Launch, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, DecideBetweenInstallerAndDocument)
{
    const AnswerCase &c = GetParam();
    Settings();
    if (c.bOlderReader)
        Reader(kReader, 3, 0);
    // An answer of 0 is a box that failed. With no reader it goes on like OK, since installing is
    // the only way to the document; with an older reader it goes on like Cancel and uses what is
    // there.
    fake::W().boxAnswers.push_back(c.nAnswer);
    fake::W().bRegisterClassFails = true;   // the watch is another test's matter
    if (c.start == kFileMissing) {
        fake::W().execCodes.push_back(ERROR_FILE_NOT_FOUND);
    } else if (c.start == kElevationRefused) {
        // Both values are needed: the code says that the start failed, and the last error says
        // that elevation was the reason. Only then is the installer handed to the shell, so the
        // missing-file case expects no shell call.
        fake::W().execCodes.push_back(11);
        fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
        fake::W().shellCodes.push_back(SE_ERR_ACCESSDENIED);
    }

    EXPECT_EQ(0, Run());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ(c.bInstalls, Started(kInstallerCmd));
    EXPECT_EQ(c.bOpensWithOlder, Started(kDocumentCmd));
    // The two flags add up to the number of tried starts: older_ok_installer_missing gives 1 + 1 =
    // 2, older_cancel 0 + 1 = 1. Any further program would break the sum.
    EXPECT_EQ((size_t)c.bInstalls + (size_t)c.bOpensWithOlder, fake::W().execs.size());
    EXPECT_EQ(c.start == kElevationRefused ? 1u : 0u, fake::W().shellExecs.size());
    if (c.bInstalls && c.bOpensWithOlder) {
        EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);   // the document only once the installer failed
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, Answers, ::testing::ValuesIn(kAnswers),
                         [](const auto &info) { return std::string(info.param.szName); });

TEST_F(Launch, InstallerStartCode31EndsAndCode32GoesOn)
{
    Settings();
    fake::W().execCodes.push_back(31);
    // InitLauncher is called directly because its result tells whether a watch follows; WinMain
    // returns 0 on both roads.
    EXPECT_EQ(0, InitLauncher(fake::TestInstance()));
    EXPECT_TRUE(fake::W().classes.empty());

    // Gives the second half a fresh machine and state, so that the class count and the start codes
    // belong to it alone.
    SetUp();
    Settings();
    fake::W().execCodes.push_back(32);
    EXPECT_NE(0, InitLauncher(fake::TestInstance()));
    EXPECT_EQ(1u, fake::W().classes.size());
}

struct CommandCase {
    const char *szModule;
    const char *szAppPath;
    const char *szCmd;
    const char *szShellFile;   // the same installer handed to the shell
    const char *szShellDir;    // and the folder it starts in
    const char *szShellArgs;   // with these arguments; null for none
};

// The discs below are used by both tests of this suite, once for a plain start and once for an
// elevated one, so each row carries the expectations for both.
class InstallerCommand : public Launch, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(InstallerCommand, IsTheQuotedPathBelowTheDisc)
{
    Disc(std::string("[Install]\nAppPath=") + GetParam().szAppPath + "\n", GetParam().szModule);
    // A failing class registration ends the run right after the installer's start, so no watch has
    // to be scripted.
    EXPECT_EQ(0, [&] { fake::W().bRegisterClassFails = true; return Run(); }());
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(GetParam().szCmd, fake::W().execs[0]);
    EXPECT_STREQ(GetParam().szCmd, LauncherSettings.szInstallerCmd);
}

TEST_P(InstallerCommand, ElevatedStartGetsThePathUnquotedAndTheFolder)
{
    Disc(std::string("[Install]\nAppPath=") + GetParam().szAppPath + "\n", GetParam().szModule);
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    fake::W().bRegisterClassFails = true;
    EXPECT_EQ(0, Run());
    ASSERT_EQ(1u, fake::W().shellExecs.size());
    const fake::ShellExecuteCall &c = fake::W().shellExecs[0];
    EXPECT_EQ(nullptr, c.hWnd);
    EXPECT_EQ("open", c.sVerb);
    EXPECT_EQ(GetParam().szShellFile, c.sFile);
    EXPECT_EQ(GetParam().szShellArgs ? std::optional<std::string>(GetParam().szShellArgs) : std::nullopt,
              c.sParameters);
    EXPECT_EQ(GetParam().szShellDir, c.sDirectory);
    EXPECT_EQ(SW_SHOW, c.nShow);
}

// The installer the shell starts gets the system's default error mode too,
// and the quiet one is back afterwards.
TEST_F(Launch, ElevatedStartRunsUnderTheDefaultErrorMode)
{
    // The mode is noted during the shell call, as the launcher has already changed it back by the
    // time the run ends.
    std::vector<UINT> modes;
    Settings();
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    fake::W().bRegisterClassFails = true;
    fake::W().onShellExecute = [&](const fake::ShellExecuteCall &) { modes.push_back(fake::W().uErrorMode); };
    EXPECT_EQ(0, Run());
    EXPECT_EQ(std::vector<UINT>{0u}, modes);
    EXPECT_EQ((UINT)(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX), fake::W().uErrorMode);
}

INSTANTIATE_TEST_SUITE_P(
    Discs, InstallerCommand,
    ::testing::Values(CommandCase{"D:\\SETUP.EXE", "Reader\\Setup.exe", "\"D:\\Reader\\Setup.exe\"",
                                  "D:\\Reader\\Setup.exe", "D:\\", nullptr},
                      CommandCase{"D:\\CD\\SETUP.EXE", "AcroRd.exe", "\"D:\\CD\\AcroRd.exe\"", "D:\\CD\\AcroRd.exe",
                                  "D:\\CD\\", nullptr},
                      CommandCase{"C:\\My Disc\\SETUP.EXE", "Reader Setup\\Setup.exe",
                                  "\"C:\\My Disc\\Reader Setup\\Setup.exe\"",
                                  "C:\\My Disc\\Reader Setup\\Setup.exe", "C:\\My Disc\\", nullptr},
                      // A package: the system's Windows Installer, both paths quoted.
                      CommandCase{"D:\\SETUP.EXE", "Reader\\LumenReader.msi",
                                  "\"C:\\WINDOWS\\SYSTEM32\\msiexec.exe\" /i \"D:\\Reader\\LumenReader.msi\"",
                                  "C:\\WINDOWS\\SYSTEM32\\msiexec.exe", "D:\\", "/i \"D:\\Reader\\LumenReader.msi\""},
                      CommandCase{"C:\\My Disc\\SETUP.EXE", "Lumen Reader\\LUMEN.MSI",
                                  "\"C:\\WINDOWS\\SYSTEM32\\msiexec.exe\" /i \"C:\\My Disc\\Lumen Reader\\LUMEN.MSI\"",
                                  "C:\\WINDOWS\\SYSTEM32\\msiexec.exe", "C:\\My Disc\\",
                                  "/i \"C:\\My Disc\\Lumen Reader\\LUMEN.MSI\""}));

TEST_F(Launch, InstallerCommandThatWouldNotFitStartsNothing)
{
    // With the folder and the quotes this makes a command of 263 characters. It has to be dropped
    // whole, since a cut path could name another program.
    Disc("[Install]\nAppPath=" + std::string(255, 'a') + "\n", "D:\\CD\\SETUP.EXE");
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(fake::W().execs.empty());
    EXPECT_STREQ("", LauncherSettings.szInstallerCmd);

    // "D:\CD\<AppPath>" in quotes: 259 characters fit, 260 do not.
    for (size_t nCmd : {259u, 260u}) {
        SCOPED_TRACE(::testing::Message() << "command of " << nCmd);
        SetUp();
        fake::W().bRegisterClassFails = true;   // the watch is another test's matter
        // Eight characters are not part of AppPath: two quotes and the six of D:\CD\. The lengths
        // tried are therefore 251 and 252, and the ending NUL takes the place that the 260th
        // character would need.
        std::string sAppPath(nCmd - 8, 'a');
        Disc("[Install]\nAppPath=" + sAppPath + "\n", "D:\\CD\\SETUP.EXE");
        EXPECT_EQ(0, Run());
        std::string sCmd = nCmd < 260 ? "\"D:\\CD\\" + sAppPath + "\"" : "";
        EXPECT_EQ(sCmd, std::string(LauncherSettings.szInstallerCmd));
        EXPECT_EQ(nCmd < 260 ? 1u : 0u, fake::W().execs.size());
    }
}

// A package is installed by the system's own msiexec.exe only: one planted
// beside the launcher, beside the package or in the current folder never
// runs. Without Windows Installer (the first Windows 95), or with a system
// folder whose msiexec.exe path would not fit, the older reader still gets
// the document.
TEST_F(Launch, PackageIsInstalledByTheSystemsWindowsInstallerOnly)
{
    const char kMsiCmd[] = "\"C:\\WINDOWS\\SYSTEM32\\msiexec.exe\" /i \"D:\\Reader\\Lumen.msi\"";
    struct {
        const char *szName;
        bool bSystemHasIt;
        size_t nSystemDirLength;   // 0: C:\WINDOWS\SYSTEM32
        bool bStarted;
    } cases[] = {
        {"there", true, 0, true},
        {"no_windows_installer", false, 0, false},
        // "<folder>\msiexec.exe" /i "D:\Reader\Lumen.msi", quoted: 259
        // characters fit, 260 do not.
        {"command_of_259", true, 259 - 39, true},
        {"command_of_260", true, 260 - 39, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.szName);
        SetUp();
        Disc("[Install]\nAppPath=Reader\\Lumen.msi\n");
        Reader(kReader, 3, 0);
        fake::AddFile("D:\\Reader\\Lumen.msi");
        for (const char *szPlanted : {"D:\\msiexec.exe", "D:\\Reader\\msiexec.exe", "C:\\WINDOWS\\msiexec.exe"})
            fake::AddFile(szPlanted);
        fake::W().sCurrentDir = "D:";
        if (c.nSystemDirLength)
            fake::W().sSystemDir = "C:\\" + std::string(c.nSystemDirLength - 3, 'S');
        std::string sMsiexec = fake::W().sSystemDir + "\\msiexec.exe";
        if (c.bSystemHasIt)
            fake::AddFile(sMsiexec);
        fake::W().bRegisterClassFails = true;   // the watch is another test's matter

        EXPECT_EQ(0, Run());
        for (const auto &sCmd : fake::W().execs)
            EXPECT_EQ(std::string::npos, sCmd.find("D:\\msiexec")) << sCmd;
        if (c.bStarted) {
            ASSERT_EQ(1u, fake::W().processes.size());
            EXPECT_EQ("\"" + sMsiexec + "\" /i \"D:\\Reader\\Lumen.msi\"", fake::W().processes[0].sCmd);
            if (!c.nSystemDirLength) {
                EXPECT_EQ(kMsiCmd, fake::W().processes[0].sCmd);
            }
        } else {
            // Nothing installs; the older reader opens the document.
            ASSERT_FALSE(fake::W().execs.empty());
            EXPECT_EQ(kDocumentCmd, fake::W().execs.back());
            for (const auto &p : fake::W().processes)
                EXPECT_EQ(std::string::npos, p.sCmd.find("msiexec")) << p.sCmd;
        }
    }
}

struct WaitCase {
    const char *szLanguage;
    int bWin95A;
    bool bWatched;
};

class WaitDecision : public Launch, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitDecision, JapaneseAndChineseAreNotWatchedOnLaterSystems)
{
    Settings(std::string("Language=") + GetParam().szLanguage + "\n");
    // A kernel without the extended free-space call is how Windows 95A shows itself to the
    // launcher.
    fake::W().bKernelHasDiskFreeEx = !GetParam().bWin95A;
    // On that system the installer's path is taken from AppPath95A, so the disc is written again
    // with that key in place of AppPath.
    if (GetParam().bWin95A)
        Disc(std::string("[Install]\nAppPath95A=Reader\\Setup.exe\nLanguage=") + GetParam().szLanguage + "\n");
    int nResult = InitLauncher(fake::TestInstance());
    EXPECT_EQ(GetParam().bWatched, nResult != 0);
    EXPECT_EQ(GetParam().bWatched ? 1u : 0u, fake::W().classes.size());
    EXPECT_TRUE(Started(kInstallerCmd));
}

// 11 and 14 are the neighbours of the unwatched pair 12 and 13, which pins both ends of the range.
// The same pair on Windows 95A is watched like the other languages.
INSTANTIATE_TEST_SUITE_P(Languages, WaitDecision,
                         ::testing::Values(WaitCase{"12", 0, false}, WaitCase{"13", 0, false},
                                           WaitCase{"12", 1, true}, WaitCase{"13", 1, true},
                                           WaitCase{"1", 0, true}, WaitCase{"1", 1, true},
                                           WaitCase{"14", 0, true}, WaitCase{"11", 0, true}));

TEST_F(Launch, FailedClassRegistrationLeavesTheInstallerUnwatched)
{
    Settings();
    fake::W().bRegisterClassFails = true;
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(Started(kInstallerCmd));
    EXPECT_TRUE(fake::W().windows.empty());
}

TEST_F(Launch, WatchWindowThatCannotBeCreatedEndsTheProgram)
{
    Settings();
    fake::W().bCreateWindowFails = true;
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(Started(kInstallerCmd));
    // The class was registered but no tick was delivered, so the failure came at the window and
    // the message loop never waited on a timer.
    EXPECT_EQ(1u, fake::W().classes.size());
    EXPECT_EQ(0, fake::W().nTicksDelivered);
}

TEST_F(Launch, TypicalRoadInstallsWatchesAndOpensTheDocument)
{
    Settings();
    InstallerThatFinishesAt(4);

    EXPECT_EQ(0, Run());
    ASSERT_EQ(1u, fake::W().boxes.size());
    EXPECT_EQ((UINT)(MB_OKCANCEL | MB_ICONEXCLAMATION), fake::W().boxes[0].uType);
    ASSERT_EQ(2u, fake::W().execs.size());
    EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);
    EXPECT_EQ(kDocumentCmd, fake::W().execs[1]);
    // Its window and its process gone before the fourth tick: the watch
    // sees it at once, three ticks of 5 seconds in.
    EXPECT_EQ(3, fake::W().nTicksDelivered);
    EXPECT_EQ(15000u, fake::W().nClockMs);
    EXPECT_FALSE(fake::W().bStarved);
    EXPECT_TRUE(fake::W().timers.empty());
}

TEST_F(Launch, OutdatedRoadWithOkIsWatchedLikeTheMissingRoad)
{
    Settings("Version=6\nWnd1=Setup One\nWnd2=Setup Two\n");
    Reader(kReader, 5, 0);
    fake::W().onExec = [](const std::string &sCmd) {
        if (sCmd != kInstallerCmd)
            return;
        HWND h1 = fake::AddForeignWindow("Dlg", "Setup One");
        fake::AddForeignWindow("Dlg", "Setup Two");
        fake::W().onTick = [h1](int n) {
            if (n == 3) {
                fake::CloseForeignWindow(h1);
                fake::EndProcess(0);
            }
        };
    };

    EXPECT_EQ(0, Run());
    ASSERT_EQ(2u, fake::W().execs.size());
    EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);
    EXPECT_EQ(kDocumentCmd, fake::W().execs[1]);   // the older reader, still registered
    EXPECT_EQ(2, fake::W().nTicksDelivered);        // at the installer's end, before tick 3
}

struct ElevatedRoadCase {
    const char *szName;
    const char *szLanguage;
    // ShellExecute reports success with a value above 32: 42 is a start, 5 a refusal.
    UINT_PTR uShellResult;
    bool bWatched;
};

class ElevatedRoad : public Launch, public ::testing::WithParamInterface<ElevatedRoadCase> {};

// An installer that must run elevated, started through the shell: the road
// goes on as after any started installer, or ends as after a failed start.
TEST_P(ElevatedRoad, GoesOnAsAfterAnyStart)
{
    Settings(std::string("Language=") + GetParam().szLanguage + "\n");
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    fake::W().shellCodes.push_back(GetParam().uShellResult);
    int nResult = InitLauncher(fake::TestInstance());
    EXPECT_EQ(GetParam().bWatched, nResult != 0);
    EXPECT_EQ(GetParam().bWatched ? 1u : 0u, fake::W().classes.size());
    EXPECT_EQ(1u, fake::W().shellExecs.size());
    // The one entry is the direct attempt that failed. After the shell's answer the installer is
    // not tried directly again, and no document follows.
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);
}

// given_japanese and refused both end without a watch, but for different reasons: the first
// installer runs and its language is not watched, the second never started.
INSTANTIATE_TEST_SUITE_P(Consent, ElevatedRoad,
                         ::testing::Values(ElevatedRoadCase{"given", "1", 42, true},
                                           ElevatedRoadCase{"given_japanese", "12", 42, false},
                                           ElevatedRoadCase{"refused", "1", 5, false},
                                           ElevatedRoadCase{"refused_japanese", "12", 5, false}),
                         [](const auto &info) { return std::string(info.param.szName); });

TEST_F(Launch, InstallerStartedThroughTheShellIsWatchedToTheDocument)
{
    Settings();
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    fake::W().onShellExecute = [this](const fake::ShellExecuteCall &) {
        HWND h = fake::AddForeignWindow("InstallShield_Win", "Acrobat Reader Setup");
        fake::W().onTick = [this, h](int n) {
            if (n == 3) {
                fake::CloseForeignWindow(h);
                fake::EndProcess(0);   // the shell's: the start itself failed
                Reader(kReader, 6, 0);
            }
        };
    };

    EXPECT_EQ(0, Run());
    ASSERT_EQ(2u, fake::W().execs.size());
    EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);
    EXPECT_EQ(kDocumentCmd, fake::W().execs[1]);
    EXPECT_EQ(1u, fake::W().shellExecs.size());
    EXPECT_EQ(fake::ProcessHandle(0), LauncherSettings.hInstallerProcess);
    // The shell gives no id, so its children cannot be told; its own end,
    // with its window gone, is the end all the same, before tick 3.
    EXPECT_EQ(0u, LauncherSettings.dwInstallerId);
    EXPECT_EQ(2, fake::W().nTicksDelivered);
}

struct ErrorModeRoad {
    const char *szName;
    bool bSettings;
    bool bReader;
};

class ErrorMode : public Launch, public ::testing::WithParamInterface<ErrorModeRoad> {};

// A drive without a disc must never bring up the system's box: the error
// mode is set before any library, settings file, registry key or file is
// touched, and stays for every probe. The programs started inherit the
// mode of the moment, and get the system's default (0): an installer that
// asks for its disc must be able to.
TEST_P(ErrorMode, IsSetBeforeAnythingTouchesAFile)
{
    const UINT uQuiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;
    std::vector<UINT> modesAtStart;
    if (GetParam().bSettings)
        Settings();
    if (GetParam().bReader)
        Reader(kReader, 6, 0);
    InstallerThatFinishesAt(2);
    // Keeps the helper's callback, which the next assignment replaces. The wrapper has to pass
    // each command on, or the installer's window would never appear.
    auto Next = fake::W().onExec;
    fake::W().onExec = [&](const std::string &s) {
        modesAtStart.push_back(fake::W().uErrorMode);
        if (Next)
            Next(s);
    };

    EXPECT_EQ(0, Run());
    ASSERT_FALSE(fake::W().errorModes.empty());
    const fake::ErrorModeCall &c = fake::W().errorModes[0];
    EXPECT_EQ(uQuiet, c.uMode);
    EXPECT_EQ(0u, c.nLibrariesBefore);
    EXPECT_EQ(0u, c.nIniReadsBefore);
    EXPECT_EQ(0u, c.nKeysBefore);
    EXPECT_EQ(uQuiet, fake::W().uErrorMode);
    // One noted mode for each start, so that the loop below leaves none unchecked.
    EXPECT_EQ(fake::W().execs.size(), modesAtStart.size());
    for (UINT uMode : modesAtStart)
        EXPECT_EQ(0u, uMode);
    // Between the starts, the quiet mode is back before any later probe.
    for (size_t i = 1; i < fake::W().errorModes.size(); i += 2) {
        EXPECT_EQ(0u, fake::W().errorModes[i].uMode);
        if (i + 1 < fake::W().errorModes.size()) {
            EXPECT_EQ(uQuiet, fake::W().errorModes[i + 1].uMode);
        }
    }
    // One call at the beginning and a pair around each start: 1 without a settings file, 3 with
    // the reader present, 5 on the install road with installer and document.
    EXPECT_EQ(1 + 2 * fake::W().execs.size(), fake::W().errorModes.size());
    // The run did touch them all afterwards.
    EXPECT_FALSE(fake::W().librariesLoaded.empty());
    EXPECT_FALSE(fake::W().iniReads.empty());
    // Without a settings file the run ends before the reader is looked up, so no registry key is
    // opened.
    EXPECT_EQ(GetParam().bSettings, !fake::W().regOpened.empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, ErrorMode,
                         ::testing::Values(ErrorModeRoad{"no_settings_file", false, false},
                                           ErrorModeRoad{"reader_present", true, true},
                                           ErrorModeRoad{"install_road", true, false}),
                         [](const auto &info) { return std::string(info.param.szName); });

TEST_F(Launch, CommandLineArgumentsChangeNothing)
{
    std::vector<std::vector<std::string>> runs;
    for (const char *szArgs : {"", "/s", "-install D:\\OTHER.ini", "\"C:\\Evil.exe\" /q"}) {
        // Each command line gets a machine of its own; otherwise the reader registered in the
        // first round would spare the later ones the installation.
        SetUp();
        Settings();
        InstallerThatFinishesAt(2);
        EXPECT_EQ(0, Run((LPSTR)szArgs));
        runs.push_back(fake::W().execs);
    }
    for (const auto &r : runs)
        EXPECT_EQ(runs[0], r);
    // Installer and document, so the comparison above cannot succeed merely because every run
    // started nothing.
    EXPECT_EQ(2u, runs[0].size());
}

}  // namespace

namespace {

// One launcher for a disc: a second start of the same folder's launcher,
// while the first runs, shows nothing, starts nothing and ends with 0,
// and hands its moment to the first.
class SecondLaunch : public Launch {
protected:
    // The mutex a first start from sModule takes, before its question.
    std::string FirstStartsMutex(const std::string &sModule)
    {
        SetUp();
        Disc("[Install]\nAppPath=Reader\\Setup.exe\n", sModule);
        fake::W().boxAnswers.push_back(IDCANCEL);
        size_t nMutexesAtBox = 0;
        fake::W().onBox = [&](const fake::MessageBoxCall &) { nMutexesAtBox = fake::W().mutexHandles.size(); };
        EXPECT_EQ(0, Run());
        EXPECT_EQ(1u, fake::W().boxes.size());
        EXPECT_EQ(1u, nMutexesAtBox) << "the mutex comes before anything is shown";
        EXPECT_EQ(1u, fake::W().mutexHandles.size());
        dwHash = LauncherSettings.dwFolderHash;
        return fake::W().mutexHandles.empty() ? "" : fake::W().mutexHandles[0];
    }

    // A watch window of another launcher, of the folder of that hash.
    HWND WatchWindow(DWORD dwFolderHash)
    {
        HWND h = fake::AddForeignWindow("QorpdfCDWClass", "corvane setup");
        fake::W().windows.back().lUserData = (LONG)dwFolderHash;
        return h;
    }

    DWORD dwHash = 0;   // the folder's of the last first start
};

TEST_F(SecondLaunch, MutexIsNamedAfterTheFolder)
{
    const std::string sName = FirstStartsMutex("D:\\SETUP.EXE");
    EXPECT_EQ(0u, sName.rfind("QorpdfCDWClass", 0)) << sName;
    EXPECT_EQ(std::string::npos, sName.find('\\')) << sName;   // no namespace, none refused
    EXPECT_EQ(sName, FirstStartsMutex("d:\\setup.exe"));
    EXPECT_NE(sName, FirstStartsMutex("E:\\SETUP.EXE"));        // two discs in two drives
    EXPECT_NE(sName, FirstStartsMutex("D:\\CD\\SETUP.EXE"));
    EXPECT_NE(FirstStartsMutex("C:\\A\\B\\SETUP.EXE"), FirstStartsMutex("C:\\AB\\SETUP.EXE"));
}

enum FirstPhase { ASKING, WATCHING, AT_THE_END };

struct SecondLaunchCase {
    const char *szName;
    FirstPhase phase;
};

class SecondLaunchPhases : public SecondLaunch, public ::testing::WithParamInterface<SecondLaunchCase> {};

TEST_P(SecondLaunchPhases, ShowsAndStartsNothingAndHandsOver)
{
    const std::string sName = FirstStartsMutex("D:\\SETUP.EXE");
    SetUp();
    Settings();
    fake::HoldMutex(sName);   // the first launcher's
    HWND hBox = NULL;
    HWND hWatch = NULL;
    // The first's box, with the caption this start would show, or its
    // watch window; at the end, neither. Another disc's watch is there too.
    HWND hOtherWatch = WatchWindow(dwHash ^ 0x100);
    if (GetParam().phase == ASKING)
        hBox = fake::AddForeignWindow("#32770", "Corvane Setup");
    if (GetParam().phase == WATCHING)
        hWatch = WatchWindow(dwHash);
    fake::W().strings[2] = "Corvane Setup";

    EXPECT_EQ(0, Run());
    EXPECT_TRUE(fake::W().boxes.empty());
    EXPECT_TRUE(fake::W().execs.empty());
    EXPECT_TRUE(fake::W().shellExecs.empty());
    EXPECT_TRUE(fake::W().classes.empty());
    // Every watch window hears of it (each acts on its own folder's only).
    std::vector<HWND> posted;
    for (const MSG &m : fake::W().foreignPosts) {
        EXPECT_EQ((UINT)WM_WATCH_LOOK, m.message);
        EXPECT_EQ((WPARAM)LauncherSettings.dwFolderHash, m.wParam);
        posted.push_back(m.hwnd);
    }
    std::vector<HWND> expected{hOtherWatch};
    if (hWatch)
        expected.push_back(hWatch);
    EXPECT_EQ(expected, posted);
    // The first's box comes to the front while it asks: no watch window of
    // this folder runs.
    EXPECT_EQ(hBox ? std::vector<HWND>{hBox} : std::vector<HWND>{}, fake::W().foregrounds);
}

INSTANTIATE_TEST_SUITE_P(First, SecondLaunchPhases,
                         ::testing::Values(SecondLaunchCase{"asking", ASKING}, SecondLaunchCase{"watching", WATCHING},
                                           SecondLaunchCase{"at_the_end", AT_THE_END}),
                         [](const auto &info) { return std::string(info.param.szName); });

// Where no watch window of its folder runs, the first is still asking:
// its box comes to the front.
TEST_F(SecondLaunch, BringsTheFirstsBoxToTheFront)
{
    const std::string sName = FirstStartsMutex("D:\\SETUP.EXE");
    SetUp();
    Settings();
    fake::HoldMutex(sName);
    fake::W().strings[2] = "Corvane Setup";
    fake::AddForeignWindow("#32770", "Another Box");
    HWND hBox = fake::AddForeignWindow("#32770", "Corvane Setup");
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(fake::W().boxes.empty());
    EXPECT_TRUE(fake::W().execs.empty());
    EXPECT_EQ(std::vector<HWND>{hBox}, fake::W().foregrounds);

    // Where the system does not let it, the start still ends quietly.
    SetUp();
    Settings();
    fake::HoldMutex(sName);
    fake::W().strings[2] = "Corvane Setup";
    fake::AddForeignWindow("#32770", "Corvane Setup");
    fake::W().bForegroundLocked = true;
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(fake::W().boxes.empty());
    EXPECT_TRUE(fake::W().foregrounds.empty());
}

}  // namespace
