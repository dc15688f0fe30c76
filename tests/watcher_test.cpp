#include "launcher_fixture.h"
#include "../src/launcher/launch.h"
#include "../src/watcher/watcher.h"

#include <algorithm>

namespace {

const char kReader[] = "C:\\ACRO\\AcroRd32.exe";
const char kDocumentCmd[] = "\"C:\\ACRO\\AcroRd32.exe\" \"D:\\SETUP.pdf\"";

class Watcher : public LauncherTest {
protected:
    std::map<int, std::vector<std::function<void()>>> script;   // tick -> what happens before it
    int nOpenedAtTick = 0;
    WORD wOpenedMajor = 0;                                       // version of kReader when it was started
    std::vector<int> checkTicks;                                 // ticks that made a cyclic check

    void SetUp() override
    {
        LauncherTest::SetUp();
        LauncherSettings.hInst = fake::TestInstance();
        LauncherSettings.dwRequiredVersion = 0x40000;
        strcpy(LauncherSettings.szInstallerClass, "InstallShield_Win");
        strcpy(LauncherSettings.szPdfPath, "D:\\SETUP.pdf");
    }

    void At(int nTick, std::function<void()> fn) { script[nTick].push_back(fn); }

    // Runs the watch phase to its end, with the scripted world around it.
    int Watch()
    {
        size_t nTracesSeen = 0;
        checkTicks.clear();
        auto NoteChecks = [this, &nTracesSeen](int nTick) {
            const auto &t = fake::W().traces;
            if (std::find(t.begin() + nTracesSeen, t.end(), "MainWndProc : Cyclic CheckAcrobatReader()\n") != t.end())
                checkTicks.push_back(nTick);
            nTracesSeen = t.size();
        };
        fake::W().onTick = [this, NoteChecks](int n) {
            NoteChecks(n - 1);   // what the tick before did
            for (auto &fn : script[n])
                fn();
        };
        fake::W().onExec = [this](const std::string &) {
            nOpenedAtTick = fake::W().nTicksDelivered;
            auto it = fake::W().versions.find(kReader);
            wOpenedMajor = it == fake::W().versions.end() ? 0 : HIWORD(it->second.dwFileVersionMS);
        };
        EXPECT_NE(0, RegisterWatchClass(fake::TestInstance()));
        int nResult = RunWatchPhase(fake::TestInstance(), SW_SHOWDEFAULT);
        NoteChecks(fake::W().nTicksDelivered);
        return nResult;
    }

    // The installer's window from tick nFrom up to (not including) nTo.
    void InstallerWindow(int nFrom, int nTo, const std::string &sClass = "InstallShield_Win",
                         const std::string &sTitle = "Setup")
    {
        auto h = std::make_shared<HWND>();
        At(nFrom, [=] { *h = fake::AddForeignWindow(sClass, sTitle); });
        if (nTo > 0)
            At(nTo, [=] { fake::CloseForeignWindow(*h); });
    }

    int Count(const std::string &sTrace)
    {
        return (int)std::count(fake::W().traces.begin(), fake::W().traces.end(), sTrace);
    }

    bool Ended()
    {
        const fake::Window *w = fake::FindOwnWindow();
        return w && !w->bAlive && fake::W().timers.empty() && !fake::W().bStarved;
    }
};

TEST_F(Watcher, ClassAndWindowHaveTheirAttributes)
{
    ASSERT_NE(0, RegisterWatchClass(fake::TestInstance()));
    ASSERT_EQ(1u, fake::W().classes.size());
    const WNDCLASSA &wc = fake::W().classes[0];
    EXPECT_EQ(0u, wc.style);
    EXPECT_EQ(&MainWndProc, wc.lpfnWndProc);
    EXPECT_EQ(0, wc.cbClsExtra);
    EXPECT_EQ(0, wc.cbWndExtra);
    EXPECT_EQ(fake::TestInstance(), wc.hInstance);
    EXPECT_EQ(nullptr, wc.hIcon);
    EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), wc.hCursor);
    EXPECT_NE(nullptr, wc.hCursor);
    EXPECT_EQ((HBRUSH)(uintptr_t)16, wc.hbrBackground);
    EXPECT_EQ(nullptr, wc.lpszMenuName);
    EXPECT_STREQ("QorpdfCDWClass", wc.lpszClassName);

    LauncherSettings.dwFolderHash = 0x5EC0ED;
    ASSERT_EQ(1, CreateWatchWindow(fake::TestInstance(), SW_SHOWNORMAL));
    const fake::Window *w = fake::FindOwnWindow();
    ASSERT_NE(nullptr, w);
    EXPECT_EQ("QorpdfCDWClass", w->sClass);
    EXPECT_EQ("corvane setup", w->sTitle);
    EXPECT_EQ((DWORD)WS_POPUP, w->dwStyle);
    EXPECT_EQ(0u, w->dwExStyle);
    EXPECT_EQ(0, w->x);
    EXPECT_EQ(0, w->y);
    EXPECT_EQ(1, w->cx);
    EXPECT_EQ(1, w->cy);
    EXPECT_EQ(nullptr, w->hParent);
    EXPECT_EQ(nullptr, w->hMenu);
    EXPECT_EQ(nullptr, w->lpParam);
    EXPECT_EQ(fake::TestInstance(), w->hInstance);
    // Its folder's hash, by which a second start tells its own watch.
    EXPECT_EQ(0x5EC0ED, w->lUserData);

    // The timer runs as soon as the window exists.
    ASSERT_EQ(1u, fake::W().timers.size());
    EXPECT_EQ(w->hWnd, fake::W().timers[0].hWnd);
    EXPECT_EQ(1u, fake::W().timers[0].uId);
    EXPECT_EQ(5000u, fake::W().timers[0].uElapse);
    EXPECT_EQ(nullptr, fake::W().timers[0].pfn);
    ASSERT_FALSE(fake::W().traces.empty());
    EXPECT_EQ(0u, fake::W().traces[0].find("MainWndProc : MSG WM_CREATE WPARAM 00000000 LPARAM "));
}

