// Checks of the host stand-in itself (tests/platform): where the real calls
// refuse or differ, it must too, or every test built on it would pass where
// the real program fails. The answers of the tables in
// platform/probe/cases.h are those of the real calls under Wine
// (tests/platform/probe/run.sh asks them again).

#include "launcher_fixture.h"
#include "platform/probe/cases.h"
#include "support/catalogue.h"

#include <tlhelp32.h>

#include <gtest/gtest-spi.h>

namespace {

// Serves as the settings file and, added as a plain file, as the thing that makes the folder
// C:\PROBE exist.
const char kIni[] = "C:\\PROBE\\probe.ini";

class Standin : public LauncherTest {};

TEST_F(Standin, ProfileIntegersReadAsThePlatformReadsThem)
{
    std::string sText = "[Install]\r\n";
    // Row i gets the key K followed by i. A row without text writes no line but still uses up its
    // number, so the second loop asks for the right key in every row.
    for (size_t i = 0; i < sizeof kProfileIntCases / sizeof kProfileIntCases[0]; i++)
        if (kProfileIntCases[i].szRest)
            sText += "K" + std::to_string(i) + kProfileIntCases[i].szRest + "\r\n";
    fake::SetIni(kIni, sText);
    for (size_t i = 0; i < sizeof kProfileIntCases / sizeof kProfileIntCases[0]; i++) {
        const ProfileIntCase &c = kProfileIntCases[i];
        // The default is 77 and not 0, so that a key taken as missing can be told from a value
        // that reads as 0.
        EXPECT_EQ(c.uResult, GetPrivateProfileIntA("Install", ("K" + std::to_string(i)).c_str(), 77, kIni))
            << "key followed by [" << (c.szRest ? c.szRest : "(no line)") << "]";
    }
}

TEST_F(Standin, ProgramsThatAreNotThereDoNotStart)
{
    fake::AddFile(kIni);   // the folder is there, no program in it
    for (const WinExecCase &c : kWinExecCases) {
        char szCmd[600];
        // The table's command is itself a format. It may use the folder twice, once or not at all,
        // as surplus arguments are ignored; a percent sign meant literally would have to be
        // doubled in the table.
        snprintf(szCmd, sizeof szCmd, c.szCommand, "C:\\PROBE", "C:\\PROBE");
        EXPECT_EQ(c.uCode, WinExec(szCmd, SW_SHOW)) << szCmd;
    }
    // Put in place, the same program starts.
    fake::AddFile("C:\\PROBE\\Viewer.exe");
    // WinExec reports success by a value above 31, and an error code below that, so success is
    // tested as a range and not as one number.
    EXPECT_LE(32u, WinExec("\"C:\\PROBE\\Viewer.exe\" \"C:\\PROBE\\SETUP.pdf\"", SW_SHOW));
    EXPECT_LE(32u, WinExec("C:\\PROBE\\Viewer.exe C:\\PROBE\\SETUP.pdf", SW_SHOW));
}

TEST_F(Standin, ProcessesThatAreNotThereDoNotStart)
{
    fake::AddFile(kIni);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    for (const WinExecCase &c : kCreateProcessCases) {
        // CreateProcessA wants a command line it may write to, hence the local array. With no
        // application name given, the program to start is found from the first part of this text.
        char szCmd[600];
        snprintf(szCmd, sizeof szCmd, c.szCommand, "C:\\PROBE", "C:\\PROBE");
        EXPECT_FALSE(CreateProcessA(NULL, szCmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) << szCmd;
        EXPECT_EQ(c.uCode, GetLastError()) << szCmd;
    }
    // A refused start must leave no trace in the world, or later checks would count a process that
    // never ran.
    EXPECT_TRUE(fake::W().processes.empty());
}

// The answers of a process's wait, as the probe has them from Wine; a wait
// that would block, or a handle no longer open, also fails the test: the
// launcher must never ask either.
TEST_F(Standin, ProcessIsAskedWithoutWaitingUntilItsHandleIsClosed)
{
    fake::AddFile("C:\\PROBE\\Viewer.exe");
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    char szCmd[] = "\"C:\\PROBE\\Viewer.exe\" --wait-for-input";
    ASSERT_TRUE(CreateProcessA(NULL, szCmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
    // A timeout of 0 only asks: the answer comes at once whether the process runs or not.
    EXPECT_EQ(PROBE_WAIT_RUNNING, WaitForSingleObject(pi.hProcess, 0));
    // The macro passes if the statement raises one non-fatal failure whose message contains the
    // text. So the failure that would break an ordinary test is the expected result here.
    EXPECT_NONFATAL_FAILURE(WaitForSingleObject(pi.hProcess, 20000), "would wait");
    // Processes are addressed by their place in the world's list; 0 is the one just started.
    fake::EndProcess(0);
    EXPECT_EQ(PROBE_WAIT_ENDED, WaitForSingleObject(pi.hProcess, 0));
    // The same timeout that failed the test above is fine now, since an ended process answers
    // immediately.
    EXPECT_EQ(PROBE_WAIT_ENDED, WaitForSingleObject(pi.hProcess, 20000));
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    DWORD dwWait = 0;
    // The result is stored from within the macro, so both the failure and the value returned can
    // be checked.
    EXPECT_NONFATAL_FAILURE(dwWait = WaitForSingleObject(pi.hProcess, 0), "not open");
    EXPECT_EQ(PROBE_WAIT_CLOSED, dwWait);
    EXPECT_EQ(PROBE_WAIT_CLOSED_ERROR, GetLastError());
    EXPECT_NONFATAL_FAILURE(CloseHandle(pi.hProcess), "not open");
    // Process and thread have separate handles; closing the first does not close the second.
    EXPECT_TRUE(CloseHandle(pi.hThread));
    // A startup information of the wrong size is refused.
    si.cb = sizeof si - 4;
    EXPECT_NONFATAL_FAILURE(CreateProcessA(NULL, szCmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi),
                            "startup information");
}

// The calls on the installer's family and the launcher's mutex, as the
// probe has them from Wine.
TEST_F(Standin, MutexesAreNamedAndTheSecondIsTold)
{
    // An odd value is left as the last error beforehand, so the check after the call shows that
    // creating a mutex sets the error itself, even when it succeeds.
    SetLastError(1234);
    HANDLE hMutex = CreateMutexA(NULL, FALSE, PROBE_MUTEX_NAME);
    ASSERT_NE(nullptr, hMutex);
    EXPECT_EQ(PROBE_MUTEX_NEW_ERROR, GetLastError());
    // The second call succeeds too, with a handle of its own. What tells that the name was taken
    // is the last error alone, so a caller must read it before making another call.
    HANDLE hAgain = CreateMutexA(NULL, FALSE, PROBE_MUTEX_NAME);
    ASSERT_NE(nullptr, hAgain);
    EXPECT_NE(hMutex, hAgain);
    EXPECT_EQ(PROBE_MUTEX_AGAIN_ERROR, GetLastError());
    // A backslash in a mutex name separates a namespace from the name, and this prefix is not one
    // the system knows, so no mutex is made.
    EXPECT_EQ(nullptr, CreateMutexA(NULL, FALSE, "Qorpdf\\Probe"));
    EXPECT_EQ(PROBE_MUTEX_BACKSLASH_ERROR, GetLastError());
    // The name lives as long as any handle to it, so both have to be closed before it can be new
    // again.
    EXPECT_TRUE(CloseHandle(hAgain));
    EXPECT_TRUE(CloseHandle(hMutex));
    // With every handle closed the name is free again.
    SetLastError(1234);
    EXPECT_NE(nullptr, CreateMutexA(NULL, FALSE, PROBE_MUTEX_NAME));
    EXPECT_EQ(PROBE_MUTEX_NEW_ERROR, GetLastError());
    // Another program's.
    fake::HoldMutex("QorpdfCDWClassOther");
    // The first creation from this side already finds the name in use, which is how a second
    // launcher would notice the first.
    EXPECT_NE(nullptr, CreateMutexA(NULL, FALSE, "QorpdfCDWClassOther"));
    EXPECT_EQ(PROBE_MUTEX_AGAIN_ERROR, GetLastError());
}

TEST_F(Standin, ProcessesAreListedOpenedAndAskedAsThePlatformDoes)
{
    fake::AddFile("C:\\PROBE\\Viewer.exe");
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    char szCmd[] = "\"C:\\PROBE\\Viewer.exe\" --wait-for-input";
    SetLastError(0);
    // Id 0 cannot be opened, not even with the modest right to wait on it.
    EXPECT_EQ(nullptr, OpenProcess(SYNCHRONIZE, FALSE, 0));
    EXPECT_EQ(PROBE_OPEN_ID0_ERROR, GetLastError());
    ASSERT_TRUE(CreateProcessA(NULL, szCmd, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    const DWORD dwId = pi.dwProcessId;
    // Gives the started process a known parent, and the next line adds a child below it, so the
    // list has two links of a family to show.
    fake::W().processes[0].dwParentId = 0x44;
    size_t nChild = fake::AddProcess(dwId);

    typedef HANDLE (WINAPI *PFN_SNAPSHOT)(DWORD, DWORD);
    typedef BOOL (WINAPI *PFN_PROCESS32)(HANDLE, LPPROCESSENTRY32);
    HMODULE hKernel = GetModuleHandleA("KERNEL32.DLL");
    // These functions are looked up by name because a system may lack them, as the end of this
    // test shows. The cast by way of a plain function pointer keeps compilers from warning about
    // unlike function types.
    auto pfnSnapshot = (PFN_SNAPSHOT)(void (*)(void))GetProcAddress(hKernel, "CreateToolhelp32Snapshot");
    auto pfnFirst = (PFN_PROCESS32)(void (*)(void))GetProcAddress(hKernel, "Process32First");
    auto pfnNext = (PFN_PROCESS32)(void (*)(void))GetProcAddress(hKernel, "Process32Next");
    ASSERT_TRUE(pfnSnapshot && pfnFirst && pfnNext);
    HANDLE hList = pfnSnapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 pe{};
    SetLastError(0);
    // The structure's size is still 0 here. The call must refuse until the caller fills in dwSize,
    // as forgetting it would otherwise go unnoticed.
    EXPECT_FALSE(pfnFirst(hList, &pe));
    EXPECT_EQ(PROBE_LIST_SMALL_ERROR, GetLastError());
    pe.dwSize = sizeof pe;
    std::vector<std::pair<DWORD, DWORD>> listed;
    for (BOOL b = pfnFirst(hList, &pe); b; b = pfnNext(hList, &pe))
        listed.emplace_back(pe.th32ProcessID, pe.th32ParentProcessID);
    // The loop ends on FALSE both at the end of the list and on an error; the last error tells
    // that it was the end.
    EXPECT_EQ(ERROR_NO_MORE_FILES, GetLastError());
    // Processes come in the order they were added. The parent 0x44 appears only as a number in the
    // first entry, since no such process is in the world.
    EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{dwId, 0x44}, {fake::ProcessId(nChild), dwId}}), listed);
    EXPECT_TRUE(CloseHandle(hList));

    // A second handle to the same process, besides the one CreateProcessA gave. The checks on the
    // id below depend on both being counted.
    HANDLE hOpened = OpenProcess(SYNCHRONIZE, FALSE, dwId);
    ASSERT_NE(nullptr, hOpened);
    // Timeout 0 and an empty wake mask: the call asks about the process and nothing else, and no
    // waiting message can influence the answer.
    EXPECT_EQ(PROBE_MSGWAIT_RUNNING, MsgWaitForMultipleObjects(1, &hOpened, FALSE, 0, 0));
    HANDLE rgh[64];
    for (HANDLE &h : rgh)
        h = hOpened;
    SetLastError(0);
    // One place of the 64 is kept for the message queue, so at most 63 handles can be passed and a
    // full array is refused.
    EXPECT_EQ(WAIT_FAILED, MsgWaitForMultipleObjects(64, rgh, FALSE, 0, 0));
    EXPECT_EQ(PROBE_MSGWAIT_TOO_MANY_ERROR, GetLastError());
    fake::EndProcess(0);
    EXPECT_EQ(PROBE_MSGWAIT_ENDED, MsgWaitForMultipleObjects(1, &hOpened, FALSE, 0, 0));
    EXPECT_TRUE(CloseHandle(hOpened));
    // Ended, a handle still held: it opens; with none, its id is no one's.
    hOpened = OpenProcess(SYNCHRONIZE, FALSE, dwId);
    EXPECT_NE(nullptr, hOpened);
    EXPECT_TRUE(CloseHandle(hOpened));
    // The last handle goes here. Until then the ended process kept its id and could be opened, as
    // just shown; from now on opening it fails.
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    SetLastError(0);
    EXPECT_EQ(nullptr, OpenProcess(SYNCHRONIZE, FALSE, dwId));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());   // as Windows, which frees it then
    // Only now may the id go to a new process.
    size_t nNew = fake::AddProcess(0x44, dwId);
    EXPECT_EQ(dwId, fake::ProcessId(nNew));
    EXPECT_NONFATAL_FAILURE(fake::AddProcess(0x44, fake::ProcessId(nChild)), "still another process's");
    // One that refuses (elevated).
    fake::W().processes[nChild].bRefusesOpen = true;
    // Cleared first, so that the error read below is the one from the refusal and not left over
    // from the earlier failed opening.
    SetLastError(0);
    EXPECT_EQ(nullptr, OpenProcess(SYNCHRONIZE, FALSE, fake::ProcessId(nChild)));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());
    // Windows NT 4.0: no list.
    fake::W().bKernelHasToolhelp = false;
    // The lookup has to be made anew: a pointer fetched earlier says nothing about what the kernel
    // offers now.
    EXPECT_EQ(nullptr, GetProcAddress(hKernel, "CreateToolhelp32Snapshot"));
}

TEST_F(Standin, PostingNeedsAWindow)
{
    SetLastError(0);
    // A handle value that no window in this world has, so the post must fail instead of being
    // quietly recorded.
    EXPECT_FALSE(PostMessageA((HWND)(uintptr_t)0x7FFF0, WM_APP, 0, 0));
    EXPECT_EQ(PROBE_POST_NO_WINDOW_ERROR, GetLastError());
    HWND h = fake::AddForeignWindow("QorpdfCDWClass", "corvane setup");
    EXPECT_TRUE(PostMessageA(h, WM_APP, 7, 0));
    // A post to another program's window is recorded with its parameters, which is how a test can
    // see what the launcher sent.
    ASSERT_EQ(1u, fake::W().foreignPosts.size());
    EXPECT_EQ(7u, fake::W().foreignPosts[0].wParam);
    EXPECT_TRUE(SetForegroundWindow(h));
    fake::CloseForeignWindow(h);
    // A closed window's handle counts for no more than one that never existed.
    EXPECT_FALSE(SetForegroundWindow(h));
}

// OpenFile stores the path in a field of 128 characters with its NUL, so longer paths fail even if
// the file exists. The file is created at every length for that reason: a refusal can then come
// from the length alone.
TEST_F(Standin, OpenFileTakesPathsOfUpTo127Characters)
{
    for (const OpenFileCase &c : kOpenFileCases) {
        // C:\PROBE\fff...f.txt of exactly c.nLength characters
        std::string sPath = "C:\\PROBE\\" + std::string(c.nLength - 13, 'f') + ".txt";
        ASSERT_EQ(c.nLength, sPath.size());
        fake::AddFile(sPath);
        OFSTRUCT of;
        EXPECT_EQ(c.bFound != 0, OpenFile(sPath.c_str(), &of, OF_EXIST) != HFILE_ERROR) << "path of " << c.nLength;
    }
}

// Case does not matter and short names are understood, but they must be the right ones: with one
// long folder name of this kind on the disk, PROGRA~1 exists and PROGRA~2 does not.
TEST_F(Standin, OpenFileFindsOnlyFilesThatExist)
{
    fake::AddFile("C:\\Program Files\\Adobe\\AcroRd32.exe");
    const struct {
        const char *szPath;
        bool bFound;
    } kCases[] = {
        {"C:\\Program Files\\Adobe\\AcroRd32.exe", true},
        {"c:\\program files\\ADOBE\\acrord32.EXE", true},
        {"C:\\PROGRA~1\\Adobe\\AcroRd32.exe", true},
        {"C:\\Program Files\\Adobe\\Acrobat.exe", false},
        {"C:\\Program Files\\Adobe", false},        // a folder is not a file
        {"C:\\PROGRA~2\\Adobe\\AcroRd32.exe", false},
        {"D:\\Program Files\\Adobe\\AcroRd32.exe", false},
        {"", false},
    };
    for (const auto &c : kCases) {
        OFSTRUCT of;
        EXPECT_EQ(c.bFound, OpenFile(c.szPath, &of, OF_EXIST) != HFILE_ERROR) << c.szPath;
    }
}

// Short names follow from long names by the rule of fake_win32.h.
TEST_F(Standin, ShortPathsFollowFromTheLongNames)
{
    // All files are added before the first question, because the number in a short name depends on
    // which similar names share the folder.
    for (const char *szFile : {"C:\\Program Files\\Adobe\\Acrobat Reader 5.0\\Reader\\AcroRd32.exe",
                               "C:\\Program Data\\x.dat", "C:\\Programs\\y.dat", "C:\\Setup Launcher.exe",
                               "C:\\a.b.c", "C:\\My [1]+x.text", "C:\\.profile"})
        fake::AddFile(szFile);
    // Blanks are dropped, characters not allowed become underscores, and six characters are kept
    // before the number: "My [1]+x.text" becomes MY_1__X, then MY_1__~1.TEX. Only the last dot
    // begins an extension, so a.b.c gives AB~1.C, and .profile has nothing before it and gives
    // ~1.PRO. Names that are short already stay as they are on disk, in their own case.
    const struct {
        const char *szPath;
        const char *szShort;
    } kCases[] = {
        // "Program Data" comes before "Program Files": PROGRA~1 and PROGRA~2.
        {"C:\\Program Files\\Adobe\\Acrobat Reader 5.0\\Reader\\AcroRd32.exe",
         "C:\\PROGRA~2\\Adobe\\ACROBA~1.0\\Reader\\AcroRd32.exe"},
        {"C:\\Program Data\\x.dat", "C:\\PROGRA~1\\x.dat"},
        {"C:\\Programs\\y.dat", "C:\\Programs\\y.dat"},
        {"C:\\Setup Launcher.exe", "C:\\SETUPL~1.EXE"},
        {"C:\\a.b.c", "C:\\AB~1.C"},
        {"C:\\My [1]+x.text", "C:\\MY_1__~1.TEX"},
        {"C:\\.profile", "C:\\~1.PRO"},
        // Already short, in any case: spelled as on disk; the drive as given.
        {"c:\\programs\\Y.DAT", "c:\\Programs\\y.dat"},
        {"C:\\PROGRA~2\\adobe\\acroba~1.0\\READER\\acrord32.exe",
         "C:\\PROGRA~2\\Adobe\\ACROBA~1.0\\Reader\\AcroRd32.exe"},
        // Folders, with or without the trailing backslash.
        {"C:\\Program Files\\Adobe\\Acrobat Reader 5.0", "C:\\PROGRA~2\\Adobe\\ACROBA~1.0"},
        {"C:\\Program Files\\", "C:\\PROGRA~2\\"},
    };
    for (const auto &c : kCases) {
        char sz[MAX_PATH];
        // On success the result is the length without the NUL.
        EXPECT_EQ(strlen(c.szShort), GetShortPathNameA(c.szPath, sz, MAX_PATH)) << c.szPath;
        EXPECT_STREQ(c.szShort, sz);
        OFSTRUCT of;
        // Both spellings must lead to the same answer. It is a comparison and not a plain success
        // because the table holds folders too, which OpenFile finds under neither name.
        EXPECT_EQ(OpenFile(c.szPath, &of, OF_EXIST) != HFILE_ERROR, OpenFile(sz, &of, OF_EXIST) != HFILE_ERROR)
            << c.szPath;
    }
}

TEST_F(Standin, ShortPathFailsWhereNothingIsThere)
{
    fake::AddFile("");   // even a world that holds an empty path: it names nothing
    fake::AddFile("C:\\PROBE\\AcroRd32.exe");
    fake::AddFile("C:\\Locked Folder\\AcroRd32.exe");
    // This file exists, yet asking for its short name fails, so a test can have the one without
    // the other.
    fake::W().shortNameFails.insert("C:\\Locked Folder\\AcroRd32.exe");
    // One buffer goes through all the failing calls. If any of them wrote to it, the text would be
    // gone at the check after the loop.
    char sz[MAX_PATH] = "untouched";
    for (const char *szPath : {"C:\\PROBE\\Missing File.exe", "C:\\NODIR\\AcroRd32.exe", "D:\\PROBE\\AcroRd32.exe",
                               "C:\\PROBE\\AcroRd32.exe\\x", "", "C:\\Locked Folder\\AcroRd32.exe"})
        EXPECT_EQ(0u, GetShortPathNameA(szPath, sz, MAX_PATH)) << szPath;
    EXPECT_STREQ("untouched", sz);

    // Too small a buffer: the size needed, NUL included.
    EXPECT_EQ(22u, GetShortPathNameA("C:\\PROBE\\AcroRd32.exe", sz, 5));
    EXPECT_EQ(21u, GetShortPathNameA("C:\\PROBE\\AcroRd32.exe", sz, 22));
}

TEST_F(Standin, StringLoadsNeverSplitADoubleByteCharacter)
{
    const struct {
        unsigned nId;
        const char *szUtf8;
    } kTexts[] = {{PROBE_ID_932, PROBE_TEXT_932}, {PROBE_ID_936, PROBE_TEXT_936}, {PROBE_ID_949, PROBE_TEXT_949}};
    for (const LoadStringCase &c : kLoadStringCases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.nCodePage << ", capacity " << c.nCapacity);
        // Every row begins with a new world, so neither the code page nor a text of the row before
        // can take part.
        fake::Reset();
        fake::W().uAnsiCodePage = c.nCodePage;
        std::string sText;
        for (const auto &t : kTexts) {
            if (t.nId == c.nId) {
                // The texts are kept as UTF-8 and turned into the bytes of the row's code page,
                // since LoadStringA counts bytes and where a character may be cut depends on that
                // page.
                ASSERT_TRUE(Utf8ToCodePage(t.szUtf8, c.nCodePage, &sText));
            }
        }
        fake::W().strings[c.nId] = sText;
        char buf[128];
        // Filled with a byte that is not 0, so a missing terminator would show up as extra
        // characters in the comparison.
        memset(buf, 0x55, sizeof buf);
        ASSERT_EQ(c.nCount, LoadStringA(fake::TestInstance(), c.nId, buf, c.nCapacity));
        EXPECT_EQ(sText.substr(0, c.nCount), std::string(buf));
    }

