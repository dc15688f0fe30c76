// In-memory implementation of the stand-in Win32 calls (see fake_win32.h).
#include "fake_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <deque>
#include <unordered_map>

#include <iconv.h>

namespace fake {

static World *g_pWorld = nullptr;

World &W()
{
    if (!g_pWorld)
        g_pWorld = new World();
    return *g_pWorld;
}

static void ForgetResolved();

void Reset()
{
    ForgetResolved();
    delete g_pWorld;
    g_pWorld = new World();
    // Room for what a launch and a long watch record, made once instead of
    // growing call by call (the fuzz target makes a world for every input).
    // (The records of bRecordOpens grow only where a test keeps them.)
    g_pWorld->iniReads.reserve(32);
}

std::string Lower(const std::string &s)
{
    std::string r(s);
    for (auto &c : r)
        c = (char)std::tolower((unsigned char)c);
    return r;
}

// As Lower(a) == Lower(b), without copying either (the stand-in compares
// names in every look-up).
// (Letters folded here as tolower does in the C locale, which nothing
// changes, without its call per letter.)
static inline unsigned char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : (unsigned char)c;
}

static bool SameText(const char *a, size_t cbA, const char *b, size_t cbB)
{
    if (cbA != cbB)
        return false;
    for (size_t i = 0; i < cbA; i++)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

static bool SameText(const std::string &a, const std::string &b)
{
    return SameText(a.data(), a.size(), b.data(), b.size());
}

static bool SameText(const std::string &a, const char *b)
{
    return SameText(a.data(), a.size(), b, strlen(b));
}

// ---------------------------------------------------------------- paths

static std::vector<std::string> SplitPath(const std::string &sPath)
{
    std::vector<std::string> parts;
    parts.reserve(8);   // (one allocation for most paths, not one per doubling)
    size_t b = 0;
    for (;;) {
        size_t e = sPath.find('\\', b);
        parts.push_back(sPath.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos)
            return parts;
        b = e + 1;
    }
}

// 1 to 8 characters, at most one dot with 1 to 3 after it, and no blank or
// other character a short name may not hold.
static bool IsShortName(const std::string &s)
{
    size_t nDot = s.find('.');
    size_t nBase = nDot == std::string::npos ? s.size() : nDot;
    size_t nExt = nDot == std::string::npos ? 0 : s.size() - nDot - 1;
    if (nBase < 1 || nBase > 8 || (nDot != std::string::npos && (nExt < 1 || nExt > 3)))
        return false;
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = (unsigned char)s[i];
        if ((c == '.' && i != nDot) || c <= ' ' || c >= 0x80 || strchr("\"*+,/:;<=>?[\\]|", c))
            return false;
    }
    return true;
}

// The short name made of a long one, with tail number nTail (fake_win32.h).
static std::string MangledName(const std::string &sLong, int nTail)
{
    size_t nDot = sLong.rfind('.');
    std::string sBase, sExt;
    for (size_t i = 0; i < sLong.size(); i++) {
        char c = sLong[i];
        if (c == ' ' || c == '.' || (c & 0xC0) == 0x80)
            continue;   // a UTF-8 letter counts by its first byte
        c = (strchr("+,;=[]", c) || (c & 0x80)) ? '_' : (char)std::toupper((unsigned char)c);
        (nDot != std::string::npos && i > nDot ? sExt : sBase) += c;
    }
    std::string s = sBase.substr(0, 6) + "~" + std::to_string(nTail);
    return sExt.empty() ? s : s + "." + sExt.substr(0, 3);
}

// Whether the first names of parts are those of prefix, without regard to
// case.
static bool StartsWith(const std::vector<std::string> &parts, const std::vector<std::string> &prefix)
{
    if (parts.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (!SameText(parts[i], prefix[i]))
            return false;
    return true;
}

// The world's files, each split into its names: made once for a whole
// look-up, which asks for the children of each folder on a path.
typedef std::vector<std::vector<std::string>> SplitFiles;

static SplitFiles SplitAll()
{
    SplitFiles files;
    files.reserve(W().files.size());
    for (const auto &f : W().files)
        files.push_back(SplitPath(f));
    return files;
}

// A name directly inside a folder, with what its short name depends on.
struct Child {
    std::string sLower;     // the name in lower case: the folder's order
    std::string sLong;      // as it was first added
    bool bShort;            // already of the 8.3 form
    std::string sMangled;   // MangledName(sLong, 1), unless bShort
};

// Names directly inside the folder whose long names are parent (drive
// first), in order of their lower-case spelling; each as it was first
// added.
static std::vector<Child> Children(const SplitFiles &files, const std::vector<std::string> &parent)
{
    // By their lower-case spelling, the first added of each kept (as a map
    // would, without a node per name).
    std::vector<std::pair<std::string, const std::string *>> names;
    names.reserve(files.size());
    for (const auto &parts : files)
        if (parts.size() > parent.size() && StartsWith(parts, parent))
            names.emplace_back(Lower(parts[parent.size()]), &parts[parent.size()]);
    std::stable_sort(names.begin(), names.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const auto &a, const auto &b) { return a.first == b.first; }),
                names.end());
    std::vector<Child> children;
    children.reserve(names.size());
    for (auto &n : names) {
        bool bShort = IsShortName(*n.second);
        children.push_back(Child{n.first, *n.second, bShort, bShort ? std::string() : MangledName(*n.second, 1)});
    }
    return children;
}

// The short name of sLong among the names of its folder.
static std::string ShortName(const std::vector<Child> &children, const std::string &sLong)
{
    if (IsShortName(sLong))
        return sLong;
    const std::string sLower = Lower(sLong);
    const std::string sMangled = MangledName(sLong, 1);
    int nTail = 1;
    for (const auto &c : children)
        if (c.sLower < sLower && !c.bShort && c.sMangled == sMangled)
            nTail++;
    return MangledName(sLong, nTail);
}

static const std::vector<Child> &FolderChildren(const SplitFiles &files, const std::vector<std::string> &parent);

// Resolve, worked out from the world's files.
static bool ResolveNow(const SplitFiles &files, const std::string &sPath, std::vector<std::string> *pLong,
                       bool *pbFile, std::string *pShort, bool bShortNames)
{
    std::vector<std::string> parts = SplitPath(sPath);
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();   // a folder given with its trailing backslash
    pLong->clear();
    pLong->reserve(parts.size());
    if (files.empty())
        return false;
    for (const auto &fileParts : files) {
        if (SameText(fileParts[0], parts[0])) {
            pLong->push_back(fileParts[0]);
            break;
        }
    }
    if (pLong->empty())
        return false;
    if (pShort)
        *pShort = parts[0];
    for (size_t i = 1; i < parts.size(); i++) {
        const std::vector<Child> &children = FolderChildren(files, *pLong);
        const Child *pFound = nullptr;
        // A short name that is not the long one is a mangled one, with its
        // '~': a name without one is looked for by the long names alone.
        const bool bMangled = parts[i].find('~') != std::string::npos;
        for (const auto &c : children)
            if (SameText(c.sLong, parts[i]) || (bMangled && SameText(ShortName(children, c.sLong), parts[i])))
                pFound = &c;
        if (!pFound || pFound->sLong.empty())
            return false;
        if (pShort)
            *pShort += "\\" + (bShortNames ? ShortName(children, pFound->sLong) : pFound->sLong);
        pLong->push_back(pFound->sLong);
    }
    *pbFile = false;
    for (const auto &fileParts : files) {
        if (fileParts.size() == pLong->size() && StartsWith(fileParts, *pLong))
            *pbFile = true;
    }
    return true;
}

// What Resolve found for a path, kept while the world's files stay the
// same: the watch asks about the same few paths at every tick. Reset
// drops it with the world.
struct Resolution {
    bool bFound;
    std::vector<std::string> longParts;
    bool bFile;
    std::string sShort;
};

// Counts the changes of the world's files (AddFile, RemoveFile): what is
// kept below holds while it and their number stay the same. (Comparing
// the files themselves at every look-up cost more than the look-ups.)
static unsigned long g_nFileChanges = 0;

static struct {
    unsigned long nFileChanges = 0;
    size_t nFiles = 0;
    bool bValid = false;
    SplitFiles split;              // the world's files, each split into its names
    std::unordered_map<std::string, Resolution> results;
    // The names in each folder, by the folder's long names joined in lower
    // case: every path on a drive asks for its root's.
    std::unordered_map<std::string, std::vector<Child>> children;
} g_resolved;

static void ForgetResolved()
{
    g_resolved.bValid = false;
    g_resolved.split = SplitFiles();
    g_resolved.results = std::unordered_map<std::string, Resolution>();
    g_resolved.children = std::unordered_map<std::string, std::vector<Child>>();
}

static const std::vector<Child> &FolderChildren(const SplitFiles &files, const std::vector<std::string> &parent)
{
    static std::string sKey;   // kept: its room is reused by the next look-up
    sKey.clear();
    for (const auto &p : parent) {
        for (char c : p)
            sKey += (char)FoldAscii(c);
        sKey += '\\';
    }
    auto it = g_resolved.children.find(sKey);
    if (it == g_resolved.children.end())
        it = g_resolved.children.emplace(sKey, Children(files, parent)).first;
    return it->second;
}

// The long names of what sPath names, drive first; false when nothing
// exists there. *pbFile tells a file from a folder. pShort, when given,
// gets the path's short form: the drive as given, every other name by its
// short name (or its long one where bShortNames is false).
static const Resolution &Resolved(const std::string &sPath, bool bWantShort, bool bShortNames)
{
    if (!g_resolved.bValid || g_resolved.nFileChanges != g_nFileChanges || g_resolved.nFiles != W().files.size()) {
        g_resolved.results.clear();
        g_resolved.children.clear();
        g_resolved.split = SplitAll();
        g_resolved.nFileChanges = g_nFileChanges;
        g_resolved.nFiles = W().files.size();
        g_resolved.bValid = true;
    }
    static std::string sKey;   // kept: its room is reused by the next look-up
    sKey.assign(sPath);
    sKey += '\0';
    sKey += bWantShort ? (bShortNames ? 's' : 'l') : '-';
    auto it = g_resolved.results.find(sKey);
    if (it == g_resolved.results.end()) {
        Resolution r{false, {}, false, {}};
        r.bFound = ResolveNow(g_resolved.split, sPath, &r.longParts, &r.bFile, bWantShort ? &r.sShort : nullptr, bShortNames);
        it = g_resolved.results.emplace(sKey, std::move(r)).first;
    }
    return it->second;
}

