#include "launcher_fixture.h"
#include "../src/reader/reader.h"

namespace {

const char kReader[] = "C:\\PROGRA~1\\Adobe\\AcroRd32.exe";
const char kAcrobat[] = "C:\\PROGRA~1\\Adobe\\Acrobat.exe";

TEST_F(LauncherTest, FirstEntryWinsAndTheSecondKeyIsNotOpened)
{
    Reader(kReader, 5, 0);
    Reader(kAcrobat, 6, 0, "Acrobat.exe");
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kReader, LauncherSettings.szReaderPath);
    ASSERT_EQ(1u, fake::W().regOpened.size());
    EXPECT_EQ(fake::AppPathKey("AcroRd32.exe"), fake::W().regOpened[0]);
    // The search ends early here, so this also covers closing the key on the way out after a hit.
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
}

TEST_F(LauncherTest, SecondEntryIsFoundWhenTheFirstIsMissing)
{
    Reader(kAcrobat, 6, 0, "Acrobat.exe");
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kAcrobat, LauncherSettings.szReaderPath);
    EXPECT_EQ(2u, fake::W().regOpened.size());
}

TEST_F(LauncherTest, FirstEntryNamingAMissingFileFallsThrough)
{
    // The entry is registered but no file is added for it, so it has to be turned down by the
    // existence test, not by the registry read.
    fake::SetAppPath("AcroRd32.exe", "C:\\Gone\\AcroRd32.exe");
    Reader(kAcrobat, 6, 0, "Acrobat.exe");
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kAcrobat, LauncherSettings.szReaderPath);
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
}

TEST_F(LauncherTest, NoEntryFindsNoReader)
{
    fake::SetAppPath("AcroRd32.exe", "C:\\Gone\\AcroRd32.exe");
    EXPECT_EQ(0, CheckAcrobatReader());
    // Both keys were tried: the first names a file that is not there, the second is not
    // registered.
    EXPECT_EQ(2u, fake::W().regOpened.size());
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
}

// The result must follow the current registry and disc, 0 then 1 then 0, so a find may not be
// remembered between calls. The last step removes just the file and leaves the registry entry in
// place.
TEST_F(LauncherTest, EveryCallLooksAfresh)
{
    EXPECT_EQ(0, CheckAcrobatReader());
    Reader(kReader, 5, 0);
    EXPECT_EQ(1, CheckAcrobatReader());
    fake::RemoveFile(kReader);
    EXPECT_EQ(0, CheckAcrobatReader());
}

TEST_F(LauncherTest, ReaderPathReachesItsShortForm)
{
    const char kLong[] = "C:\\Program Files\\Adobe\\Acrobat Reader\\AcroRd32.exe";
    // "Program Files" and "Acrobat Reader" become six characters and ~1, while Adobe and
    // AcroRd32.exe already fit 8.3 and stay as they are.
    const char kShort[] = "C:\\PROGRA~1\\Adobe\\ACROBA~1\\AcroRd32.exe";
    fake::SetAppPath("AcroRd32.exe", kLong);
    fake::AddFile(kLong);
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kShort, LauncherSettings.szReaderPath);
}

// A failed short-name conversion must not fall back to the long path, although the file exists.
// The stale path planted below shows that szReaderPath is cleared and not merely left alone.
TEST_F(LauncherTest, EntryWhoseShortFormCannotBeHadCountsAsAbsent)
{
    const char kLong[] = "C:\\Program Files\\Adobe\\AcroRd32.exe";
    fake::SetAppPath("AcroRd32.exe", kLong);
    fake::AddFile(kLong);
    fake::W().shortNameFails.insert(kLong);
    strcpy(LauncherSettings.szReaderPath, kLong);   // as a former call left it

    EXPECT_EQ(0, CheckAcrobatReader());
    EXPECT_STREQ("", LauncherSettings.szReaderPath);

    // With the first entry still unusable, the search has to go on to the second key.
    Reader(kAcrobat, 6, 0, "Acrobat.exe");
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kAcrobat, LauncherSettings.szReaderPath);
}