struct TitleCase {
    const char *szWnd1;
    const char *szWnd2;
    const char *szExpect1;
    const char *szExpect2;
};

class DefaultTitles : public Watcher, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(DefaultTitles, FillOnlyEmptyTitlesAtWindowCreation)
{
    strcpy(LauncherSettings.szWnd1Title, GetParam().szWnd1);
    strcpy(LauncherSettings.szWnd2Title, GetParam().szWnd2);
    ASSERT_NE(0, RegisterWatchClass(fake::TestInstance()));
    ASSERT_EQ(1, CreateWatchWindow(fake::TestInstance(), SW_SHOWDEFAULT));
    EXPECT_STREQ(GetParam().szExpect1, LauncherSettings.szWnd1Title);
    EXPECT_STREQ(GetParam().szExpect2, LauncherSettings.szWnd2Title);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DefaultTitles,
    ::testing::Values(TitleCase{"", "", "InstallShield Wizard", "Netopsystems FEAD Optimizer"},
                      TitleCase{"Mine", "", "Mine", "Netopsystems FEAD Optimizer"},
                      TitleCase{"", "Other", "InstallShield Wizard", "Other"},
                      TitleCase{"Mine", "Other", "Mine", "Other"}));

TEST_F(Watcher, TimerThatCannotStartEndsTheWatchAtOnce)
{
    fake::W().bSetTimerFails = true;
    ASSERT_NE(0, RegisterWatchClass(fake::TestInstance()));
    EXPECT_EQ(0, RunWatchPhase(fake::TestInstance(), SW_SHOWDEFAULT));
    EXPECT_EQ(0, fake::W().nTicksDelivered);
    EXPECT_TRUE(fake::W().execs.empty());
    const fake::Window *w = fake::FindOwnWindow();
    ASSERT_NE(nullptr, w);
    EXPECT_FALSE(w->bAlive);
}

TEST_F(Watcher, InstallerAtTheFirstTickThenGoneOpensTheDocument)
{
    Reader(kReader, 6, 0);
    InstallerWindow(1, 2);

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(2, nOpenedAtTick);
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);

    // The whole trace of that run, in order.
    const auto &t = fake::W().traces;
    ASSERT_EQ(8u, t.size());
    EXPECT_EQ("MainWndProc : MSG WM_TIMER WPARAM 00000001 LPARAM 00000000 \n", t[1]);
    EXPECT_EQ(0u, t[2].find("MainWndProc : hInstShield "));
    EXPECT_NE("MainWndProc : hInstShield 00000000\n", t[2]);
    EXPECT_EQ("MainWndProc : MSG WM_TIMER WPARAM 00000001 LPARAM 00000000 \n", t[3]);
    EXPECT_EQ("MainWndProc : hInstShield 00000000\n", t[4]);
    EXPECT_EQ("MainWndProc : Windows gone\n", t[5]);
    EXPECT_EQ("MainWndProc : Install may finished\n", t[6]);
    EXPECT_EQ("MainWndProc : WM_DESTROY WPARAM 00000000 LPARAM 00000000 \n", t[7]);
}