static bool FileExists(const std::string &sPath)
{
    const Resolution &r = Resolved(sPath, false, true);
    return r.bFound && r.bFile;
}

// A path resolved once, to be compared with several (SamePath).
// Paths compared as the platform would: the same file by long or short
// names, without regard to case. b is resolved once for several a.
static bool SamePath(const std::string &a, const std::string &b, const Resolution &rb)
{
    if (rb.bFound) {
        const Resolution &ra = Resolved(a, false, true);
        if (ra.bFound)
            return ra.longParts.size() == rb.longParts.size() && StartsWith(ra.longParts, rb.longParts);
    }
    return SameText(a, b);
}

void AddFile(const std::string &sPath)
{
    W().files.insert(sPath);
    g_nFileChanges++;
}

void RemoveFile(const std::string &sPath)
{
    for (auto it = W().files.begin(); it != W().files.end();) {
        if (SameText(*it, sPath))
            it = W().files.erase(it);
        else
            ++it;
    }
    g_nFileChanges++;
}

void SetIni(const std::string &sPath, const std::string &sText)
{
    W().iniFiles[sPath] = sText;
    AddFile(sPath);
}

std::string AppPathKey(const std::string &sEntry)
{
    return "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + sEntry;
}

void SetAppPath(const std::string &sEntry, const std::string &sValue)
{
    RegValue v;
    v.dwType = REG_SZ;
    v.data.assign(sValue.begin(), sValue.end());
    v.data.push_back(0);
    W().regKeys[AppPathKey(sEntry)] = v;
}

static uintptr_t g_nNextHandle = 0x1000;

static HWND NewHwnd() { g_nNextHandle += 0x10; return (HWND)g_nNextHandle; }

HWND AddForeignWindow(const std::string &sClass, const std::string &sTitle)
{
    Window w{};
    w.hWnd = NewHwnd();
    w.sClass = sClass;
    w.sTitle = sTitle;
    w.bAlive = true;
    W().windows.push_back(w);
    return w.hWnd;
}

void CloseForeignWindow(HWND hWnd)
{
    for (auto &w : W().windows)
        if (w.hWnd == hWnd)
            w.bAlive = false;
}

static Window *FindWindowRecord(HWND hWnd)
{
    for (auto &w : W().windows)
        if (w.hWnd == hWnd && w.bAlive)
            return &w;
    return nullptr;
}

const Window *FindOwnWindow()
{
    for (auto &w : W().windows)
        if (w.pfnProc)
            return &w;
    return nullptr;
}

HINSTANCE TestInstance() { return (HINSTANCE)(uintptr_t)0x400000; }

}  // namespace fake

using namespace fake;

// ---------------------------------------------------------------- strings

LPSTR WINAPI lstrcpyA(LPSTR a, LPCSTR b) { return strcpy(a, b); }
LPSTR WINAPI lstrcatA(LPSTR a, LPCSTR b) { return strcat(a, b); }
int WINAPI lstrlenA(LPCSTR s) { return s ? (int)strlen(s) : 0; }

// Without regard to case, as the real call compares letters of ASCII.
int WINAPI lstrcmpiA(LPCSTR a, LPCSTR b)
{
    EXPECT_TRUE(a && b) << "lstrcmpiA of a null string";
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    return strcasecmp(a, b);
}

// The text being formatted: at most 1,023 characters are kept, the rest
// counted off (a fixed buffer: traces are formatted at every tick).
struct FormatOut {
    char sz[1024];
    size_t n = 0;
    void Add(char c)
    {
        if (n < sizeof sz - 1)
            sz[n++] = c;
    }
    void Add(const char *p, size_t cb)
    {
        for (size_t i = 0; i < cb && n < sizeof sz - 1; i++)
            sz[n++] = p[i];
    }
    void Pad(size_t cb, char c)
    {
        for (size_t i = 0; i < cb && n < sizeof sz - 1; i++)
            sz[n++] = c;
    }
};

static void PutText(FormatOut &out, const char *p, size_t cb, int nWidth, bool bLeft, char cPad)
{
    if (!bLeft && (int)cb < nWidth)
        out.Pad(nWidth - cb, cPad);
    out.Add(p, cb);
    if (bLeft && (int)cb < nWidth)
        out.Pad(nWidth - cb, ' ');
}

// The platform's wsprintf: %s, %c, %d, %i, %u, %x, %X with the l and h
// sizes, flags '-' and '0', a width; numbers are 32 bits; at most 1,024
// characters with the NUL.
int StandinVsprintf(char *pOut, const char *pFmt, va_list ap)
{
    FormatOut out;
    for (const char *p = pFmt; *p; p++) {
        if (*p != '%') {
            out.Add(*p);
            continue;
        }
        p++;
        if (*p == '%') {
            out.Add('%');
            continue;
        }
        bool bLeft = false;
        char cPad = ' ';
        while (*p == '-' || *p == '0') {
            if (*p == '-')
                bLeft = true;
            else
                cPad = '0';
            p++;
        }
        int nWidth = 0;
        while (*p >= '0' && *p <= '9')
            nWidth = nWidth * 10 + (*p++ - '0');
        int nPrec = -1;
        if (*p == '.') {
            p++;
            nPrec = 0;
            while (*p >= '0' && *p <= '9')
                nPrec = nPrec * 10 + (*p++ - '0');
        }
        if (*p == 'l' || *p == 'h')
            p++;
        char buf[32];
        switch (*p) {
        case 's': {
            const char *s = va_arg(ap, const char *);
            if (!s)
                s = "(null)";
            size_t cb = strlen(s);
            if (nPrec >= 0 && (int)cb > nPrec)
                cb = (size_t)nPrec;
            PutText(out, s, cb, nWidth, bLeft, ' ');
            break;
        }
        case 'c': {
            char c = (char)va_arg(ap, int);
            PutText(out, &c, 1, nWidth, bLeft, ' ');
            break;
        }
        case 'd':
        case 'i':
            snprintf(buf, sizeof buf, "%d", (int32_t)va_arg(ap, int));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'u':
            snprintf(buf, sizeof buf, "%u", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'x':
            snprintf(buf, sizeof buf, "%x", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case 'X':
            snprintf(buf, sizeof buf, "%X", (uint32_t)va_arg(ap, unsigned));
            PutText(out, buf, strlen(buf), nWidth, bLeft, cPad);
            break;
        case '\0':
            p--;
            break;
        default:
            out.Add(*p);
            break;
        }
    }
    memcpy(pOut, out.sz, out.n);
    pOut[out.n] = '\0';
    return (int)out.n;
}

int wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    va_list ap;
    va_start(ap, lpFmt);
    int n = StandinVsprintf(lpOut, lpFmt, ap);
    va_end(ap);
    return n;
}

// ---------------------------------------------------------------- module, profile

static std::u16string BytesToWide(const char *pszCodePage, const std::string &s, UINT uCodePage);
static std::string WideToBytes(const char *pszCodePage, const std::u16string &s);
static const char *IconvCodePage(UINT uCodePage);
static bool AsciiAsIs(const char *pszCodePage);
static bool AllAscii(const std::string &s);

namespace fake {
std::string ToAnsi(const std::string &sUtf8)
{
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (AllAscii(sUtf8) && AsciiAsIs(pszCodePage))
        return sUtf8;
    return WideToBytes(pszCodePage, Utf8ToUtf16(sUtf8));
}

std::string FromAnsi(const std::string &sAnsi)
{
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (AllAscii(sAnsi) && AsciiAsIs(pszCodePage))
        return sAnsi;
    return Utf16ToUtf8(BytesToWide(pszCodePage, sAnsi, W().uAnsiCodePage));
}
}  // namespace fake

// A path of the ANSI calls as a path of the world: converted from the code
// page, and below the current folder when it starts with ".\" or is ".".
// (Into s, whose room the caller keeps: the watch asks for a few paths at
// every tick.)
static const std::string &WorldPathIn(LPCSTR lpPath, std::string &s)
{
    s.assign(lpPath);
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (!AllAscii(s) || !AsciiAsIs(pszCodePage))
        s = Utf16ToUtf8(BytesToWide(pszCodePage, s, W().uAnsiCodePage));
    if (s == "." || s.rfind(".\\", 0) == 0)
        s = W().sCurrentDir + s.substr(1);
    return s;
}

static std::string WorldPath(LPCSTR lpPath)
{
    std::string s;
    return WorldPathIn(lpPath, s);
}

DWORD WINAPI GetModuleFileNameA(HMODULE, LPSTR lpFilename, DWORD nSize)
{
    const std::string s = ToAnsi(W().sModulePath);
    W().nModuleNameCallsA++;
    if (nSize == 0)
        return 0;
    if (s.size() >= nSize) {
        // Cut to the buffer, as the platform does, without a NUL.
        memcpy(lpFilename, s.data(), nSize);
        return nSize;
    }
    memcpy(lpFilename, s.c_str(), s.size() + 1);
    return (DWORD)s.size();
}

// Trim on the range [*pB, *pE) of p: moves its ends past blanks, tabs and
// CRs.
static void TrimRange(const char *p, size_t *pB, size_t *pE)
{
    while (*pB < *pE && strchr(" \t\r", p[*pB]) && p[*pB])
        ++*pB;
    while (*pE > *pB && strchr(" \t\r", p[*pE - 1]) && p[*pE - 1])
        --*pE;
}

// Finds key in section of the settings file; false when the file, the
// section or the key is missing.
static bool FindProfileValue(LPCSTR lpFileName, LPCSTR lpApp, LPCSTR lpKey, std::string *pValue)
{
    W().iniReads.push_back(lpFileName ? lpFileName : "");
    if (!lpFileName)
        return false;
    if (W().iniFiles.empty())
        return false;
    const std::string *pText = nullptr;
    static std::string sFileRoom;
    const std::string &sFile = WorldPathIn(lpFileName, sFileRoom);
    const Resolution &file = Resolved(sFile, false, true);   // stays: the files do not change here
    for (const auto &f : W().iniFiles)
        if (SamePath(f.first, sFile, file))
            pText = &f.second;
    if (!pText)
        return false;
    // Lines and names are read in place, as ranges of the text: the watch
    // reads the settings at every tick.
    const char *pAll = pText->data();
    const size_t cbAll = pText->size();
    const char *pSection = pAll;
    size_t cbSection = 0;
    const size_t cbApp = lpApp ? strlen(lpApp) : 0, cbKey = lpKey ? strlen(lpKey) : 0;
    size_t pos = 0;
    while (pos <= cbAll) {
        size_t nl = pText->find('\n', pos);
        size_t b = pos, e = nl == std::string::npos ? cbAll : nl;
        pos = nl == std::string::npos ? cbAll + 1 : nl + 1;
        TrimRange(pAll, &b, &e);
        if (b == e || pAll[b] == ';')
            continue;
        if (pAll[b] == '[') {
            const char *pClose = (const char *)memchr(pAll + b, ']', e - b);
            size_t sb = b + 1, se = pClose ? (size_t)(pClose - pAll) : e;
            TrimRange(pAll, &sb, &se);
            pSection = pAll + sb;
            cbSection = se - sb;
            continue;
        }
        const char *pEq = (const char *)memchr(pAll + b, '=', e - b);
        if (!pEq || !SameText(pSection, cbSection, lpApp, cbApp))
            continue;
        size_t kb = b, ke = (size_t)(pEq - pAll);
        TrimRange(pAll, &kb, &ke);
        if (SameText(pAll + kb, ke - kb, lpKey, cbKey)) {
            size_t vb = (size_t)(pEq - pAll) + 1, ve = e;
            TrimRange(pAll, &vb, &ve);
            std::string v(pAll + vb, ve - vb);
            if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0])
                v = v.substr(1, v.size() - 2);
            *pValue = v;
            return true;
        }
    }
    return false;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                      LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    std::string v;
    if (!FindProfileValue(lpFileName, lpAppName, lpKeyName, &v))
        v = lpDefault ? lpDefault : "";
    if (nSize == 0)
        return 0;
    if (v.size() > nSize - 1)
        v.resize(nSize - 1);
    memcpy(lpReturnedString, v.c_str(), v.size() + 1);
    return (DWORD)v.size();
}