// One default value of the AcroRd32.exe key, given as raw bytes so that a missing NUL or an
// unexpected type can be expressed. szName becomes part of the test's name, where googletest takes
// letters, digits and underscores.
struct ValueShape {
    const char *szName;
    DWORD dwType;
    std::vector<BYTE> data;
    bool bFound;
    std::string sReaderPath;   // szReaderPath afterwards
};

// The terminator is optional because the registry stores whatever bytes it is given. An empty
// string gives one byte with bNul and none without it, and the table uses both.
std::vector<BYTE> Bytes(const std::string &s, bool bNul)
{
    std::vector<BYTE> v(s.begin(), s.end());
    if (bNul)
        v.push_back(0);
    return v;
}

// A path of n characters whose file name is long: its short form is short.
std::string PathOf(size_t n)
{
    std::string s = "C:\\R\\";
    s += std::string(n - s.size() - 4, 'r');
    return s + ".exe";
}

// A path of n characters made of names that are already short: its short
// form is itself.
std::string ShortNamesPathOf(size_t n)
{
    std::string s = "C:";
    while (n - s.size() > 13)
        s += "\\DDDDDDDD";
    size_t nName = n - s.size() - 1;
    return s + "\\" + (nName >= 5 ? std::string(nName - 4, 'F') + ".EXE" : std::string(nName, 'F'));
}

class RegistryValueShapes : public LauncherTest, public ::testing::WithParamInterface<ValueShape> {};

// Acceptance depends on length and not on type: REG_BINARY passes as REG_SZ does. A result of 0
// does not imply an empty szReaderPath, since the path of 128 short-named characters fails the
// existence test after it was stored.
TEST_P(RegistryValueShapes, OnlyValuesThatFitNameAReader)
{
    const ValueShape &c = GetParam();
    fake::RegValue v;
    v.dwType = c.dwType;
    v.data = c.data;
    // The key is written directly because the type and the exact bytes matter here.
    fake::W().regKeys[fake::AppPathKey("AcroRd32.exe")] = v;
    std::string sPath(c.data.begin(), c.data.end());
    // Going through c_str() drops the stored NUL, which would otherwise become part of the file
    // name.
    sPath = sPath.c_str();
    fake::AddFile(sPath);
    // A file is also put where a value cut to 259 characters would point. Without it, a cut path
    // would fail as a missing file and the 260-character cases would pass for the wrong reason.
    fake::AddFile(sPath.substr(0, 259));

    EXPECT_EQ(c.bFound ? 1 : 0, CheckAcrobatReader());
    EXPECT_EQ(c.sReaderPath, LauncherSettings.szReaderPath);
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
}

// The existence test (OpenFile) takes paths of at most 127 characters: a
// reader is found where the value fits 260 bytes and its short form is
// shorter than 128.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryValueShapes,
    ::testing::Values(
        ValueShape{"plain", REG_SZ, Bytes("C:\\R\\AcroRd32.exe", true), true, "C:\\R\\AcroRd32.exe"},
        ValueShape{"expand_type", REG_EXPAND_SZ, Bytes("C:\\R\\AcroRd32.exe", true), true, "C:\\R\\AcroRd32.exe"},
        ValueShape{"stored_without_nul", REG_BINARY, Bytes("C:\\R\\AcroRd32.exe", false), true,
                   "C:\\R\\AcroRd32.exe"},
        ValueShape{"259_chars_fill_260_bytes", REG_SZ, Bytes(PathOf(259), true), true, "C:\\R\\RRRRRR~1.EXE"},
        ValueShape{"127_chars_already_short", REG_SZ, Bytes(ShortNamesPathOf(127), true), true,
                   ShortNamesPathOf(127)},
        ValueShape{"128_chars_already_short", REG_SZ, Bytes(ShortNamesPathOf(128), true), false,
                   ShortNamesPathOf(128)},
        ValueShape{"259_chars_already_short", REG_SZ, Bytes(ShortNamesPathOf(259), true), false,
                   ShortNamesPathOf(259)},
        ValueShape{"260_chars_do_not_fit", REG_SZ, Bytes(PathOf(260), true), false, ""},
        ValueShape{"260_bytes_without_nul", REG_SZ, Bytes(PathOf(260), false), false, ""},
        ValueShape{"empty", REG_SZ, Bytes("", true), false, ""},
        ValueShape{"no_bytes", REG_SZ, Bytes("", false), false, ""}),
    [](const auto &info) { return std::string(info.param.szName); });