TEST_F(Watcher, TryWhileWaitingTracesLikeOneWhileRunning)
{
    // Installer never seen, reader there from the start: nothing until the
    // first try at tick 40, which opens the document.
    Reader(kReader, 6, 0);
    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(40, nOpenedAtTick);
    EXPECT_EQ(40, Count("MainWndProc : Still waiting\n"));

    const auto &t = fake::W().traces;
    ASSERT_LE(5u, t.size());
    EXPECT_EQ("MainWndProc : MSG WM_TIMER WPARAM 00000001 LPARAM 00000000 \n", t[t.size() - 5]);
    EXPECT_EQ("MainWndProc : hInstShield 00000000\n", t[t.size() - 4]);
    EXPECT_EQ("MainWndProc : Still waiting\n", t[t.size() - 3]);
    EXPECT_EQ("MainWndProc : Cyclic CheckAcrobatReader()\n", t[t.size() - 2]);
    EXPECT_EQ("MainWndProc : WM_DESTROY WPARAM 00000000 LPARAM 00000000 \n", t[t.size() - 1]);
}

TEST_F(Watcher, TriesComeEvery4thTickFrom40InEitherState)
{
    // Never shown: ticks 40, 44, ... 180, counted from the window's creation.
    std::vector<int> expected;
    for (int n = 40; n <= 180; n += 4)
        expected.push_back(n);
    fake::W().nMaxTicks = 1000;
    EXPECT_EQ(0, Watch());
    EXPECT_EQ(expected, checkTicks);

    // Shown at tick 62: the tries of the waiting state up to 60, then the
    // count starts again and the next try comes 40 ticks after the showing.
    SetUp();
    fake::W().nMaxTicks = 1000;
    InstallerWindow(62, 0);
    expected.clear();
    for (int n = 40; n <= 60; n += 4)
        expected.push_back(n);
    for (int n = 62 + 40; n <= 62 + 180; n += 4)
        expected.push_back(n);
    EXPECT_EQ(0, Watch());
    EXPECT_EQ(expected, checkTicks);
    EXPECT_EQ(62 + 180, fake::W().nTicksDelivered);
}

struct TitleDetectionCase {
    const char *szName;
    bool bWnd1;
    bool bWnd2;
    bool bPresent;
};

class TitleDetection : public Watcher, public ::testing::WithParamInterface<TitleDetectionCase> {};

TEST_P(TitleDetection, NeedsBothWindowsAtTheSameTick)
{
    LauncherSettings.dwRequiredVersion = 0x60000;
    fake::W().nMaxTicks = 3;
    if (GetParam().bWnd1)
        InstallerWindow(1, 0, "Dlg", "InstallShield Wizard");
    if (GetParam().bWnd2)
        InstallerWindow(1, 0, "Dlg", "Netopsystems FEAD Optimizer");
    InstallerWindow(1, 0, "InstallShield_Win", "Something");   // the class plays no part here

    Watch();
    EXPECT_EQ(GetParam().bPresent ? 0 : 3, Count("MainWndProc : Still waiting\n"));
    EXPECT_EQ(GetParam().bPresent ? 2 : 0, Count("MainWndProc : Still waiting wProgress=1\n"));
    EXPECT_EQ(0, Count("MainWndProc : hInstShield 00000000\n"));
}

INSTANTIATE_TEST_SUITE_P(Windows, TitleDetection,
                         ::testing::Values(TitleDetectionCase{"both", true, true, true},
                                           TitleDetectionCase{"first_only", true, false, false},
                                           TitleDetectionCase{"second_only", false, true, false},
                                           TitleDetectionCase{"neither", false, false, false}),
                         [](const auto &info) { return std::string(info.param.szName); });

class EitherTitleGone : public Watcher, public ::testing::WithParamInterface<int> {};

TEST_P(EitherTitleGone, EndsTheInstallation)
{
    LauncherSettings.dwRequiredVersion = 0x70000;
    strcpy(LauncherSettings.szWnd1Title, "Reader Setup");
    strcpy(LauncherSettings.szWnd2Title, "Unpacking");
    Reader(kReader, 7, 0);
    InstallerWindow(2, GetParam() == 1 ? 6 : 0, "A", "Reader Setup");
    InstallerWindow(2, GetParam() == 2 ? 6 : 0, "B", "Unpacking");

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(6, nOpenedAtTick);
}

INSTANTIATE_TEST_SUITE_P(Windows, EitherTitleGone, ::testing::Values(1, 2));

TEST_F(Watcher, ClassDetectionLooksForTheConfiguredClassOnly)
{
    LauncherSettings.dwRequiredVersion = 0x50000;
    strcpy(LauncherSettings.szInstallerClass, "AcroSetupWin");
    Reader(kReader, 5, 0);
    InstallerWindow(1, 0, "InstallShield_Win", "InstallShield Wizard");
    InstallerWindow(1, 0, "Dlg", "Netopsystems FEAD Optimizer");
    InstallerWindow(3, 5, "AcroSetupWin", "Setup");

    EXPECT_EQ(0, Watch());
    EXPECT_EQ(5, nOpenedAtTick);
    EXPECT_EQ(2, Count("MainWndProc : Still waiting\n"));
}