// As Wine: the value is read as text into 30 characters, so only its first
// 29 count, and an empty value gives the default like a missing key. The
// text then converts like RtlUnicodeStringToInteger with base 0: characters
// up to ' ' are skipped, one sign, a base prefix 0x, 0o or 0b, then digits
// while they belong to the base, summed modulo 2^32.
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    char szValue[30];
    if (GetPrivateProfileStringA(lpAppName, lpKeyName, "", szValue, sizeof szValue, lpFileName) == 0)
        return (UINT)nDefault;
    const unsigned char *p = (const unsigned char *)szValue;
    while (*p && *p <= ' ')
        p++;
    bool bNeg = false;
    if (*p == '-' || *p == '+')
        bNeg = (*p++ == '-');
    uint32_t uBase = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'o' || p[1] == 'b')) {
        uBase = p[1] == 'x' ? 16 : p[1] == 'o' ? 8 : 2;
        p += 2;
    }
    uint32_t n = 0;
    for (;; p++) {
        uint32_t d = std::isdigit(*p) ? *p - '0' : std::isalpha(*p) ? std::tolower(*p) - 'a' + 10 : 99;
        if (d >= uBase)
            break;
        n = n * uBase + d;
    }
    return bNeg ? 0u - n : n;
}

// ---------------------------------------------------------------- wide paths

static bool ShortPath(const std::string &sLong, std::string *pShort);