TEST_F(LauncherTest, KeyWithoutDefaultValueIsPassedOver)
{
    // The key exists but has no default value, so opening it succeeds and reading it does not. The
    // key must still be closed before the second one is tried.
    fake::W().regKeys[fake::AppPathKey("AcroRd32.exe")] = std::nullopt;
    Reader(kAcrobat, 6, 0, "Acrobat.exe");
    EXPECT_EQ(1, CheckAcrobatReader());
    EXPECT_STREQ(kAcrobat, LauncherSettings.szReaderPath);
    EXPECT_EQ(0, fake::W().nRegKeysHeld);
}

// A version resource and the number expected from it. With bResource false, res is ignored and the
// file has no version entry at all.
struct VersionShape {
    const char *szName;
    bool bResource;
    fake::VersionResource res;
    DWORD dwExpected;
};

// The default of 52 bytes is the size of VS_FIXEDFILEINFO. The low half of the version gets a
// conspicuous value so that a result built from the wrong half cannot match.
fake::VersionResource Res(DWORD dwMS, UINT cbFixed = 52, bool bInfoFails = false, bool bQueryFails = false)
{
    fake::VersionResource r;
    r.dwFileVersionMS = dwMS;
    r.dwFileVersionLS = 0x12345678;
    r.cbFixed = cbFixed;
    r.bInfoFails = bInfoFails;
    r.bQueryFails = bQueryFails;
    return r;
}

class VersionShapes : public LauncherTest, public ::testing::WithParamInterface<VersionShape> {};

// The result is the high half of the file version unchanged, major number in the upper word:
// 0x000A0001 is 10.1. A record of another size, shorter or longer, reads as 0, the same as no
// resource.
TEST_P(VersionShapes, OnlyARootRecordOf52BytesGivesAVersion)
{
    const VersionShape &c = GetParam();
    if (c.bResource)
        fake::W().versions[kReader] = c.res;
    EXPECT_EQ(c.dwExpected, GetAcrobatVersion(kReader));
    // Checked for the failing cases too, where the block and the library have to be released on an
    // early return.
    EXPECT_EQ(0, fake::W().nGlobalBlocksHeld);
    EXPECT_EQ(0, fake::W().nLibrariesHeld);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, VersionShapes,
    ::testing::Values(VersionShape{"reader_5_05", true, Res(0x00050005), 0x00050005},
                      VersionShape{"reader_10", true, Res(0x000A0001), 0x000A0001},
                      VersionShape{"no_resource", false, {}, 0},
                      VersionShape{"record_of_48_bytes", true, Res(0x00050000, 48), 0},
                      VersionShape{"record_of_64_bytes", true, Res(0x00050000, 64), 0},
                      VersionShape{"record_of_0_bytes", true, Res(0x00050000, 0), 0},
                      VersionShape{"read_fails", true, Res(0x00050000, 52, true), 0},
                      VersionShape{"query_fails", true, Res(0x00050000, 52, false, true), 0}),
    [](const auto &info) { return std::string(info.param.szName); });

TEST_F(LauncherTest, VersionWithoutMemoryIsZero)
{
    fake::W().versions[kReader] = Res(0x00050000);
    fake::W().bGlobalAllocFails = true;
    // The resource itself is good, so the 0 can come from the failed allocation alone.
    EXPECT_EQ(0u, GetAcrobatVersion(kReader));
}