struct ScheduleCase {
    const char *szName;
    int nShowsAt;        // tick at which the installer's window appears and stays; 0 never
    int nReaderAt;       // tick at which a startable reader is registered; 0 never
    int nEndAt;          // tick at which the watch ends
    bool bOpened;        // the document was opened at that tick
    int nChecks;         // cyclic checks made in all
};

// Whether the installer never shows (state 0) or shows and stays (state 1),
// the reader is tried at counts 40, 44, ... 180 and the watch gives up at
// 180; the installer's first showing starts the count again.
class CyclicCheck : public Watcher, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(CyclicCheck, OpensAtTheFirstCheckThatCanOrGivesUpAt180)
{
    const ScheduleCase &c = GetParam();
    if (c.nShowsAt)
        InstallerWindow(c.nShowsAt, 0);
    if (c.nReaderAt)
        At(c.nReaderAt, [this] { Reader(kReader, 6, 0); });

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(c.nEndAt, fake::W().nTicksDelivered);
    EXPECT_EQ(c.nChecks, Count("MainWndProc : Cyclic CheckAcrobatReader()\n"));
    if (c.bOpened) {
        EXPECT_EQ(c.nEndAt, nOpenedAtTick);
        ASSERT_EQ(1u, fake::W().execs.size());
        EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);
    } else {
        EXPECT_TRUE(fake::W().execs.empty());
    }
    EXPECT_EQ(0, Count("MainWndProc : Install may finished\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Lingering, CyclicCheck,
    ::testing::Values(
        // never shown: counted from the watch window's creation
        ScheduleCase{"unseen_reader_early", 0, 1, 40, true, 1},
        ScheduleCase{"unseen_reader_at_40", 0, 40, 40, true, 1},
        ScheduleCase{"unseen_reader_at_41", 0, 41, 44, true, 2},
        ScheduleCase{"unseen_reader_at_177", 0, 177, 180, true, 36},
        ScheduleCase{"unseen_reader_at_180", 0, 180, 180, true, 36},
        ScheduleCase{"unseen_never", 0, 0, 180, false, 36},
        // shown at tick 3 and staying: counted from there
        ScheduleCase{"stays_reader_early", 3, 4, 43, true, 1},
        ScheduleCase{"stays_reader_at_40", 3, 43, 43, true, 1},
        ScheduleCase{"stays_reader_at_41", 3, 44, 47, true, 2},
        ScheduleCase{"stays_reader_at_177", 3, 180, 183, true, 36},
        ScheduleCase{"stays_reader_at_180", 3, 183, 183, true, 36},
        ScheduleCase{"stays_never", 3, 0, 183, false, 36},
        // shown late: the tries of state 0 (40 to 56, or to 176), then the
        // count starts again
        ScheduleCase{"shown_at_60_never", 60, 0, 240, false, 5 + 36},
        ScheduleCase{"shown_at_60_reader_at_70", 60, 70, 100, true, 5 + 1},
        ScheduleCase{"shown_at_180_never", 180, 0, 360, false, 35 + 36},
        ScheduleCase{"shown_after_the_time_out", 181, 0, 180, false, 36}),
    [](const auto &info) { return std::string(info.param.szName); });

// An older reader (3.0, 4 required) is still registered while the
// installer works. As long as the installer is on the screen the checks
// leave it alone: the installer may be replacing its files, and it is the
// reader the user agreed to update. The installer gone, or the time limit,
// opens the document with whatever reader is there. Before the installer
// has shown, the checks are as they were.
struct OlderReaderCase {
    const char *szName;
    int nShowsAt;      // installer's window from this tick (0: never seen)
    int nGoesAt;       // ... until this one (0: stays)
    int nNewReaderAt;  // a 6.0 reader replaces the older one before this tick (0: never)
    int nOpenedAt;     // the tick that starts the reader
    WORD wOpenedMajor; // the version of the reader started
};

class OlderReader : public Watcher, public ::testing::WithParamInterface<OlderReaderCase> {};

TEST_P(OlderReader, IsStartedOnlyOnceTheInstallerIsGoneOrAtTheTimeLimit)
{
    const OlderReaderCase &c = GetParam();
    Reader(kReader, 3, 0);
    if (c.nShowsAt)
        InstallerWindow(c.nShowsAt, c.nGoesAt);
    if (c.nNewReaderAt)
        At(c.nNewReaderAt, [this] { Reader(kReader, 6, 0); });

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);
    EXPECT_EQ(c.nOpenedAt, nOpenedAtTick);
    EXPECT_EQ(c.wOpenedMajor, wOpenedMajor);
}

INSTANTIATE_TEST_SUITE_P(
    Lingering, OlderReader,
    ::testing::Values(
        // shown at tick 1: state-1 count k at tick k + 1; the count of 180
        // is the time limit
        OlderReaderCase{"installer_stays", 1, 0, 0, 181, 3},
        OlderReaderCase{"new_reader_in_place_at_60", 1, 0, 60, 61, 6},
        OlderReaderCase{"installer_goes_at_50", 1, 50, 0, 50, 3},
        OlderReaderCase{"installer_never_seen", 0, 0, 0, 40, 3}),
    [](const auto &info) { return std::string(info.param.szName); });