    // The same bytes on a single-byte code page are cut anywhere.
    fake::W().uAnsiCodePage = 1252;
    char buf[8];
    // No text is set here; the call uses what the loop left under PROBE_ID_949. A capacity of 3
    // gives 2 bytes and the NUL.
    EXPECT_EQ(2, LoadStringA(fake::TestInstance(), PROBE_ID_949, buf, 3));
}

// The wide calls, against the tables that the probe checks under Wine.
TEST_F(Standin, WideStringLoadsCountUnits)
{
    fake::W().wideStrings[PROBE_ID_932] = fake::Utf8ToUtf16(PROBE_TEXT_932);
    fake::W().wideStrings[PROBE_ID_949] = fake::Utf8ToUtf16(PROBE_TEXT_949);
    // The code page changes while the expected counts do not: a wide text is measured in UTF-16
    // units, whatever the system's page is.
    for (unsigned nCp : {1252u, 932u, 1251u}) {
        fake::W().uAnsiCodePage = nCp;
        for (const LoadStringWCase &c : kLoadStringWCases) {
            SCOPED_TRACE(::testing::Message() << "ID " << c.nId << ", capacity " << c.nCapacity << ", code page " << nCp);
            WCHAR buf[128];
            for (auto &w : buf)
                w = 0x5555;
            ASSERT_EQ(c.nCount, LoadStringW(fake::TestInstance(), c.nId, buf, c.nCapacity));
            // Some rows may expect no terminator, so its presence is a column of the table. The
            // fill value 0x5555 makes sure that a 0 found here was written by the call.
            EXPECT_EQ(c.bTerminated != 0, buf[c.nCount] == 0);
            // Compared by count and not up to a NUL, as there may be none.
            EXPECT_EQ(fake::W().wideStrings[c.nId].substr(0, c.nCount), std::u16string(buf, c.nCount));
        }
    }
    // A capacity of 0 would hand out a pointer into the resource.
    WCHAR w[4];
    EXPECT_NONFATAL_FAILURE(LoadStringW(fake::TestInstance(), PROBE_ID_932, w, 0), "pointer into the resource");
}