TEST_F(LauncherTest, VersionLibraryComesOnlyFromTheSystemDirectory)
{
    fake::W().versions[kReader] = Res(0x00060000);
    fake::W().sSystemDir = "C:\\WIN95\\SYSTEM";
    EXPECT_EQ(0x00060000u, GetAcrobatVersion(kReader));
    ASSERT_EQ(1u, fake::W().librariesLoaded.size());
    // The full path matters: a bare VERSION.DLL would let the loader's search order pick a copy
    // from another directory.
    EXPECT_EQ("C:\\WIN95\\SYSTEM\\VERSION.DLL", fake::W().librariesLoaded[0]);

    // Where the system's own copy cannot be loaded no other is tried.
    fake::W().bVersionDllLoads = false;
    EXPECT_EQ(0u, GetAcrobatVersion(kReader));
    // The count includes the failed attempt: one load from the first call and one from the second.
    // A third would mean that another place was tried.
    EXPECT_EQ(2u, fake::W().librariesLoaded.size());
    EXPECT_EQ(0, fake::W().nLibrariesHeld);
}

// Starts from a reader that exists and a document path already filled in, the state that
// CheckAcrobatReader and LoadIniSettings would otherwise leave.
class DocumentCommand : public LauncherTest {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        strcpy(LauncherSettings.szReaderPath, kReader);
        strcpy(LauncherSettings.szPdfPath, "D:\\SETUP.pdf");
        fake::AddFile(kReader);
    }
};

TEST_F(DocumentCommand, QuotesTheReaderAndTheDocument)
{
    strcpy(LauncherSettings.szPdfPath, "C:\\My Disc\\Read Me.pdf");
    EXPECT_EQ(1, OpenPdfDocument());
    ASSERT_EQ(1u, fake::W().execs.size());
    // Both paths are quoted because a blank in either would split the command; the document's path
    // here has two.
    EXPECT_EQ(std::string("\"") + kReader + "\" \"C:\\My Disc\\Read Me.pdf\"", fake::W().execs[0]);
    EXPECT_EQ((UINT)SW_SHOW, fake::W().execShows[0]);
}

// WinExec reports success with a value above 31, so the edge lies between 31 and 32.
// OpenPdfDocument reduces the code to 0 or 1, whereas StartInstaller hands it on.
TEST_F(DocumentCommand, StartCodesAbove31CountAsStarted)
{
    const struct { UINT uCode; int nResult; } kCodes[] = {{0, 0}, {2, 0}, {31, 0}, {32, 1}, {33, 1}, {0xFFFF, 1}};
    for (const auto &c : kCodes) {
        fake::W().execCodes.push_back(c.uCode);
        EXPECT_EQ(c.nResult, OpenPdfDocument()) << "start code " << c.uCode;
    }
}

// The same refusal sends StartInstaller to ShellExecuteA. For the document it is simply a failed
// start, and no library is loaded.
TEST_F(DocumentCommand, ReaderThatAsksForElevationIsNotStartedThroughTheShell)
{
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    EXPECT_EQ(0, OpenPdfDocument());
    EXPECT_EQ(1u, fake::W().execs.size());
    EXPECT_TRUE(fake::W().shellExecs.empty());
    EXPECT_TRUE(fake::W().librariesLoaded.empty());
}

TEST_F(DocumentCommand, MissingReaderStartsNothing)
{
    fake::RemoveFile(kReader);
    EXPECT_EQ(0, OpenPdfDocument());
    // An empty path is a separate case from a path whose file has gone; both must stop before
    // WinExec.
    LauncherSettings.szReaderPath[0] = '\0';
    EXPECT_EQ(0, OpenPdfDocument());
    EXPECT_TRUE(fake::W().execs.empty());
}