TEST_F(Watcher, ReaderThatCannotStartIsTriedUntilTheTimeOut)
{
    Reader(kReader, 6, 0);
    InstallerWindow(1, 0);
    fake::W().execCodes.assign(36, 31);
    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(36u, fake::W().execs.size());
    EXPECT_EQ(181, fake::W().nTicksDelivered);
}

TEST_F(Watcher, ReaderStillMissingWhenTheInstallerGoesEndsQuietly)
{
    InstallerWindow(2, 9);
    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_TRUE(fake::W().execs.empty());
    EXPECT_EQ(9, fake::W().nTicksDelivered);
    EXPECT_EQ(1, Count("MainWndProc : Install may finished\n"));
}

TEST_F(Watcher, EnumerationTracesEachWindowOnlyWhenAskedTo)
{
    fake::AddForeignWindow("Shell_TrayWnd", "");
    fake::AddForeignWindow("Notepad", "Readme - Notepad");
    fake::W().nMaxTicks = 2;
    LauncherSettings.bEnumWinTrace = 2;
    Watch();
    EXPECT_EQ(2, Count("EnumWinFunc : \"Readme - Notepad\" CLASS:\"Notepad\"\n"));
    EXPECT_EQ(2, Count("EnumWinFunc : \"corvane setup\" CLASS:\"QorpdfCDWClass\"\n"));
    EXPECT_EQ(2, Count("EnumWinFunc : \"\" CLASS:\"Shell_TrayWnd\"\n"));

    SetUp();
    fake::AddForeignWindow("Notepad", "Readme - Notepad");
    fake::W().nMaxTicks = 2;
    Watch();
    for (const auto &s : fake::W().traces)
        EXPECT_EQ(std::string::npos, s.find("EnumWinFunc")) << s;
}

TEST_F(Watcher, EnumerationStopsAtANullWindow)
{
    EXPECT_FALSE(EnumWinFunc(NULL, 0));
    HWND h = fake::AddForeignWindow("Notepad", "Readme");
    EXPECT_TRUE(EnumWinFunc(h, 0));
}

TEST_F(Watcher, CloseMessageEndsTheProgramThroughDestroy)
{
    At(3, [] {
        const fake::Window *w = fake::FindOwnWindow();
        MSG m{};
        m.hwnd = w->hWnd;
        m.message = WM_CLOSE;
        fake::W().queue.push_back(m);
    });
    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(1, Count("MainWndProc : WM_DESTROY WPARAM 00000000 LPARAM 00000000 \n"));
    EXPECT_TRUE(fake::W().execs.empty());
}

TEST_F(Watcher, OtherMessagesGetTheDefaultHandling)
{
    ASSERT_NE(0, RegisterWatchClass(fake::TestInstance()));
    ASSERT_EQ(1, CreateWatchWindow(fake::TestInstance(), SW_SHOWDEFAULT));
    HWND h = fake::FindOwnWindow()->hWnd;
    size_t nTraces = fake::W().traces.size();
    EXPECT_EQ(0, MainWndProc(h, WM_USER + 7, 1, 2));
    EXPECT_EQ(nTraces, fake::W().traces.size());
    EXPECT_TRUE(fake::FindOwnWindow()->bAlive);
}

// The installer's own process, as the launcher started it: its end at a
// tick, and which windows it shows, decide when the watch ends.
struct ProcessCase {
    const char *szName;
    int nEndsAt;         // tick before which its process ends; 0 never
    int nShowsAt;        // tick from which a window of its shows; 0 never
    int nGoneAt;         // tick from which that window is gone; 0 never
    int nBackAt;         // tick from which it shows again (the next dialog), up to 12; 0 never
    bool bHandle;        // the start gave the process's handle
    int nOpenedAt;       // tick at which the reader gets the document
    int bPageByPage = 0; // its pages are windows one after the other (a package)
};

