// Checks of the bounded joins (src/launcher/textbuf) at the edge of a
// 260-character buffer: a text of 259 characters fits with its NUL, one of
// 260 does not.

#include "launcher_fixture.h"
#include "../src/launcher/textbuf.h"

#include <memory>

namespace {

const int kBuffer = 260;

struct JoinCase {
    size_t nLength;   // characters of the whole join, NUL not counted
    bool bFits;
};

const JoinCase kJoins[] = {{258, true}, {259, true}, {260, false}, {261, false}};

// A destination of exactly 260 bytes, so that a write past it is caught,
// filled with a mark so that what was written shows.
std::unique_ptr<char[]> Destination()
{
    std::unique_ptr<char[]> p(new char[kBuffer]);
    memset(p.get(), '#', kBuffer);
    return p;
}

void ExpectResult(const JoinCase &c, int nResult, const char *szDest, const std::string &sJoined)
{
    ASSERT_EQ(c.nLength, sJoined.size());
    EXPECT_EQ(c.bFits ? 1 : 0, nResult);
    EXPECT_EQ(c.bFits ? sJoined : std::string(), std::string(szDest));
}

TEST(TextBuffer, ConcatTextFitsUpTo259Characters)
{
    for (const JoinCase &c : kJoins) {
        SCOPED_TRACE(::testing::Message() << c.nLength << " characters");
        std::string a(100, 'a'), b = "\" \"", d(c.nLength - 103, 'd');
        LPCSTR ppParts[] = {a.c_str(), b.c_str(), d.c_str()};
        auto pDest = Destination();
        int n = ConcatText(pDest.get(), kBuffer, ppParts, 3);
        ExpectResult(c, n, pDest.get(), a + b + d);
    }
}

TEST(TextBuffer, JoinPathFitsUpTo259Characters)
{
    for (const JoinCase &c : kJoins) {
        SCOPED_TRACE(::testing::Message() << c.nLength << " characters");
        std::string sDir = "D:\\CD", sName(c.nLength - 6, 'n');
        auto pDest = Destination();
        int n = JoinPath(pDest.get(), kBuffer, sDir.c_str(), sName.c_str());
        ExpectResult(c, n, pDest.get(), sDir + "\\" + sName);
    }
}

TEST(TextBuffer, NothingFitsABufferOfNoCharacters)
{
    LPCSTR ppParts[] = {""};
    char sz[1] = {'#'};
    EXPECT_EQ(0, ConcatText(sz, 0, ppParts, 1));
    EXPECT_EQ('#', sz[0]);
    EXPECT_EQ(1, ConcatText(sz, 1, ppParts, 1));
    EXPECT_EQ('\0', sz[0]);
}

}  // namespace