// Reached only through GetProcAddress on the kernel library, as Windows 95,
// 98 and Me lack them. A module path longer than the buffer is cut to it
// and ends with a NUL, as Windows Vista and later do.
static DWORD WINAPI StandinGetModuleFileNameW(HMODULE, LPWSTR lpFilename, DWORD nSize)
{
    std::u16string s = Utf8ToUtf16(W().sModulePath);
    if (nSize == 0)
        return 0;
    if (s.size() >= nSize) {
        memcpy(lpFilename, s.data(), (nSize - 1) * sizeof(WCHAR));
        lpFilename[nSize - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return (DWORD)s.size();
}

// What the path calls hand back: the path (UTF-8 of the world) in wide
// characters, or, when the buffer is too small, nothing written and the
// size needed with the NUL; 0 and ERROR_FILE_NOT_FOUND when bFound is false.
static DWORD PathOutW(bool bFound, const std::string &sPath, LPWSTR pOut, DWORD cchOut)
{
    if (!bFound) {
        SetLastError(2);   // ERROR_FILE_NOT_FOUND
        return 0;
    }
    std::u16string w = Utf8ToUtf16(sPath);
    if (w.size() + 1 > cchOut)
        return (DWORD)w.size() + 1;
    memcpy(pOut, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
    return (DWORD)w.size();
}

static DWORD WINAPI StandinGetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    std::string s;
    bool bFound = ShortPath(Utf16ToUtf8(lpszLongPath), &s);
    return PathOutW(bFound, s, lpszShortPath, cchBuffer);
}

// Only a folder that exists becomes the current one.
static BOOL WINAPI StandinSetCurrentDirectoryW(LPCWSTR lpPathName)
{
    std::string s = Utf16ToUtf8(lpPathName);
    const Resolution &r = Resolved(s, false, true);
    bool bFile = r.bFound && r.bFile;
    if (!r.bFound || bFile) {
        SetLastError(bFile ? 267 : 3);   // ERROR_DIRECTORY, ERROR_PATH_NOT_FOUND
        return FALSE;
    }
    W().sCurrentDir = s;
    return TRUE;
}

// The long form of a path of the world: the drive as given, every other
// name by its long name; false when it names nothing.
static bool LongPath(const std::string &sPath, std::string *pLong)
{
    const Resolution &r = Resolved(sPath, false, true);   // (its names read in place)
    if (!r.bFound)
        return false;
    std::string s = sPath.substr(0, sPath.find('\\'));
    for (size_t i = 1; i < r.longParts.size(); i++)
        s += "\\" + r.longParts[i];
    *pLong = s;
    return true;
}

// Reached only through GetProcAddress on the kernel library. Source and
// destination may be the same buffer; one too small is left untouched and
// the size needed, NUL included, comes back.
static DWORD WINAPI StandinGetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
{
    std::string s;
    bool bFound = lpszShortPath && LongPath(Utf16ToUtf8(lpszShortPath), &s);
    return PathOutW(bFound, s, lpszLongPath, cchBuffer);
}

// The same for the ANSI calls: the path in the ANSI code page.
static DWORD PathOutA(bool bFound, const std::string &sPath, LPSTR pOut, DWORD cchOut)
{
    if (!bFound) {
        SetLastError(2);   // ERROR_FILE_NOT_FOUND
        return 0;
    }
    // (A path the code page spells as it is needs no copy.)
    const bool bAsIs = AllAscii(sPath) && AsciiAsIs(IconvCodePage(CP_ACP));
    std::string sConverted;
    if (!bAsIs)
        sConverted = ToAnsi(sPath);
    const std::string &a = bAsIs ? sPath : sConverted;
    if (a.size() + 1 > cchOut)
        return (DWORD)a.size() + 1;
    memcpy(pOut, a.c_str(), a.size() + 1);
    return (DWORD)a.size();
}

static DWORD WINAPI StandinGetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer)
{
    std::string s;
    bool bFound = lpszShortPath && LongPath(WorldPath(lpszShortPath), &s);
    return PathOutA(bFound, s, lpszLongPath, cchBuffer);
}

// Only the search flags the platform knows, and at least one of them.
static BOOL WINAPI StandinSetDefaultDllDirectories(DWORD dwFlags)
{
    const DWORD dwKnown = 0x200 | 0x400 | 0x800 | 0x1000;   // application dir, user dirs, system32, default dirs
    if (!dwFlags || (dwFlags & ~dwKnown)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    W().dwDefaultDllDirs = dwFlags;
    W().nLibrariesAtDllSearch = W().librariesLoaded.size();
    return TRUE;
}

static BOOL WINAPI StandinSetDllDirectoryA(LPCSTR lpPathName)
{
    if (lpPathName)
        W().sDllDirectory = std::string(lpPathName);
    else
        W().sDllDirectory.reset();
    if (!W().nLibrariesAtDllSearch)
        W().nLibrariesAtDllSearch = W().librariesLoaded.size();
    return TRUE;
}

// ---------------------------------------------------------------- libraries

static const uintptr_t KERNEL_HANDLE = 0x7000;
static const uintptr_t VERSION_HANDLE = 0x7100;
static const uintptr_t SHELL32_HANDLE = 0x7200;
static const uintptr_t USER32_HANDLE = 0x7300;
static const uintptr_t COMCTL32_HANDLE = 0x7400;

DWORD WINAPI StandinGetFileVersionInfoSizeA(LPCSTR, LPDWORD);
BOOL WINAPI StandinGetFileVersionInfoA(LPCSTR, DWORD, DWORD, LPVOID);
BOOL WINAPI StandinVerQueryValueA(LPCVOID, LPCSTR, LPVOID *, PUINT);
HINSTANCE WINAPI StandinShellExecuteA(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
BOOL WINAPI StandinShellExecuteExA(SHELLEXECUTEINFOA *);
HINSTANCE WINAPI StandinFindExecutableA(LPCSTR, LPCSTR, LPSTR);
LANGID WINAPI StandinGetUserDefaultUILanguage(void);

static const uintptr_t SYSTEM_LIBRARY_HANDLE = 0x7800;

// Where the system's own code finds a library it loads by its bare name.
static void LoadByBareName(const std::string &sName)
{
    std::string sKey = Lower(sName);
    auto it = W().modules.find(sKey);
    std::string sPath;
    if (it != W().modules.end()) {
        sPath = it->second;
    } else {
        std::string sModule = W().sModulePath;
        std::string sBeside = sModule.substr(0, sModule.rfind('\\') + 1) + sName;
        bool bSystemOnly = (W().dwDefaultDllDirs & 0x800) && !(W().dwDefaultDllDirs & 0x1200);
        sPath = !bSystemOnly && FileExists(sBeside) ? sBeside : W().sSystemDir + "\\" + sName;
        W().modules[sKey] = sPath;
    }
    W().bareNameLoads.push_back(sPath);
}

// Whether the path p (cb bytes) is sDir, a backslash and sName, without
// regard to case.
static bool IsInFolder(const char *p, size_t cb, const std::string &sDir, const char *pszName)
{
    size_t cbName = strlen(pszName);
    return cb == sDir.size() + 1 + cbName && p[sDir.size()] == '\\'
        && SameText(p, sDir.size(), sDir.data(), sDir.size())
        && SameText(p + sDir.size() + 1, cbName, pszName, cbName);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE, DWORD)
{
    const char *s = lpLibFileName;
    const size_t cb = strlen(s);
    if (W().bRecordOpens)
        W().librariesLoaded.push_back(s);
    for (const auto &sLib : W().systemLibraries) {
        if (IsInFolder(s, cb, W().sSystemDir, sLib.c_str())) {
            W().modules.emplace(Lower(sLib), std::string(s, cb));
            W().nLibrariesHeld++;
            return (HMODULE)SYSTEM_LIBRARY_HANDLE;
        }
    }
    if (SameText(s, cb, "KERNEL32.DLL", 12) && W().bKernelLoads) {
        W().nLibrariesHeld++;
        return (HMODULE)KERNEL_HANDLE;
    }
    if (IsInFolder(s, cb, W().sSystemDir, "VERSION.DLL") && W().bVersionDllLoads) {
        W().nLibrariesHeld++;
        return (HMODULE)VERSION_HANDLE;
    }
    if (IsInFolder(s, cb, W().sSystemDir, "SHELL32.DLL") && W().bShell32Loads) {
        W().nLibrariesHeld++;
        return (HMODULE)SHELL32_HANDLE;
    }
    if (SameText(s, cb, "COMCTL32.DLL", 12) && W().bKernelHasActCtx) {
        W().nLibrariesHeld++;
        LoadByBareName("UXTHEME.DLL");
        return (HMODULE)COMCTL32_HANDLE;
    }
    return NULL;
}

// A module already in the process, without taking a reference: the
// program itself for NULL; the kernel library (where a test lets it load)
// and USER32, which the launcher imports and so is always there; any other
// library is not loaded.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return (HMODULE)fake::TestInstance();
    std::string s = Lower(lpModuleName);
    if ((s == "kernel32.dll" || s == "kernel32") && W().bKernelLoads)
        return (HMODULE)KERNEL_HANDLE;
    if (s == "user32.dll" || s == "user32")
        return (HMODULE)USER32_HANDLE;
    SetLastError(126);   // ERROR_MOD_NOT_FOUND
    return NULL;
}

static LONG_PTR WINAPI DummyExport(void) { return 0; }

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName)
{
    // Compared in place: a name past 15 characters would make a string
    // of the heap at every look-up; and by hand, not through strcmp, which
    // the sanitizers check and the fuzzer records at every call, some ten
    // for each name asked for (each byte read is still checked, as strcmp's
    // would be).
    auto Is = [lpProcName](const char *pszName) {
        const char *p = lpProcName;
        while (*p && *p == *pszName)
            p++, pszName++;
        return *p == *pszName;
    };
    if ((uintptr_t)hModule == KERNEL_HANDLE) {
        if (Is("GetUserDefaultUILanguage") && W().bKernelHasUILanguage)
            return (FARPROC)(void (*)(void))StandinGetUserDefaultUILanguage;
        if (W().bKernelHasWidePaths) {
            if (Is("GetModuleFileNameW"))
                return (FARPROC)(void (*)(void))StandinGetModuleFileNameW;
            if (Is("GetShortPathNameW"))
                return (FARPROC)(void (*)(void))StandinGetShortPathNameW;
            if (Is("SetCurrentDirectoryW"))
                return (FARPROC)(void (*)(void))StandinSetCurrentDirectoryW;
        }
        if (Is("ActivateActCtx"))
            return W().bKernelHasActCtx ? DummyExport : nullptr;
        if (Is("GetLongPathNameW") && W().bKernelHasLongPaths)
            return (FARPROC)(void (*)(void))StandinGetLongPathNameW;
        if (Is("GetLongPathNameA") && W().bKernelHasLongPaths)
            return (FARPROC)(void (*)(void))StandinGetLongPathNameA;
        if (Is("SetDefaultDllDirectories") && W().bKernelHasDefaultDllDirs)
            return (FARPROC)(void (*)(void))StandinSetDefaultDllDirectories;
        if (Is("SetDllDirectoryA") && W().bKernelHasSetDllDirectory)
            return (FARPROC)(void (*)(void))StandinSetDllDirectoryA;
        return (Is("GetDiskFreeSpaceExA") && W().bKernelHasDiskFreeEx) ? DummyExport : nullptr;
    }
    if ((uintptr_t)hModule == VERSION_HANDLE) {
        if (Is("GetFileVersionInfoSizeA"))
            return (FARPROC)(void (*)(void))StandinGetFileVersionInfoSizeA;
        if (Is("GetFileVersionInfoA"))
            return (FARPROC)(void (*)(void))StandinGetFileVersionInfoA;
        if (Is("VerQueryValueA"))
            return (FARPROC)(void (*)(void))StandinVerQueryValueA;
    }
    if ((uintptr_t)hModule == SHELL32_HANDLE) {
        if (Is("ShellExecuteA") && W().bShell32HasShellExecute)
            return (FARPROC)(void (*)(void))StandinShellExecuteA;
        if (Is("ShellExecuteExA") && W().bShell32HasShellExecute)
            return (FARPROC)(void (*)(void))StandinShellExecuteExA;
        if (Is("FindExecutableA") && W().bShell32HasFindExecutable)
            return (FARPROC)(void (*)(void))StandinFindExecutableA;
    }
    if ((uintptr_t)hModule == USER32_HANDLE && W().bUser32HasWide) {
        if (Is("LoadStringW"))
            return (FARPROC)(void (*)(void))LoadStringW;
        if (Is("MessageBoxW"))
            return (FARPROC)(void (*)(void))MessageBoxW;
        if (Is("wsprintfW"))
            return (FARPROC)(void (*)(void))wsprintfW;
    }
    return nullptr;
}


BOOL WINAPI FreeLibrary(HMODULE hLibModule)
{
    if (!hLibModule)
        return FALSE;
    W().nLibrariesHeld--;
    return TRUE;
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    const std::string &s = W().sSystemDir;
    if (s.size() + 1 > uSize)
        return (UINT)s.size() + 1;
    memcpy(lpBuffer, s.c_str(), s.size() + 1);
    return (UINT)s.size();
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation)
{
    if (W().bVersionExFails || lpVersionInformation->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA))
        return FALSE;
    lpVersionInformation->dwMajorVersion = 4;
    lpVersionInformation->dwMinorVersion = 0;
    lpVersionInformation->dwBuildNumber = 950;
    lpVersionInformation->dwPlatformId = W().dwPlatformId;
    lpVersionInformation->szCSDVersion[0] = '\0';
    return TRUE;
}

// ---------------------------------------------------------------- files, versions

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
    memset(lpReOpenBuff, 0, sizeof(*lpReOpenBuff));
    lpReOpenBuff->cBytes = sizeof(*lpReOpenBuff);
    // The path must fit the structure's 128 characters with its NUL.
    if (strlen(lpFileName) >= OFS_MAXPATHNAME) {
        lpReOpenBuff->nErrCode = 13;   // ERROR_INVALID_DATA
        return HFILE_ERROR;
    }
    static std::string sRoom;
    if (uStyle != OF_EXIST || !FileExists(WorldPathIn(lpFileName, sRoom))) {
        lpReOpenBuff->nErrCode = 2;    // ERROR_FILE_NOT_FOUND
        return HFILE_ERROR;
    }
    strcpy(lpReOpenBuff->szPathName, lpFileName);
    return 3;
}

// The short form of a path of the world; false when it names nothing or
// its folder cannot be read. A drive whose volume keeps no short names
// gives the long path back.
static bool ShortPath(const std::string &sLong, std::string *pShort)
{
    if (sLong.empty())
        return false;   // an empty path names nothing
    for (const auto &f : W().shortNameFails)
        if (SameText(f, sLong))
            return false;
    // The drive as given, every other name by its short name.
    // (Looked up in place: the watch asks for a few paths at every tick.)
    bool bShortNames = !W().noShortNameDrives.count(sLong.substr(0, sLong.find('\\')));
    const Resolution &r = Resolved(sLong, true, bShortNames);
    if (!r.bFound)
        return false;   // nothing there: ERROR_FILE_NOT_FOUND
    *pShort = r.sShort;
    if (sLong.back() == '\\' && (pShort->empty() || pShort->back() != '\\'))
        *pShort += '\\';
    return true;
}

DWORD WINAPI GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer)
{
    static std::string sRoom, s;
    bool bFound = ShortPath(WorldPathIn(lpszLongPath, sRoom), &s);
    return PathOutA(bFound, s, lpszShortPath, cchBuffer);
}

static const VersionResource *FindVersion(LPCSTR lpPath)
{
    if (W().versions.empty())
        return nullptr;
    static std::string sPath;   // (its room kept)
    sPath.assign(lpPath);
    const Resolution &path = Resolved(sPath, false, true);   // stays: the files do not change here
    for (const auto &v : W().versions)
        if (SamePath(v.first, sPath, path))
            return &v.second;
    return nullptr;
}

// A version block here: a tag, the record's length, then the record.
struct StandinVersionBlock {
    char szTag[8];
    UINT cbFixed;
    bool bQueryFails;
    VS_FIXEDFILEINFO fixed;
};

DWORD WINAPI StandinGetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle)
{
    *lpdwHandle = 0;
    return FindVersion(lptstrFilename) ? (DWORD)sizeof(StandinVersionBlock) : 0;
}

