// AnyViewer=1: a disc whose document needs no particular reader opens it in
// whatever program the system has for PDF documents, before it would ask
// to install the reader.
#include "launcher_fixture.h"
#include "../src/launcher/launch.h"

namespace {

const char kReader[] = "C:\\ACRO\\AcroRd32.exe";
const char kViewer[] = "C:\\Viewer\\Viewer.exe";
const char kDocument[] = "D:\\SETUP.pdf";
const char kInstallerCmd[] = "\"D:\\Reader\\Setup.exe\"";
const char kDocumentCmd[] = "\"C:\\ACRO\\AcroRd32.exe\" \"D:\\SETUP.pdf\"";
const char kShell32[] = "C:\\WINDOWS\\SYSTEM32\\SHELL32.DLL";

enum Reader { NONE, OLDER, NEW_ENOUGH };
enum End { VIEWER, QUESTION, READER };

struct ViewerCase {
    const char *szName;
    const char *szSetting;      // the AnyViewer line, or none
    Reader reader;
    bool bAssociated;           // the system has a program for .pdf
    bool bDocument;             // the document is on the disc
    bool bShell32Loads;
    UINT_PTR uShellResult;      // what ShellExecuteA returns when reached
    bool bAsked;                // FindExecutableA is asked
    End end;
};

const ViewerCase kCases[] = {
    {"no_reader_viewer", "AnyViewer=1\n", NONE, true, true, true, 42, true, VIEWER},
    {"older_reader_viewer", "AnyViewer=1\n", OLDER, true, true, true, 42, true, VIEWER},
    {"nonzero_is_on", "AnyViewer=2\n", NONE, true, true, true, 42, true, VIEWER},
    {"new_enough_reader_wins", "AnyViewer=1\n", NEW_ENOUGH, true, true, true, 42, false, READER},
    {"no_program_for_pdf", "AnyViewer=1\n", NONE, false, true, true, 42, true, QUESTION},
    {"older_reader_no_program", "AnyViewer=1\n", OLDER, false, true, true, 42, true, QUESTION},
    {"shell_fails_to_start_it", "AnyViewer=1\n", NONE, true, true, true, 5, true, QUESTION},
    {"shell_error_32", "AnyViewer=1\n", NONE, true, true, true, 32, true, QUESTION},
    {"no_document", "AnyViewer=1\n", NONE, true, false, true, 42, true, QUESTION},
    {"shell32_missing", "AnyViewer=1\n", NONE, true, true, false, 42, false, QUESTION},
    {"off", "AnyViewer=0\n", NONE, true, true, true, 42, false, QUESTION},
    {"off_older_reader", "AnyViewer=0\n", OLDER, true, true, true, 42, false, QUESTION},
    {"missing", "", NONE, true, true, true, 42, false, QUESTION},
    {"empty", "AnyViewer=\n", NONE, true, true, true, 42, false, QUESTION},
};

class AnyViewer : public LauncherTest, public ::testing::WithParamInterface<ViewerCase> {};

TEST_P(AnyViewer, OpensInTheSystemsViewerOrGoesOnAsBefore)
{
    const ViewerCase &c = GetParam();
    Disc(std::string("[Install]\nAppPath=Reader\\Setup.exe\n") + c.szSetting);
    if (c.reader != NONE)
        Reader(kReader, c.reader == OLDER ? 3 : 6, 0);
    if (c.bAssociated) {
        fake::AddFile(kViewer);
        fake::W().associations[".pdf"] = kViewer;
    }
    if (c.bDocument)
        fake::AddFile(kDocument);
    fake::W().bShell32Loads = c.bShell32Loads;
    if (c.uShellResult != 42)
        fake::W().shellCodes.push_back(c.uShellResult);
    fake::W().boxAnswers.push_back(IDCANCEL);

    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));

    ASSERT_EQ(c.bAsked ? 1u : 0u, fake::W().findExecutables.size());
    if (c.bAsked) {
        EXPECT_EQ(kDocument, fake::W().findExecutables[0]);
    }
    switch (c.end) {
    case VIEWER:
        EXPECT_TRUE(fake::W().boxes.empty());
        EXPECT_TRUE(fake::W().execs.empty());
        ASSERT_EQ(1u, fake::W().shellExecs.size());
        EXPECT_EQ("open", fake::W().shellExecs[0].sVerb.value_or("(null)"));
        EXPECT_EQ(kDocument, fake::W().shellExecs[0].sFile.value_or("(null)"));
        EXPECT_FALSE(fake::W().shellExecs[0].sParameters.has_value());
        EXPECT_EQ(SW_SHOW, fake::W().shellExecs[0].nShow);
        EXPECT_EQ(nullptr, fake::W().shellExecs[0].hWnd);
        break;
    case QUESTION:
        // The question of the road as it was, answered Cancel: with an
        // older reader the document then opens in it.
        ASSERT_EQ(1u, fake::W().boxes.size());
        EXPECT_EQ(c.reader == OLDER ? (UINT)(MB_OKCANCEL | MB_ICONQUESTION)
                                    : (UINT)(MB_OKCANCEL | MB_ICONEXCLAMATION),
                  fake::W().boxes[0].uType);
        EXPECT_EQ(c.reader == OLDER ? 1u : 0u, fake::W().execs.size());
        if (c.reader == OLDER) {
            EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);
        }
        // A shell start that failed was tried once, never again.
        EXPECT_EQ(c.bAsked && c.bAssociated && c.bDocument ? 1u : 0u, fake::W().shellExecs.size());
        EXPECT_EQ(0, fake::W().nLibrariesHeld);   // SHELL32 released again
        break;
    case READER:
        EXPECT_TRUE(fake::W().boxes.empty());
        EXPECT_TRUE(fake::W().shellExecs.empty());
        ASSERT_EQ(1u, fake::W().execs.size());
        EXPECT_EQ(kDocumentCmd, fake::W().execs[0]);
        break;
    }
    // SHELL32 only ever by its system path.
    for (const auto &s : fake::W().librariesLoaded) {
        if (fake::Lower(s).find("shell32") != std::string::npos) {
            EXPECT_EQ(fake::Lower(kShell32), fake::Lower(s));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, AnyViewer, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.szName); });

// With no program for the document, OK on the question installs the reader
// as on any disc.
TEST_F(LauncherTest, AnyViewerWithoutProgramInstallsOnOk)
{
    Disc("[Install]\nAppPath=Reader\\Setup.exe\nAnyViewer=1\n");
    fake::AddFile(kDocument);
    fake::AddFile("D:\\Reader\\Setup.exe");
    fake::W().bRegisterClassFails = true;   // the watch is another test's matter
    EXPECT_EQ(0, WinMain(fake::TestInstance(), NULL, (LPSTR) "", SW_SHOWDEFAULT));
    EXPECT_EQ(1u, fake::W().boxes.size());
    EXPECT_TRUE(fake::W().shellExecs.empty());
    ASSERT_EQ(1u, fake::W().execs.size());
    EXPECT_EQ(kInstallerCmd, fake::W().execs[0]);
    EXPECT_EQ(33u, fake::W().execResults[0]);
}

}  // namespace