const ProcessCase kProcessCases[] = {
    // Never seen: a silent bootstrapper, a wizard pressed through between
    // two looks. Its end and two looks without a window end the watch.
    {"unseen_ends_two_looks_later", 3, 0, 0, 0, true, 4},
    {"unseen_ends_before_the_first_look", 1, 0, 0, 0, true, 2},
    // A bootstrapper that ended at once: the package it started shows at
    // the second look, and is followed to its end.
    {"unseen_bootstrapper_then_its_package", 1, 2, 9, 0, true, 9},
    // Without a handle, or while the process runs, a never seen installer
    // is waited for as before: the first try at tick 40.
    {"unseen_without_a_handle", 3, 0, 0, 0, false, 40},
    {"unseen_and_still_running", 0, 0, 0, 0, true, 40},
    // Seen: a single look without its window while it runs is the change
    // from one dialog to the next.
    // (Its last window and its process gone together before a tick: the
    // watch wakes at the end, and that look ends it, a tick earlier.)
    {"seen_between_two_dialogs", 12, 1, 6, 7, true, 11},
    {"seen_gone_while_running", 0, 1, 6, 0, true, 7},
    {"seen_gone_and_ended", 6, 1, 6, 0, true, 5},
    {"seen_gone_without_a_handle", 0, 1, 6, 0, false, 6},
    {"seen_ended_before_its_window_went", 3, 1, 6, 0, true, 6},
    // A package's pages behind a bootstrapper that ended at once: its
    // process says nothing, and one look between two pages is not the end;
    // two in a row are.
    {"pages_between_two_after_the_bootstrapper", 1, 2, 6, 7, true, 13, 1},
    {"pages_gone_after_the_bootstrapper", 1, 2, 6, 0, true, 7, 1},
    {"pages_without_a_handle", 0, 2, 6, 7, false, 13, 1},
};

class InstallerProcess : public Watcher, public ::testing::WithParamInterface<ProcessCase> {};

TEST_P(InstallerProcess, EndsTheWatchWhenNoWindowKnowsBetter)
{
    const ProcessCase &c = GetParam();
    fake::W().processes.push_back(fake::Process{});
    if (c.bHandle)
        LauncherSettings.hInstallerProcess = fake::ProcessHandle(0);
    LauncherSettings.bPageByPage = c.bPageByPage;
    Reader(kReader, 6, 0);
    if (c.nEndsAt)
        At(c.nEndsAt, [] { fake::EndProcess(0); });
    if (c.nShowsAt)
        InstallerWindow(c.nShowsAt, c.nGoneAt);
    if (c.nBackAt)
        InstallerWindow(c.nBackAt, 12);

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(c.nOpenedAt, nOpenedAtTick);
    EXPECT_EQ(c.nOpenedAt, fake::W().nTicksDelivered);
    // Asked without waiting, and never given up on.
    EXPECT_TRUE(fake::W().processes[0].bProcessOpen);
}