BOOL WINAPI StandinGetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    const VersionResource *p = FindVersion(lptstrFilename);
    if (!p || p->bInfoFails || dwLen < sizeof(StandinVersionBlock))
        return FALSE;
    StandinVersionBlock b{};
    memcpy(b.szTag, "VERSION", 8);
    b.cbFixed = p->cbFixed;
    b.bQueryFails = p->bQueryFails;
    b.fixed.dwSignature = 0xFEEF04BD;
    b.fixed.dwFileVersionMS = p->dwFileVersionMS;
    b.fixed.dwFileVersionLS = p->dwFileVersionLS;
    memcpy(lpData, &b, sizeof b);
    return TRUE;
}

BOOL WINAPI StandinVerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID *lplpBuffer, PUINT puLen)
{
    const StandinVersionBlock *b = (const StandinVersionBlock *)pBlock;
    if (memcmp(b->szTag, "VERSION", 8) != 0 || std::string(lpSubBlock) != "\\" || b->bQueryFails)
        return FALSE;
    *lplpBuffer = (LPVOID)&b->fixed;
    *puLen = b->cbFixed;
    return TRUE;
}

// A block of GMEM_FIXED is handed out as its address, one of GMEM_MOVEABLE
// as a handle that GlobalLock turns into the address. A handle the stand-in
// did not give, or gave and took back, is refused.
// The blocks handed out, each by its handle; a freed block's place is
// taken by the next (the watch reads a version record every few ticks).
struct StandinGlobal {
    HGLOBAL h;   // NULL: the place is free
    bool bFixed;
    int nLocks;
    void *p;
};
static std::vector<StandinGlobal> g_globals;

static StandinGlobal *FindGlobal(HGLOBAL hMem)
{
    for (auto &g : g_globals)
        if (g.h && g.h == hMem)
            return &g;
    return nullptr;
}

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, size_t dwBytes)
{
    if (W().bGlobalAllocFails || (uFlags & ~(UINT)(GMEM_MOVEABLE | GMEM_ZEROINIT)) != 0)
        return NULL;
    bool bFixed = !(uFlags & GMEM_MOVEABLE);
    void *p = calloc(1, dwBytes ? dwBytes : 1);
    HGLOBAL h = bFixed ? (HGLOBAL)p : (HGLOBAL)new char;
    StandinGlobal *pFree = nullptr;
    for (auto &g : g_globals)
        if (!g.h && !pFree)
            pFree = &g;
    if (!pFree) {
        g_globals.emplace_back();
        pFree = &g_globals.back();
    }
    *pFree = StandinGlobal{h, bFixed, 0, p};
    W().nGlobalBlocksHeld++;
    return h;
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem)
{
    StandinGlobal *pBlock = FindGlobal(hMem);
    if (!pBlock)
        return NULL;
    if (!pBlock->bFixed)
        pBlock->nLocks++;
    return pBlock->p;
}

BOOL WINAPI GlobalUnlock(HGLOBAL hMem)
{
    StandinGlobal *pBlock = FindGlobal(hMem);
    if (!pBlock || pBlock->bFixed || pBlock->nLocks == 0)
        return FALSE;
    pBlock->nLocks--;
    return pBlock->nLocks > 0;
}

// NULL when freed; the handle itself when it names no block.
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem)
{
    StandinGlobal *pBlock = FindGlobal(hMem);
    if (!pBlock) {
        ADD_FAILURE() << "GlobalFree of a handle that names no block";
        return hMem;
    }
    free(pBlock->p);
    if (!pBlock->bFixed)
        delete (char *)hMem;
    pBlock->h = NULL;
    W().nGlobalBlocksHeld--;
    return NULL;
}

// The program of a command line, as the platform splits it: what the
// quotes enclose, else up to the first blank; "" for an unclosed quote,
// which names nothing.
static std::string CommandProgram(const std::string &sCmd)
{
    if (!sCmd.empty() && sCmd[0] == '"') {
        size_t nEnd = sCmd.find('"', 1);
        return nEnd == std::string::npos ? "" : sCmd.substr(1, nEnd - 1);
    }
    return sCmd.substr(0, sCmd.find_first_of(" \t"));
}

// Records a start of lpCmdLine and gives its start code, as WinExec's.
static UINT RecordStart(LPCSTR lpCmdLine, UINT uCmdShow)
{
    W().execs.push_back(FromAnsi(lpCmdLine));
    W().execShows.push_back(uCmdShow);
    UINT uCode = 33;
    // A program that is not there does not start (ERROR_FILE_NOT_FOUND),
    // unless the test gives the code itself.
    if (!FileExists(WorldPath(CommandProgram(lpCmdLine).c_str())))
        uCode = ERROR_FILE_NOT_FOUND;
    if (!W().execCodes.empty()) {
        uCode = W().execCodes.front();
        W().execCodes.pop_front();
    }
    // A failed start leaves its reason as the thread's last error: the
    // start code itself, or one that no code below 32 can carry (such as
    // ERROR_ELEVATION_REQUIRED, which comes with code 11).
    if (uCode < 32) {
        W().dwLastError = uCode;
        if (!W().execErrors.empty()) {
            W().dwLastError = W().execErrors.front();
            W().execErrors.pop_front();
        }
    }
    W().execResults.push_back(uCode);
    return uCode;
}

UINT WINAPI WinExec(LPCSTR lpCmdLine, UINT uCmdShow)
{
    UINT uCode = RecordStart(lpCmdLine, uCmdShow);
    if (W().onExec)
        W().onExec(W().execs.back());
    return uCode;
}

// Process i's handles: the process's, and its first thread's.
static const uintptr_t PROCESS_HANDLE_BASE = 0x50000;

HANDLE fake::ProcessHandle(size_t nIndex) { return (HANDLE)(PROCESS_HANDLE_BASE + nIndex * 8); }

void fake::EndProcess(size_t nIndex) { W().processes.at(nIndex).bEnded = true; }

static Process *ProcessOf(HANDLE h, bool *pbThread)
{
    uintptr_t u = (uintptr_t)h;
    if (u < PROCESS_HANDLE_BASE || (u - PROCESS_HANDLE_BASE) % 4)
        return nullptr;
    size_t n = (u - PROCESS_HANDLE_BASE) / 8;
    *pbThread = (u - PROCESS_HANDLE_BASE) % 8 != 0;
    if (n >= W().processes.size())
        return nullptr;
    Process &p = W().processes[n];
    return (*pbThread ? p.bThreadOpen : p.bProcessOpen) ? &p : nullptr;
}

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL bInheritHandles, DWORD dwCreationFlags, LPVOID,
                           LPCSTR, LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    // The real call reads both structures whole, and needs a program.
    if (!lpStartupInfo || !lpProcessInformation || lpStartupInfo->cb != sizeof(STARTUPINFOA)
        || (!lpApplicationName && !lpCommandLine)) {
        ADD_FAILURE() << "CreateProcessA without its startup information, process information or program";
        W().dwLastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    if (lpApplicationName)
        ADD_FAILURE() << "the stand-in finds the program in the command line only";
    UINT uShow = (lpStartupInfo->dwFlags & STARTF_USESHOWWINDOW) ? lpStartupInfo->wShowWindow : SW_SHOWDEFAULT;
    W().processStarts.push_back(FromAnsi(lpCommandLine));
    UINT uCode = RecordStart(lpCommandLine, uShow);
    BOOL bStarted = uCode >= 32;
    if (bStarted) {
        Process p;
        p.sCmd = W().execs.back();
        p.bInheritHandles = bInheritHandles;
        p.dwCreationFlags = dwCreationFlags;
        W().processes.push_back(p);
        size_t n = W().processes.size() - 1;
        lpProcessInformation->hProcess = ProcessHandle(n);
        lpProcessInformation->hThread = (HANDLE)((uintptr_t)ProcessHandle(n) + 4);
        lpProcessInformation->dwProcessId = (DWORD)(0x100 + n * 4);
        lpProcessInformation->dwThreadId = (DWORD)(0x200 + n * 4);
    }
    if (W().onExec)
        W().onExec(W().execs.back());
    return bStarted;
}

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    bool bThread;
    Process *p = ProcessOf(hHandle, &bThread);
    if (!p) {
        ADD_FAILURE() << "WaitForSingleObject on a handle that is not open";
        W().dwLastError = ERROR_INVALID_HANDLE;
        return WAIT_FAILED;
    }
    if (p->bEnded)
        return WAIT_OBJECT_0;
    if (dwMilliseconds)
        ADD_FAILURE() << "WaitForSingleObject would wait " << dwMilliseconds << " ms for a running process";
    return WAIT_TIMEOUT;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    bool bThread;
    Process *p = ProcessOf(hObject, &bThread);
    if (!p) {
        ADD_FAILURE() << "CloseHandle on a handle that is not open";
        W().dwLastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    (bThread ? p->bThreadOpen : p->bProcessOpen) = false;
    return TRUE;
}

UINT WINAPI SetErrorMode(UINT uMode)
{
    W().errorModes.push_back(ErrorModeCall{uMode, W().librariesLoaded.size(), W().iniReads.size(),
                                           W().regOpened.size()});
    UINT uOld = W().uErrorMode;
    W().uErrorMode = uMode;
    return uOld;
}

DWORD WINAPI GetLastError(void) { return W().dwLastError; }

void WINAPI SetLastError(DWORD dwErrCode) { W().dwLastError = dwErrCode; }

// A file name's extension with its dot, or "" when it has none.
static std::string Extension(const std::string &sPath)
{
    size_t nDot = sPath.rfind('.');
    size_t nSlash = sPath.rfind('\\');
    if (nDot == std::string::npos || (nSlash != std::string::npos && nDot < nSlash))
        return "";
    return sPath.substr(nDot);
}