TEST_F(DocumentCommand, CommandThatWouldNotFitStartsNothing)
{
    // Reader and document together need more than the command's 260.
    std::string sPdf = "D:\\" + std::string(220, 'd') + ".pdf";
    strcpy(LauncherSettings.szPdfPath, sPdf.c_str());
    EXPECT_EQ(0, OpenPdfDocument());
    EXPECT_TRUE(fake::W().execs.empty());

    // A command of exactly 260 characters, quotes and blank included, has
    // no room for its NUL; one of 259 just fits.
    for (size_t nCmd : {260u, 259u}) {
        std::string sEdge = "D:\\" + std::string(nCmd - 5 - strlen(kReader) - 7, 'd') + ".pdf";
        strcpy(LauncherSettings.szPdfPath, sEdge.c_str());
        EXPECT_EQ(nCmd < 260 ? 1 : 0, OpenPdfDocument()) << "command of " << nCmd;
    }
    // One start in all, so the command of 260 was refused outright and not run in a shortened
    // form.
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(259u, fake::W().execs[0].size());
}

TEST_F(DocumentCommand, DocumentPathLeftEmptyStartsNothing)
{
    LauncherSettings.szPdfPath[0] = '\0';
    EXPECT_EQ(0, OpenPdfDocument());
    EXPECT_TRUE(fake::W().execs.empty());
}

// The installer starts without waiting for it: CreateProcessA, its window
// shown, nothing inherited, its process handle kept for the watcher.
TEST_F(LauncherTest, InstallerStartsAsItsOwnProcessAndItsHandleIsKept)
{
    strcpy(LauncherSettings.szExeDir, "D:");
    strcpy(LauncherSettings.szInstallerPath, "Reader\\Setup.exe");
    for (UINT uCode : {0u, 2u, 31u, 32u, 42u}) {
        SCOPED_TRACE(::testing::Message() << "start code " << uCode);
        LauncherSettings.hInstallerProcess = NULL;
        size_t nProcesses = fake::W().processes.size();
        fake::W().execCodes.push_back(uCode);
        EXPECT_EQ(uCode >= 32 ? 1 : 0, StartInstaller());
        if (uCode >= 32) {
            ASSERT_EQ(nProcesses + 1, fake::W().processes.size());
            EXPECT_EQ(fake::ProcessHandle(nProcesses), LauncherSettings.hInstallerProcess);
            EXPECT_FALSE(fake::W().processes.back().bInheritHandles);
        } else {
            EXPECT_EQ(nProcesses, fake::W().processes.size());
            EXPECT_EQ(nullptr, LauncherSettings.hInstallerProcess);
        }
    }
    ASSERT_EQ(5u, fake::W().processStarts.size());
    EXPECT_EQ("\"D:\\Reader\\Setup.exe\"", fake::W().processStarts[0]);
    EXPECT_EQ((UINT)SW_SHOW, fake::W().execShows[0]);
}

struct ElevationCase {
    const char *szName;
    UINT uExecCode;        // the start's code (below 32: it failed)
    DWORD dwLastError;     // the thread's last error right after it
    bool bShell32;         // SHELL32 loads and exports ShellExecuteExA
    UINT_PTR uShellResult; // what ShellExecuteExA gives in hInstApp
    bool bShellAsked;
    bool bStarted;
};

// The two calls have different thresholds: WinExec has started at 32, ShellExecuteA above 32. So
// shell_result_32 is a failure and StartInstaller returns WinExec's 11, while shell_result_33
// counts as started.
const ElevationCase kElevations[] = {
    {"consent_given", 11, ERROR_ELEVATION_REQUIRED, true, 42, true, true},
    {"shell_result_33", 11, ERROR_ELEVATION_REQUIRED, true, 33, true, true},
    {"shell_result_32", 11, ERROR_ELEVATION_REQUIRED, true, 32, true, false},
    {"consent_refused", 11, ERROR_ELEVATION_REQUIRED, true, 5, true, false},
    {"shell_fails", 11, ERROR_ELEVATION_REQUIRED, true, 0, true, false},
    {"no_shell32", 11, ERROR_ELEVATION_REQUIRED, false, 42, false, false},
    {"installer_missing", 2, ERROR_FILE_NOT_FOUND, true, 42, false, false},
    {"bad_format", 11, 193, true, 42, false, false},
    {"started_with_a_stale_error", 33, ERROR_ELEVATION_REQUIRED, true, 42, false, true},
};