TEST_F(Standin, WideTextTakesTheBytesOfItsCodePage)
{
    for (const WideBytesCase &c : kWideBytesCases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.nCodePage << ", " << c.szUtf8);
        std::u16string ws = fake::Utf8ToUtf16(c.szUtf8);
        // With no buffer and size 0 the call only reports how many bytes it would need. The length
        // is passed explicitly, so no terminator is included in that number.
        EXPECT_EQ(c.nBytes, WideCharToMultiByte(c.nCodePage, 0, ws.data(), (int)ws.size(), NULL, 0, NULL, NULL));
    }
    // Too small a buffer: nothing.
    std::u16string ws = fake::Utf8ToUtf16("注意");
    char sz[8];
    // Two characters of two bytes each need 4 bytes. With 3 the call fails outright instead of
    // delivering the first character, and with 4 it succeeds, as no NUL was asked for.
    EXPECT_EQ(0, WideCharToMultiByte(932, 0, ws.data(), (int)ws.size(), sz, 3, NULL, NULL));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(4, WideCharToMultiByte(932, 0, ws.data(), (int)ws.size(), sz, 4, NULL, NULL));
}

TEST_F(Standin, CharNextStepsByCharactersOfTheSystemsCodePage)
{
    for (const CharNextCase &c : kCharNextCases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.nCodePage << ", steps " << c.szSteps);
        fake::W().uAnsiCodePage = c.nCodePage;
        std::string sSteps;
        const char *p = c.szBytes;
        for (int k = 0; k < 20; k++) {
            const char *pNext = CharNextA(p);
            if (pNext == p)
                break;
            // Collects the offsets reached: a double-byte character followed by a single byte
            // would read "2,3".
            sSteps += (sSteps.empty() ? "" : ",") + std::to_string(pNext - c.szBytes);
            p = pNext;
        }
        EXPECT_EQ(c.szSteps, sSteps);
    }
}