// Reached only through GetProcAddress on the loaded SHELL32. Results of 32
// and below are the shell's errors (SE_ERR_ACCESSDENIED, 5, when the user
// refuses consent; SE_ERR_DLLNOTFOUND is 32).
static UINT_PTR ShellStart(ShellExecuteCall c)
{
    UINT_PTR uResult = 42;
    std::string sExt = c.sFile ? Lower(Extension(*c.sFile)) : "";
    if (sExt != ".exe" && sExt != ".com" && sExt != ".bat" && !W().associations.count(sExt))
        uResult = SE_ERR_NOASSOC;
    if (!W().shellCodes.empty()) {
        uResult = W().shellCodes.front();
        W().shellCodes.pop_front();
    }
    c.uResult = uResult;
    W().shellExecs.push_back(c);
    if (W().onShellExecute)
        W().onShellExecute(c);
    return uResult;
}

static std::optional<std::string> OptText(LPCSTR p)
{
    return p ? std::optional<std::string>(p) : std::nullopt;
}

HINSTANCE WINAPI StandinShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                      LPCSTR lpDirectory, INT nShowCmd)
{
    return (HINSTANCE)ShellStart(ShellExecuteCall{hwnd, OptText(lpOperation), OptText(lpFile),
                                                  OptText(lpParameters), OptText(lpDirectory), nShowCmd});
}

// Reached only through GetProcAddress on the loaded SHELL32: the same
// start, its result in hInstApp, and the process handle where asked for.
BOOL WINAPI StandinShellExecuteExA(SHELLEXECUTEINFOA *pInfo)
{
    if (!pInfo || pInfo->cbSize != sizeof(SHELLEXECUTEINFOA)) {
        ADD_FAILURE() << "ShellExecuteExA without its structure, or with a wrong size";
        W().dwLastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    ShellExecuteCall c{pInfo->hwnd, OptText(pInfo->lpVerb), OptText(pInfo->lpFile),
                       OptText(pInfo->lpParameters), OptText(pInfo->lpDirectory), pInfo->nShow};
    c.bEx = true;
    c.fMask = pInfo->fMask;
    UINT_PTR uResult = ShellStart(c);
    pInfo->hInstApp = (HINSTANCE)uResult;
    pInfo->hProcess = NULL;
    if (uResult <= 32) {
        W().dwLastError = (DWORD)uResult;
        return FALSE;
    }
    if ((pInfo->fMask & SEE_MASK_NOCLOSEPROCESS) && !W().bShellGivesNoProcess) {
        Process p;
        p.sCmd = c.sFile.value_or("") + (c.sParameters ? " " + *c.sParameters : "");
        p.bThreadOpen = false;
        W().processes.push_back(p);
        pInfo->hProcess = ProcessHandle(W().processes.size() - 1);
    }
    return TRUE;
}

// Reached only through GetProcAddress on the loaded SHELL32. The platform
// writes the program into lpResult, which must hold MAX_PATH characters.
HINSTANCE WINAPI StandinFindExecutableA(LPCSTR lpFile, LPCSTR, LPSTR lpResult)
{
    EXPECT_NE(nullptr, lpFile);
    EXPECT_NE(nullptr, lpResult);
    if (!lpFile || !lpResult)
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    W().findExecutables.push_back(lpFile);
    lpResult[0] = '\0';
    if (!FileExists(WorldPath(lpFile)))
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    auto it = W().associations.find(Lower(Extension(lpFile)));
    if (it == W().associations.end())
        return (HINSTANCE)(UINT_PTR)SE_ERR_NOASSOC;
    if (it->second.size() >= MAX_PATH) {
        ADD_FAILURE() << "the stand-in's program path does not fit MAX_PATH";
        return (HINSTANCE)(UINT_PTR)SE_ERR_FNF;
    }
    memcpy(lpResult, it->second.c_str(), it->second.size() + 1);
    return (HINSTANCE)(UINT_PTR)42;
}

// ---------------------------------------------------------------- language

LANGID WINAPI GetUserDefaultLangID(void) { return W().wUserLangId; }

// Reached only through GetProcAddress on the kernel library.
LANGID WINAPI StandinGetUserDefaultUILanguage(void) { return W().wUserUILanguage; }

// ---------------------------------------------------------------- registry

static const uintptr_t FIRST_KEY_HANDLE = 0x9000;
// The open keys, each with the path it names; a closed key's place is
// taken by the next one opened, its text's room kept (the watch opens and
// closes the same keys every few ticks).
struct OpenKey {
    uintptr_t h;   // 0: the place is free
    std::string sPath;
};
static std::vector<OpenKey> g_openKeys;

static OpenKey *FindOpenKey(HKEY hKey)
{
    for (auto &k : g_openKeys)
        if (k.h && k.h == (uintptr_t)hKey)
            return &k;
    return nullptr;
}
static uintptr_t g_nNextKey = FIRST_KEY_HANDLE;

LONG WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult)
{
    if (hKey != HKEY_LOCAL_MACHINE)
        return ERROR_FILE_NOT_FOUND;
    if (W().bRecordOpens)
        W().regOpened.push_back(lpSubKey);
    for (const auto &k : W().regKeys) {
        if (SameText(k.first, lpSubKey)) {
            g_nNextKey += 4;
            OpenKey *pFree = nullptr;
            for (auto &o : g_openKeys)
                if (!o.h && !pFree)
                    pFree = &o;
            if (!pFree) {
                g_openKeys.emplace_back();
                pFree = &g_openKeys.back();
            }
            pFree->h = g_nNextKey;
            pFree->sPath = k.first;
            *phkResult = (HKEY)g_nNextKey;
            W().nRegKeysHeld++;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData)
{
    const OpenKey *pKey = FindOpenKey(hKey);
    if (!pKey || (lpValueName && *lpValueName))
        return ERROR_FILE_NOT_FOUND;
    const std::optional<RegValue> &v = W().regKeys[pKey->sPath];
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = v->dwType;
    DWORD cb = (DWORD)v->data.size();
    if (lpData && *lpcbData < cb) {
        *lpcbData = cb;
        return ERROR_MORE_DATA;
    }
    if (lpData && cb)
        memcpy(lpData, v->data.data(), cb);
    *lpcbData = cb;
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
    OpenKey *pKey = FindOpenKey(hKey);
    if (!pKey)
        return ERROR_FILE_NOT_FOUND;
    pKey->h = 0;
    W().nRegKeysHeld--;
    return ERROR_SUCCESS;
}

// ---------------------------------------------------------------- strings, boxes

// Whether byte c begins a character of two bytes in code page uCodePage.
static bool IsLeadByte(UINT uCodePage, unsigned char c)
{
    switch (uCodePage) {
    case 932:
        return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950:
        return c >= 0x81 && c <= 0xFE;
    }
    return false;
}

static const char *IconvCodePage(UINT uCodePage);
static std::string WideToBytes(const char *pszCodePage, const std::u16string &s);

// By the characters of the ANSI code page; the end of the text stays put.
LPSTR WINAPI CharNextA(LPCSTR lpsz)
{
    if (!*lpsz)
        return (LPSTR)lpsz;
    if (IsLeadByte(W().uAnsiCodePage, (unsigned char)lpsz[0]) && lpsz[1])
        return (LPSTR)lpsz + 2;
    return (LPSTR)lpsz + 1;
}

int WINAPI LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
    if (cchBufferMax <= 0)
        return 0;
    auto it = W().strings.find(uID & 0xFFFF);
    std::string s = it == W().strings.end() ? "" : it->second;
    auto itW = W().wideStrings.find(uID & 0xFFFF);
    if (it == W().strings.end() && itW != W().wideStrings.end())
        s = WideToBytes(IconvCodePage(CP_ACP), itW->second);
    // Whole characters, as many as fit cchBufferMax - 1 bytes.
    size_t n = 0;
    while (n < s.size()) {
        size_t nChar = IsLeadByte(W().uAnsiCodePage, (unsigned char)s[n]) && n + 1 < s.size() ? 2 : 1;
        if (n + nChar > (size_t)cchBufferMax - 1)
            break;
        n += nChar;
    }
    memcpy(lpBuffer, s.data(), n);
    lpBuffer[n] = '\0';
    return (int)n;
}

// Records a box and answers it: the test's next answer, else OK.
static int ShowBox(MessageBoxCall c)
{
    W().boxes.push_back(std::move(c));   // (its texts moved, not copied)
    if (W().onBox)
        W().onBox(W().boxes.back());
    int n = IDOK;
    if (!W().boxAnswers.empty()) {
        n = W().boxAnswers.front();
        W().boxAnswers.pop_front();
    }
    return n;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return ShowBox({hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "", lpCaption == nullptr, uType, false, u"", u""});
}


// ---------------------------------------------------------------- code pages, wide strings and boxes

namespace fake {

std::u16string Utf8ToUtf16(const std::string &s)
{
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        uint32_t u;
        size_t n;
        if (c < 0x80) { u = c; n = 1; }
        else if ((c >> 5) == 6) { u = c & 0x1F; n = 2; }
        else if ((c >> 4) == 14) { u = c & 0x0F; n = 3; }
        else { u = c & 0x07; n = 4; }
        for (size_t k = 1; k < n && i + k < s.size(); k++)
            u = (u << 6) | ((unsigned char)s[i + k] & 0x3F);
        i += n;
        if (u >= 0x10000) {
            u -= 0x10000;
            r += (char16_t)(0xD800 + (u >> 10));
            r += (char16_t)(0xDC00 + (u & 0x3FF));
        } else {
            r += (char16_t)u;
        }
    }
    return r;
}

std::string Utf16ToUtf8(const std::u16string &s)
{
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        uint32_t u = s[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000)
            u = 0x10000 + ((u - 0xD800) << 10) + (s[++i] - 0xDC00);
        if (u < 0x80) {
            r += (char)u;
        } else if (u < 0x800) {
            r += (char)(0xC0 | (u >> 6));
            r += (char)(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            r += (char)(0xE0 | (u >> 12));
            r += (char)(0x80 | ((u >> 6) & 0x3F));
            r += (char)(0x80 | (u & 0x3F));
        } else {
            r += (char)(0xF0 | (u >> 18));
            r += (char)(0x80 | ((u >> 12) & 0x3F));
            r += (char)(0x80 | ((u >> 6) & 0x3F));
            r += (char)(0x80 | (u & 0x3F));
        }
    }
    return r;
}

}  // namespace fake

const char *fake::IconvName(unsigned nCodePage)
{
    switch (nCodePage) {
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case CP_UTF8: return "UTF-8";
    }
    return nullptr;
}