INSTANTIATE_TEST_SUITE_P(Ends, InstallerProcess, ::testing::ValuesIn(kProcessCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// A package's dialogs are known by their class whatever Version says.
TEST_F(Watcher, PackageIsWatchedByItsClassUnderAnyVersion)
{
    LauncherSettings.dwRequiredVersion = 0x60000;
    LauncherSettings.bPackageByClass = 1;
    strcpy(LauncherSettings.szInstallerClass, "MsiDialogCloseClass");
    Reader(kReader, 6, 0);
    InstallerWindow(2, 5, "MsiDialogCloseClass", "Lumen Reader 4 Setup");

    EXPECT_EQ(0, Watch());
    EXPECT_EQ(5, nOpenedAtTick);
    EXPECT_EQ(1, Count("MainWndProc : Still waiting\n"));
    // Detection by class traces its search at every tick.
    EXPECT_EQ(5, (int)std::count_if(fake::W().traces.begin(), fake::W().traces.end(), [](const std::string &t) {
                  return t.rfind("MainWndProc : hInstShield ", 0) == 0;
              }));
}

// The installer's family: the process the launcher started (index 0, its
// id known) and the processes it and they start, found in the process
// list by their parent's id. The watch ends when the whole family has
// ended and none of the installer's windows is there at that moment.
struct FamilyEvent {
    int nTick;        // before this tick
    enum { START, END, SHOW, HIDE } kind;
    int nProcess;     // START: the parent's index (the new process's is the next); END: which ends
};

struct FamilyCase {
    const char *szName;
    std::vector<FamilyEvent> events;
    bool bToolhelp;          // the kernel has the process list (not Windows NT 4.0)
    int nRefusingChild;      // index of a process that refuses to be opened (0: none)
    int bPageByPage;
    int nOpenedAt;           // ticks delivered when the document opened
    const char *szReason;    // the trace line before "Install may finished"
};

using E = FamilyEvent;
const char kFamilyOver[] = "MainWndProc : Family over\n";
const char kWindowsGone[] = "MainWndProc : Windows gone\n";

const FamilyCase kFamilyCases[] = {
    // A bootstrapper that starts the wizard and ends: its child is followed
    // to its end (today's rules alone end the watch two looks after the
    // bootstrapper, while the child still runs).
    {"child_outlives_its_parent", {{1, E::START, 0}, {2, E::END, 0}, {5, E::END, 1}}, true, 0, 0, 4, kFamilyOver},
    {"grandchild_outlives_both",
     {{1, E::START, 0}, {2, E::START, 1}, {2, E::END, 0}, {3, E::END, 1}, {7, E::END, 2}}, true, 0, 0, 6,
     kFamilyOver},
    // A child's window (a wizard) seen and gone with its process.
    {"child_shows_the_wizard",
     {{1, E::START, 0}, {2, E::SHOW, 0}, {3, E::END, 0}, {9, E::HIDE, 0}, {9, E::END, 1}}, true, 0, 0, 8,
     kFamilyOver},
    // A bootstrapper that hands over to msiexec and ends at once: the
    // package's pages, followed through msiexec, end with it.
    {"handed_over_to_the_package",
     {{1, E::START, 0}, {1, E::END, 0}, {2, E::SHOW, 0}, {8, E::HIDE, 0}, {9, E::END, 1}}, true, 0, 1, 8,
     kFamilyOver},
    // The family cannot be known whole: today's rules, two looks after the
    // bootstrapper's end.
    {"child_cannot_be_opened", {{1, E::START, 0}, {2, E::END, 0}, {7, E::END, 1}}, true, 1, 0, 3, kWindowsGone},
    {"no_process_list", {{1, E::START, 0}, {2, E::END, 0}, {7, E::END, 1}}, false, 0, 0, 3, kWindowsGone},
    // The family over while a program outside it still shows the window:
    // the looks go on, and the first that misses it ends the watch.
    {"window_of_another_program_stays",
     {{1, E::SHOW, 0}, {3, E::END, 0}, {6, E::HIDE, 0}}, true, 0, 0, 6, kFamilyOver},
    // A family that ends with its window at once: the end, before the tick.
    {"installer_alone", {{1, E::SHOW, 0}, {4, E::HIDE, 0}, {4, E::END, 0}}, true, 0, 0, 3, kFamilyOver},
    // A wizard seen that starts the reader at its last page and ends with
    // its window: what it leaves running is not the installer, and holds
    // no look; its end is the watch's.
    {"seen_installer_leaves_its_reader_running",
     {{1, E::SHOW, 0}, {3, E::START, 0}, {4, E::HIDE, 0}, {4, E::END, 0}}, true, 0, 0, 3, kWindowsGone},
};

class Family : public Watcher, public ::testing::WithParamInterface<FamilyCase> {
protected:
    // The installer as the launcher started it: its handle and its id.
    void Installer()
    {
        fake::W().processes.push_back(fake::Process{});
        fake::W().processes[0].dwParentId = 0x10;
        LauncherSettings.hInstallerProcess = fake::ProcessHandle(0);
        LauncherSettings.dwInstallerId = fake::ProcessId(0);
    }
};

TEST_P(Family, EndsTheWatchWhenItsLastMemberEnds)
{
    const FamilyCase &c = GetParam();
    Installer();
    fake::W().bKernelHasToolhelp = c.bToolhelp;
    LauncherSettings.bPageByPage = c.bPageByPage;
    Reader(kReader, 6, 0);
    auto hWindow = std::make_shared<HWND>();
    for (const FamilyEvent &e : c.events) {
        At(e.nTick, [e, hWindow, &c] {
            if (e.kind == E::START) {
                size_t n = fake::AddProcess(fake::ProcessId(e.nProcess));
                fake::W().processes[n].bRefusesOpen = (int)n == c.nRefusingChild;
            } else if (e.kind == E::END) {
                fake::EndProcess(e.nProcess);
            } else if (e.kind == E::SHOW) {
                *hWindow = fake::AddForeignWindow("InstallShield_Win", "Setup");
            } else {
                fake::CloseForeignWindow(*hWindow);
            }
        });
    }

    EXPECT_EQ(0, Watch());
    EXPECT_TRUE(Ended());
    EXPECT_EQ(c.nOpenedAt, nOpenedAtTick);
    EXPECT_EQ(1u, fake::W().execs.size());
    const auto &t = fake::W().traces;
    auto it = std::find(t.begin(), t.end(), "MainWndProc : Install may finished\n");
    ASSERT_NE(t.end(), it);
    ASSERT_NE(t.begin(), it);
    EXPECT_EQ(c.szReason, *(it - 1));
    // Every handle it opened is let go of once its process ended.
    for (const auto &o : fake::W().openedProcesses)
        EXPECT_FALSE(o.bOpen && fake::W().processes[o.nProcess].bEnded);
    EXPECT_TRUE(fake::W().processes[0].bProcessOpen);
    for (const auto &l : fake::W().processLists)
        EXPECT_FALSE(l.bOpen);
}

INSTANTIATE_TEST_SUITE_P(Members, Family, ::testing::ValuesIn(kFamilyCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// An id that the system gave again between the list and OpenProcess: the
// process opened is another program's, which the second list names with
// its own parent. It is let go of, and the family ends without it.
TEST_F(Family, ReusedIdIsNotTakenForAChild)
{
    Installer();
    Reader(kReader, 6, 0);
    size_t nOther = 0;
    At(1, [] { fake::AddProcess(fake::ProcessId(0)); });
    fake::W().onOpenProcess = [&nOther](DWORD dwId) {
        if (nOther || dwId != fake::ProcessId(1))
            return;
        fake::EndProcess(1);
        nOther = fake::AddProcess(0x20, dwId);   // an unrelated program, the same id
    };
    At(2, [] { fake::EndProcess(0); });

    EXPECT_EQ(0, Watch());
    EXPECT_EQ(1, nOpenedAtTick);   // at the installer's end; the other program still runs
    ASSERT_NE(0u, nOther);
    EXPECT_FALSE(fake::W().processes[nOther].bEnded);
    EXPECT_EQ(1, Count(kFamilyOver));
    ASSERT_EQ(1u, fake::W().openedProcesses.size());
    EXPECT_EQ(nOther, fake::W().openedProcesses[0].nProcess);
    EXPECT_FALSE(fake::W().openedProcesses[0].bOpen);
}

// A family of more than the watch can hold is not known whole: today's
// rules.
TEST_F(Family, TooManyChildrenMakeItUnknown)
{
    Installer();
    Reader(kReader, 6, 0);
    At(1, [] {
        for (int i = 0; i < 40; i++)
            fake::AddProcess(fake::ProcessId(0));
    });
    At(2, [] { fake::EndProcess(0); });
    At(2, [] {
        for (size_t i = 1; i < fake::W().processes.size(); i++)
            fake::EndProcess(i);
    });
    EXPECT_EQ(0, Watch());
    EXPECT_EQ(3, nOpenedAtTick);
    EXPECT_EQ(1, Count(kWindowsGone));
}

// The wake: the family's change is looked at as it happens, and the tick's
// look follows as ever; a look out of turn steps no count.
TEST_F(Family, LookAtTheEndThenTheTicksLook)
{
    Installer();
    Reader(kReader, 3, 0);   // older: never opened while the installer shows
    InstallerWindow(1, 0);   // another program's window, there to the end
    At(4, [] { fake::EndProcess(0); });
    fake::W().nMaxTicks = 60;

    Watch();
    const auto &t = fake::W().traces;
    auto it = std::find(t.begin(), t.end(), "MainWndProc : Family changed\n");
    ASSERT_NE(t.end(), it);
    EXPECT_EQ(1, Count("MainWndProc : Family changed\n"));
    // Its look, then the fourth tick's.
    ASSERT_LT(it + 2, t.end());
    EXPECT_EQ(0u, (it + 1)->find("MainWndProc : hInstShield "));
    EXPECT_EQ("MainWndProc : MSG WM_TIMER WPARAM 00000001 LPARAM 00000000 \n", *(it + 2));
    EXPECT_EQ(59, Count("MainWndProc : Still waiting wProgress=1\n"));
    // The cyclic checks come at the counts of the ticks alone: 40, 44, ...
    // after the showing at tick 1.
    EXPECT_EQ((std::vector<int>{41, 45, 49, 53, 57}), checkTicks);
    EXPECT_TRUE(fake::W().execs.empty());
}

// A second start of the same disc: its message makes the watch look at
// once. The watch that could end (the installer's window gone, no process
// to ask) ends then; one whose installer still shows goes on; another
// folder's message is not its own.
struct SecondStartCase {
    const char *szName;
    int nGoneAt;         // the installer's window goes before this tick
    int nMessageAt;      // the message comes before this tick
    DWORD dwHash;        // the folder's hash it carries
    int nOpenedAt;
};

class SecondStart : public Watcher, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, LooksAtOnceForItsOwnFolder)
{
    const SecondStartCase &c = GetParam();
    LauncherSettings.dwFolderHash = 0x5EC0ED;
    Reader(kReader, 6, 0);
    InstallerWindow(1, c.nGoneAt);
    At(c.nMessageAt, [&c] {
        ASSERT_TRUE(PostMessageA(fake::FindOwnWindow()->hWnd, WM_WATCH_LOOK, c.dwHash, 0));
    });
    EXPECT_EQ(0, Watch());
    EXPECT_EQ(c.nOpenedAt, nOpenedAtTick);
    EXPECT_EQ(c.dwHash == 0x5EC0ED ? 1 : 0, Count("MainWndProc : Second start\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, SecondStart,
    ::testing::Values(SecondStartCase{"at_the_end", 6, 6, 0x5EC0ED, 5},
                      SecondStartCase{"while_it_shows", 9, 6, 0x5EC0ED, 9},
                      SecondStartCase{"another_folder", 6, 6, 0x1234, 6},
                      SecondStartCase{"before_it_shows", 6, 1, 0x5EC0ED, 6}),
    [](const auto &info) { return std::string(info.param.szName); });

}  // namespace