TEST_F(Standin, AnsiTextReadsInItsCodePage)
{
    for (const MultiToWideCase &c : kMultiToWideCases) {
        SCOPED_TRACE(::testing::Message() << "code page " << c.nCodePage << ", capacity " << c.nCapacity);
        WCHAR buf[300];
        // A length of -1 means up to and including the NUL, so the count returned has one more
        // than the text; the comparison below takes it off again.
        int n = MultiByteToWideChar(c.nCodePage, 0, c.szBytes, -1, buf, c.nCapacity);
        ASSERT_EQ(c.nCount, n);
        if (n > 0)
            EXPECT_EQ(c.szUtf8, fake::Utf16ToUtf8(std::u16string(buf, n - 1)));
        else
            EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
        // CP_ACP is the system's code page.
        fake::W().uAnsiCodePage = c.nCodePage;
        // The first call named the page outright; this one must get the same count from the page
        // just made the system's.
        EXPECT_EQ(c.nCount, MultiByteToWideChar(CP_ACP, 0, c.szBytes, -1, buf, c.nCapacity));
    }
}

TEST_F(Standin, WideFormattingStopsAt1023Units)
{
    for (const WsprintfWCase &c : kWsprintfWCases) {
        SCOPED_TRACE(::testing::Message() << c.szFormat << ", argument of " << c.nArgLength);
        std::u16string sArg(c.nArgLength, u'x'), sFormat = fake::Utf8ToUtf16(c.szFormat);
        std::vector<WCHAR> out(2048, 0x5555);
        // The argument is passed twice for formats that insert it twice; one that uses it once
        // ignores the second. The value returned and the length of the text written are separate
        // columns and are checked separately.
        EXPECT_EQ(c.nCount, wsprintfW(out.data(), sFormat.c_str(), sArg.c_str(), sArg.c_str()));
        EXPECT_EQ((size_t)c.nLength, std::u16string(out.data()).size());
    }
}