static const char *IconvCodePage(UINT uCodePage)
{
    return fake::IconvName(uCodePage == CP_ACP ? W().uAnsiCodePage : uCodePage);
}

// Runs the bytes through iconv; false at the first that does not convert.
static bool Convert(const char *pszTo, const char *pszFrom, const std::string &in, std::string *pOut)
{
    if (!pszTo || !pszFrom)
        return false;
    // One descriptor per pair, kept for the whole run (conversions go a
    // character at a time).
    static auto &descriptors = *new std::map<std::pair<std::string, std::string>, iconv_t>;
    auto itCd = descriptors.find({pszTo, pszFrom});
    if (itCd == descriptors.end())
        itCd = descriptors.emplace(std::make_pair(std::string(pszTo), std::string(pszFrom)), iconv_open(pszTo, pszFrom)).first;
    iconv_t cd = itCd->second;
    if (cd == (iconv_t)-1)
        return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);   // back to the initial state
    std::vector<char> src(in.begin(), in.end());
    std::vector<char> dst(in.size() * 4 + 16);
    char *pIn = src.data(), *pBuf = dst.data();
    size_t nIn = src.size(), nBuf = dst.size();
    size_t r = iconv(cd, &pIn, &nIn, &pBuf, &nBuf);
    if (r != (size_t)-1)
        r = iconv(cd, nullptr, nullptr, &pBuf, &nBuf);
    if (r == (size_t)-1)
        return false;
    pOut->assign(dst.data(), pBuf);
    return true;
}

// Convert for one character, remembered: each conversion starts from the
// initial state, so the same bytes always give the same result, and the
// stand-in converts every path a character at a time.
static bool ConvertChar(const char *pszTo, const char *pszFrom, const char *p, size_t n, std::string *pOut)
{
    struct Memo {
        const char *pszTo;
        const char *pszFrom;
        std::unordered_map<uint64_t, std::pair<bool, std::string>> results;
    };
    static auto &memos = *new std::deque<Memo>;   // one per direction and code page
    if (!pszTo || !pszFrom || n > 7)
        return Convert(pszTo, pszFrom, std::string(p, n), pOut);
    Memo *pMemo = nullptr;
    for (auto &m : memos)
        if (m.pszTo == pszTo && m.pszFrom == pszFrom) {
            pMemo = &m;
            break;
        }
    if (!pMemo) {
        for (auto &m : memos)
            if (strcmp(m.pszTo, pszTo) == 0 && strcmp(m.pszFrom, pszFrom) == 0) {
                pMemo = &m;
                break;
            }
    }
    if (!pMemo) {
        memos.push_back(Memo{pszTo, pszFrom, {}});
        pMemo = &memos.back();
    }
    uint64_t key = (uint64_t)n << 56;
    for (size_t k = 0; k < n; k++)
        key |= (uint64_t)(unsigned char)p[k] << (8 * k);
    auto it = pMemo->results.find(key);
    if (it == pMemo->results.end()) {
        std::string out;
        bool bOk = Convert(pszTo, pszFrom, std::string(p, n), &out);
        it = pMemo->results.emplace(key, std::make_pair(bOk, out)).first;
    }
    if (it->second.first)
        *pOut = it->second.second;
    return it->second.first;
}

// Whether code page pszCodePage spells the 128 ASCII characters as UTF-16
// does, both ways: then ASCII text converts byte for byte, as most paths
// and texts of the tests are.
static bool AsciiAsIs(const char *pszCodePage)
{
    static auto &known = *new std::map<std::string, bool>;
    if (!pszCodePage)
        return false;
    // The names come from IconvName, one text each: the last one asked
    // about is told by its address (every path converted asks).
    static const char *pszLast = nullptr;
    static bool bLast = false;
    if (pszCodePage == pszLast)
        return bLast;
    auto it = known.find(pszCodePage);
    if (it != known.end()) {
        pszLast = pszCodePage;
        return bLast = it->second;
    }
    bool bSame = true;
    for (int c = 0; c < 0x80 && bSame; c++) {
        char b = (char)c, w[2] = {(char)c, 0};
        std::string out;
        bSame = ConvertChar("UTF-16LE", pszCodePage, &b, 1, &out) && out == std::string(w, 2)
                && ConvertChar(pszCodePage, "UTF-16LE", w, 2, &out) && out == std::string(1, b);
    }
    pszLast = pszCodePage;
    return bLast = known.emplace(pszCodePage, bSame).first->second;
}

static bool AllAscii(const std::string &s)
{
    for (char c : s)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

static bool AllAscii(const std::u16string &s)
{
    for (char16_t c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// Bytes of code page pszCodePage to UTF-16, character by character: a byte
// (or pair) that does not convert becomes '?'.
static std::u16string BytesToWide(const char *pszCodePage, const std::string &s, UINT uCodePage)
{
    if (AllAscii(s) && AsciiAsIs(pszCodePage))
        return std::u16string(s.begin(), s.end());
    std::u16string r;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        if (uCodePage == CP_UTF8) {
            unsigned char c = (unsigned char)s[i];
            n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        } else if (IsLeadByte(uCodePage, (unsigned char)s[i]) && i + 1 < s.size()) {
            n = 2;
        }
        std::string out;
        if (ConvertChar("UTF-16LE", pszCodePage, s.data() + i, std::min(n, s.size() - i), &out) && !out.empty()) {
            for (size_t k = 0; k + 1 < out.size(); k += 2)
                r += (char16_t)((unsigned char)out[k] | ((unsigned char)out[k + 1] << 8));
        } else {
            r += u'?';
        }
        i += n;
    }
    return r;
}

// The look-alike that Windows' best-fit tables give a letter a code page
// lacks, for the letters the stand-in knows (fake_win32.h); 0 for none.
static char BestFit(char16_t c)
{
    static const struct { char16_t c; char ch; } kFits[] = {
        {u'\u0141', 'L'}, {u'\u0142', 'l'}, {u'\u00C4', 'A'}, {u'\u00D6', 'O'}, {u'\u00DC', 'U'},
        {u'\u00E4', 'a'}, {u'\u00F6', 'o'}, {u'\u00FC', 'u'},
    };
    if (c >= 0xFF01 && c <= 0xFF5E)
        return (char)(c - 0xFF01 + 0x21);   // full-width ASCII, the quotation mark among them
    for (const auto &f : kFits)
        if (f.c == c)
            return f.ch;
    return 0;
}

// UTF-16 to code page pszCodePage, character by character: one the code
// page lacks becomes its best fit, else '?'.
static std::string WideToBytes(const char *pszCodePage, const std::u16string &s)
{
    if (AllAscii(s) && AsciiAsIs(pszCodePage))
        return std::string(s.begin(), s.end());
    std::string r;
    for (size_t i = 0; i < s.size(); i++) {
        std::string in;
        size_t n = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
        for (size_t k = 0; k < n; k++) {
            in += (char)(s[i + k] & 0xFF);
            in += (char)(s[i + k] >> 8);
        }
        i += n - 1;
        std::string out;
        char chFit = n == 1 ? BestFit(s[i]) : 0;
        r += ConvertChar(pszCodePage, "UTF-16LE", in.data(), in.size(), &out) && !out.empty()
                 ? out
                 : std::string(1, chFit ? chFit : '?');
    }
    return r;
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    const char *pszCodePage = IconvCodePage(CodePage);
    if (!pszCodePage || !lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t cbIn = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : (size_t)cbMultiByte;
    // Text of ASCII in a code page that spells it as it is, unit for
    // byte, straight into the buffer (the launcher converts its paths so).
    if (AsciiAsIs(pszCodePage) && std::all_of(lpMultiByteStr, lpMultiByteStr + cbIn,
                                               [](char c) { return (unsigned char)c < 0x80; })) {
        if (cchWideChar == 0)
            return (int)cbIn;
        if (cbIn > (size_t)cchWideChar) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (size_t i = 0; i < cbIn; i++)
            lpWideCharStr[i] = (WCHAR)lpMultiByteStr[i];
        return (int)cbIn;
    }
    std::string in(lpMultiByteStr, cbIn);
    std::u16string out = BytesToWide(pszCodePage, in, CodePage == CP_ACP ? W().uAnsiCodePage : CodePage);
    if (cchWideChar == 0)
        return (int)out.size();
    if (out.size() > (size_t)cchWideChar) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpWideCharStr, out.data(), out.size() * sizeof(WCHAR));
    return (int)out.size();
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar, LPSTR lpMultiByteStr,
                               int cbMultiByte, LPCSTR, LPBOOL)
{
    const char *pszCodePage = IconvCodePage(CodePage);
    if (!pszCodePage || !lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t cchIn = cchWideChar < 0 ? std::char_traits<char16_t>::length(lpWideCharStr) + 1 : (size_t)cchWideChar;
    // (As MultiByteToWideChar's.)
    if (AsciiAsIs(pszCodePage) && std::all_of(lpWideCharStr, lpWideCharStr + cchIn,
                                               [](char16_t c) { return c < 0x80; })) {
        if (cbMultiByte == 0)
            return (int)cchIn;
        if (cchIn > (size_t)cbMultiByte) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        for (size_t i = 0; i < cchIn; i++)
            lpMultiByteStr[i] = (char)lpWideCharStr[i];
        return (int)cchIn;
    }
    std::u16string in(lpWideCharStr, cchIn);
    std::string out = WideToBytes(pszCodePage, in);
    if (cbMultiByte == 0)
        return (int)out.size();
    if (out.size() > (size_t)cbMultiByte) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpMultiByteStr, out.data(), out.size());
    return (int)out.size();
}

// The entry as LoadStringW finds it (see fake_win32.h).
static std::u16string WideEntry(UINT uID)
{
    auto it = W().wideStrings.find(uID & 0xFFFF);
    if (it != W().wideStrings.end())
        return it->second;
    auto itA = W().strings.find(uID & 0xFFFF);
    if (itA == W().strings.end())
        return u"";
    return BytesToWide(IconvCodePage(CP_ACP), itA->second, W().uAnsiCodePage);
}

// At most cchBufferMax - 1 units, then the NUL. A capacity of 0 asks the
// platform for a read-only pointer into the resource instead, which the
// launcher never wants; one of 1 writes nothing (probe/cases.h).
int WINAPI LoadStringW(HINSTANCE, UINT uID, LPWSTR lpBuffer, int cchBufferMax)
{
    if (cchBufferMax <= 0) {
        ADD_FAILURE() << "LoadStringW with capacity " << cchBufferMax
                      << ": 0 asks for a pointer into the resource, not for a copy";
        return 0;
    }
    if (cchBufferMax == 1)
        return 0;   // Wine writes nothing, not even the NUL
    std::u16string s = WideEntry(uID);
    if (s.size() > (size_t)cchBufferMax - 1)
        s.resize((size_t)cchBufferMax - 1);
    memcpy(lpBuffer, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return (int)s.size();
}

// The platform's wsprintfW: as wsprintfA, with %s a wide string and %S an
// ANSI one; at most 1,023 units and the NUL.
int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...)
{
    va_list ap;
    va_start(ap, lpFmt);
    std::u16string out;
    for (const WCHAR *p = lpFmt; *p; p++) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // The conversion's flags, width and size, as ANSI text.
        std::string sConv = "%";
        for (p++; *p == u'-' || *p == u'0' || *p == u'.' || (*p >= u'1' && *p <= u'9') || *p == u'l' || *p == u'h'; p++)
            sConv += (char)*p;
        if (*p == 0)
            break;
        if (*p == u's' || *p == u'S') {
            bool bLeft = sConv.find('-') != std::string::npos;
            int nWidth = atoi(sConv.c_str() + 1 + (bLeft ? 1 : 0));
            size_t nDot = sConv.find('.');
            std::u16string sv;
            if (*p == u's') {
                const WCHAR *ws = va_arg(ap, const WCHAR *);
                sv = ws ? std::u16string(ws) : u"(null)";
            } else {
                const char *sz = va_arg(ap, const char *);
                sv = sz ? BytesToWide(IconvCodePage(CP_ACP), sz, W().uAnsiCodePage) : u"(null)";
            }
            if (nDot != std::string::npos && sv.size() > (size_t)atoi(sConv.c_str() + nDot + 1))
                sv.resize((size_t)atoi(sConv.c_str() + nDot + 1));
            if (!bLeft && (int)sv.size() < nWidth)
                out.append(nWidth - sv.size(), u' ');
            out += sv;
            if (bLeft && (int)sv.size() < nWidth)
                out.append(nWidth - sv.size(), u' ');
            continue;
        }
        char buf[64];
        switch (*p) {
        case u'%':
            out += u'%';
            continue;
        case u'c':
            out += (WCHAR)va_arg(ap, int);
            continue;
        case u'd': case u'i': case u'u': case u'x': case u'X': {
            char szOne[2] = {(char)*p, 0};
            // Numbers are 32 bits, whatever the size given.
            std::string sNum;
            for (char c : sConv)
                if (c != 'l' && c != 'h')
                    sNum += c;
            sNum += szOne;
            snprintf(buf, sizeof buf, sNum.c_str(), va_arg(ap, int));
            for (const char *q = buf; *q; q++)
                out += (WCHAR)*q;
            continue;
        }
        default:
            out += *p;
        }
    }
    va_end(ap);
    // A text that reaches 1,023 units is cut there and counts 1,024, as
    // Wine's does (probe/cases.h).
    int nCount = out.size() >= 1023 ? 1024 : (int)out.size();
    if (out.size() > 1023)
        out.resize(1023);
    memcpy(lpOut, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
    return nCount;
}

int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    MessageBoxCall c{hWnd, "", "", lpCaption == nullptr, uType, true, u"", u""};
    c.wsText = lpText ? lpText : u"";
    c.wsCaption = lpCaption ? lpCaption : u"";
    c.sText = Utf16ToUtf8(c.wsText);
    c.sCaption = Utf16ToUtf8(c.wsCaption);
    return ShowBox(std::move(c));
}

// ---------------------------------------------------------------- windows

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (hInstance == NULL && lpCursorName == IDC_ARROW)
        return (HCURSOR)(uintptr_t)0x10011;
    return NULL;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *lpWndClass)
{
    if (W().bRegisterClassFails)
        return 0;
    for (const auto &n : W().classNames)
        if (SameText(n, lpWndClass->lpszClassName))
            return 0;
    W().classes.push_back(*lpWndClass);
    W().classNames.push_back(lpWndClass->lpszClassName);
    return (ATOM)(0xC000 + W().classes.size());
}