class ElevatedInstaller : public LauncherTest, public ::testing::WithParamInterface<ElevationCase> {
protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        strcpy(LauncherSettings.szExeDir, "D:");
        strcpy(LauncherSettings.szInstallerPath, "Reader\\Setup.exe");
    }
};

TEST_P(ElevatedInstaller, OnlyAnElevationRefusalGoesToTheShell)
{
    const ElevationCase &c = GetParam();
    fake::W().execCodes.push_back(c.uExecCode);
    if (c.uExecCode < 32)
        fake::W().execErrors.push_back(c.dwLastError);
    else
        fake::W().dwLastError = c.dwLastError;   // left over from an earlier call
    fake::W().bShell32Loads = c.bShell32;
    fake::W().shellCodes.push_back(c.uShellResult);

    EXPECT_EQ(c.bStarted ? 1 : 0, StartInstaller());
    EXPECT_EQ(1u, fake::W().execs.size());   // the start is never tried twice
    ASSERT_EQ(c.bShellAsked ? 1u : 0u, fake::W().shellExecs.size());
    if (c.bShellAsked) {
        // The shell is asked for the process it starts, for the watcher.
        EXPECT_TRUE(fake::W().shellExecs[0].bEx);
        EXPECT_EQ((ULONG)SEE_MASK_NOCLOSEPROCESS, fake::W().shellExecs[0].fMask);
    }
    if (c.bStarted && c.bShellAsked) {
        ASSERT_EQ(1u, fake::W().processes.size());
        EXPECT_EQ(fake::ProcessHandle(0), LauncherSettings.hInstallerProcess);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, ElevatedInstaller, ::testing::ValuesIn(kElevations),
                         [](const auto &info) { return std::string(info.param.szName); });

// A shell that had another program start the installer gives no process:
// the start still counts, and the watcher has no handle to ask.
TEST_F(LauncherTest, ElevatedStartWithoutAProcessHandleStillStarts)
{
    strcpy(LauncherSettings.szExeDir, "D:");
    strcpy(LauncherSettings.szInstallerPath, "Setup.exe");
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    fake::W().bShellGivesNoProcess = true;
    EXPECT_EQ(1, StartInstaller());
    EXPECT_EQ(nullptr, LauncherSettings.hInstallerProcess);
}

TEST_F(LauncherTest, ShellComesOnlyFromTheSystemDirectory)
{
    strcpy(LauncherSettings.szExeDir, "D:");
    strcpy(LauncherSettings.szInstallerPath, "Setup.exe");
    fake::W().sSystemDir = "C:\\WINDOWS\\SYSTEM32";
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    EXPECT_EQ(1, StartInstaller());
    ASSERT_EQ(1u, fake::W().librariesLoaded.size());
    EXPECT_EQ("C:\\WINDOWS\\SYSTEM32\\SHELL32.DLL", fake::W().librariesLoaded[0]);
    // It stays loaded once called: the shell may still be at work.
    EXPECT_EQ(1, fake::W().nLibrariesHeld);

    // Without the export nothing is called, and the library is let go.
    SetUp();
    strcpy(LauncherSettings.szExeDir, "D:");
    strcpy(LauncherSettings.szInstallerPath, "Setup.exe");
    fake::W().bShell32HasShellExecute = false;
    fake::W().execCodes.push_back(11);
    fake::W().execErrors.push_back(ERROR_ELEVATION_REQUIRED);
    EXPECT_EQ(0, StartInstaller());
    EXPECT_EQ(1u, fake::W().librariesLoaded.size());
    EXPECT_TRUE(fake::W().shellExecs.empty());
    EXPECT_EQ(0, fake::W().nLibrariesHeld);
}

}  // namespace