// A message loop left with nothing to deliver would hang the real program:
// the stand-in fails the test, unless the test says it expects that.
void RunLoopToItsEnd()
{
    MSG m;
    // GetMessageA returns 0 for the quit message but -1 on an error. A test for anything other
    // than 0 would take -1 for a message and never leave the loop.
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
    }
}

// Without a callback the timer's ticks arrive as messages, so they keep RunLoopToItsEnd supplied
// for as long as the world delivers them.
void StartTimer()
{
    SetTimer(fake::AddForeignWindow("Probe", ""), 1, 5000, NULL);
}

TEST_F(Standin, EmptyMessageLoopFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(RunLoopToItsEnd(), "would wait here forever");
    EXPECT_TRUE(fake::W().bStarved);

    fake::Reset();
    // With this set, running dry is a result and not a failure: GetMessageA returns -1 and the
    // flag records it, so a test can check that the launcher really had nothing left to wait for.
    fake::W().bStarveExpected = true;
    MSG m;
    EXPECT_EQ(-1, GetMessageA(&m, NULL, 0, 0));
    EXPECT_TRUE(fake::W().bStarved);
}

TEST_F(Standin, WatchThatNeverEndsFailsTheTest)
{
    StartTimer();
    EXPECT_NONFATAL_FAILURE(RunLoopToItsEnd(), "the watch still runs after 200000 ticks");
    // The guard bounds a loop that nothing ends: the ticks stop at exactly this number, and the
    // run is marked as stopped.
    EXPECT_EQ(fake::kTickGuard, fake::W().nTicksDelivered);
    EXPECT_TRUE(fake::W().bStopped);

    // A test may stop the watch itself.
    fake::Reset();
    StartTimer();
    // A limit set by the test ends the loop after 3 ticks without a failure. bStopped is then true
    // and bStarved false, which tells a halt that was asked for from a queue that ran empty.
    fake::W().nMaxTicks = 3;
    RunLoopToItsEnd();
    EXPECT_EQ(3, fake::W().nTicksDelivered);
    EXPECT_TRUE(fake::W().bStopped);
    EXPECT_FALSE(fake::W().bStarved);
}

}  // namespace