static LRESULT SendTo(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Window *w = FindWindowRecord(hWnd);
    if (!w || !w->pfnProc)
        return 0;
    return w->pfnProc(hWnd, uMsg, wParam, lParam);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam)
{
    const WNDCLASSA *pClass = nullptr;
    if (W().bCreateWindowFails)
        return NULL;
    for (size_t i = 0; i < W().classes.size(); i++)
        if (SameText(W().classNames[i], lpClassName))
            pClass = &W().classes[i];
    if (!pClass)
        return NULL;
    Window w{};
    w.hWnd = NewHwnd();
    w.sClass = W().classNames[pClass - &W().classes[0]];
    w.sTitle = lpWindowName ? lpWindowName : "";
    w.pfnProc = pClass->lpfnWndProc;
    w.hInstance = hInstance;
    w.dwStyle = dwStyle;
    w.dwExStyle = dwExStyle;
    w.x = X;
    w.y = Y;
    w.cx = nWidth;
    w.cy = nHeight;
    w.hParent = hWndParent;
    w.hMenu = hMenu;
    w.lpParam = lpParam;
    w.bAlive = true;
    W().windows.push_back(w);
    HWND h = w.hWnd;
    CREATESTRUCTA cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, (LONG)dwStyle,
                     lpWindowName, lpClassName, dwExStyle};
    if (SendTo(h, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(h);
        return NULL;
    }
    return h;
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    Window *w = FindWindowRecord(hWnd);
    if (!w || !w->pfnProc)
        return FALSE;
    SendTo(hWnd, WM_DESTROY, 0, 0);
    w = FindWindowRecord(hWnd);
    if (w)
        w->bAlive = false;
    auto &t = W().timers;
    t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer &x) { return x.hWnd == hWnd; }), t.end());
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM, LPARAM)
{
    if (Msg == WM_CLOSE)
        DestroyWindow(hWnd);
    return 0;
}

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc)
{
    if (W().bSetTimerFails || !FindWindowRecord(hWnd))
        return 0;
    for (auto &t : W().timers)
        if (t.hWnd == hWnd && t.uId == nIDEvent) {
            t.uElapse = uElapse;
            return nIDEvent;
        }
    W().timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc});
    return nIDEvent;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent)
{
    auto &t = W().timers;
    auto it = std::find_if(t.begin(), t.end(), [&](const Timer &x) { return x.hWnd == hWnd && x.uId == uIDEvent; });
    if (it == t.end())
        return FALSE;
    t.erase(it);
    return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode)
{
    MSG m{};
    m.message = WM_QUIT;
    m.wParam = (WPARAM)nExitCode;
    W().queue.push_back(m);
}

HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    for (const auto &w : W().windows) {
        if (!w.bAlive || w.hParent)
            continue;
        if (lpClassName && !SameText(w.sClass, lpClassName))
            continue;
        if (lpWindowName && !SameText(w.sTitle, lpWindowName))
            continue;
        return w.hWnd;
    }
    return NULL;
}

BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    // The windows as they were when the call began; on the stack while
    // they are few (the watch enumerates at every tick).
    HWND few[32];
    std::vector<HWND> many;
    size_t n = 0;
    for (const auto &w : W().windows)
        if (w.bAlive && !w.hParent) {
            if (n < 32)
                few[n] = w.hWnd;
            else
                many.push_back(w.hWnd);
            n++;
        }
    for (size_t i = 0; i < n; i++)
        if (!lpEnumFunc(i < 32 ? few[i] : many[i - 32], lParam))
            return FALSE;
    return TRUE;
}

static int CopyCut(const std::string &s, LPSTR lpOut, int nMax)
{
    if (nMax <= 0)
        return 0;
    size_t cb = std::min(s.size(), (size_t)nMax - 1);
    memcpy(lpOut, s.data(), cb);
    lpOut[cb] = '\0';
    return (int)cb;
}

// (Not "w ? w->sTitle : """: that would copy the title at every call.)
static const std::string g_sNoText;

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    Window *w = FindWindowRecord(hWnd);
    return CopyCut(w ? w->sTitle : g_sNoText, lpString, nMaxCount);
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount)
{
    Window *w = FindWindowRecord(hWnd);
    return CopyCut(w ? w->sClass : g_sNoText, lpClassName, nMaxCount);
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND, UINT, UINT)
{
    World &w = W();
    if (w.queue.empty()) {
        // Nothing posted: the next message is the next timer expiry.
        if (w.timers.empty()) {
            w.bStarved = true;
            if (!w.bStarveExpected)
                ADD_FAILURE() << "GetMessageA: the queue is empty and no timer runs, so no message can "
                                 "ever come; the real program would wait here forever";
            return -1;
        }
        if (w.nTicksDelivered >= (w.nMaxTicks ? w.nMaxTicks : kTickGuard)) {
            w.bStopped = true;
            if (!w.nMaxTicks)
                ADD_FAILURE() << "GetMessageA: the watch still runs after " << kTickGuard << " ticks";
            return -1;
        }
        const Timer t = w.timers.front();
        w.nClockMs += t.uElapse;
        w.nTicksDelivered++;
        if (w.onTick)
            w.onTick(w.nTicksDelivered);
        MSG m{};
        m.hwnd = t.hWnd;
        m.message = WM_TIMER;
        m.wParam = t.uId;
        m.lParam = (LPARAM)t.pfn;
        m.time = (DWORD)w.nClockMs;
        w.queue.push_back(m);
    }
    *lpMsg = w.queue.front();
    w.queue.pop_front();
    return lpMsg->message == WM_QUIT ? 0 : 1;
}

BOOL WINAPI TranslateMessage(const MSG *) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG *lpMsg)
{
    return SendTo(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}
