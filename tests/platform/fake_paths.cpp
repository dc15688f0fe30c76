// Files and paths: long and short names worked out from the world's
// files, the ANSI and wide path calls, the current folder, the search
// folders of libraries, OpenFile.
#include "fake_internal.h"

namespace fake {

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


// Counts the changes of the world's files (AddFile, RemoveFile): what is
// kept below holds while it and their number stay the same. (Comparing
// the files themselves at every look-up cost more than the look-ups.)
unsigned long g_nFileChanges = 0;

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

void ForgetResolved()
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
const Resolution &Resolved(const std::string &sPath, bool bWantShort, bool bShortNames)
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

bool FileExists(const std::string &sPath)
{
    const Resolution &r = Resolved(sPath, false, true);
    return r.bFound && r.bFile;
}

// A path resolved once, to be compared with several (SamePath).
// Paths compared as the platform would: the same file by long or short
// names, without regard to case. b is resolved once for several a.
bool SamePath(const std::string &a, const std::string &b, const Resolution &rb)
{
    if (rb.bFound) {
        const Resolution &ra = Resolved(a, false, true);
        if (ra.bFound)
            return ra.longParts.size() == rb.longParts.size() && StartsWith(ra.longParts, rb.longParts);
    }
    return SameText(a, b);
}

}  // namespace fake

using namespace fake;

// A path of the ANSI calls as a path of the world: converted from the code
// page, and below the current folder when it starts with ".\" or is ".".
// (Into s, whose room the caller keeps: the watch asks for a few paths at
// every tick.)
const std::string &WorldPathIn(LPCSTR lpPath, std::string &s)
{
    s.assign(lpPath);
    const char *pszCodePage = IconvCodePage(CP_ACP);
    if (!AllAscii(s) || !AsciiAsIs(pszCodePage))
        s = Utf16ToUtf8(BytesToWide(pszCodePage, s, W().uAnsiCodePage));
    if (s == "." || s.rfind(".\\", 0) == 0)
        s = W().sCurrentDir + s.substr(1);
    return s;
}

std::string WorldPath(LPCSTR lpPath)
{
    std::string s;
    return WorldPathIn(lpPath, s);
}

static bool ShortPath(const std::string &sLong, std::string *pShort);

// Reached only through GetProcAddress on the kernel library, as Windows 95,
// 98 and Me lack them. A module path longer than the buffer is cut to it
// and ends with a NUL, as Windows Vista and later do.
DWORD WINAPI StandinGetModuleFileNameW(HMODULE, LPWSTR lpFilename, DWORD nSize)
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

DWORD WINAPI StandinGetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer)
{
    std::string s;
    bool bFound = ShortPath(Utf16ToUtf8(lpszLongPath), &s);
    return PathOutW(bFound, s, lpszShortPath, cchBuffer);
}

// Only a folder that exists becomes the current one.
BOOL WINAPI StandinSetCurrentDirectoryW(LPCWSTR lpPathName)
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
DWORD WINAPI StandinGetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer)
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

DWORD WINAPI StandinGetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer)
{
    std::string s;
    bool bFound = lpszShortPath && LongPath(WorldPath(lpszShortPath), &s);
    return PathOutA(bFound, s, lpszLongPath, cchBuffer);
}

// Only the search flags the platform knows, and at least one of them.
BOOL WINAPI StandinSetDefaultDllDirectories(DWORD dwFlags)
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

BOOL WINAPI StandinSetDllDirectoryA(LPCSTR lpPathName)
{
    if (lpPathName)
        W().sDllDirectory = std::string(lpPathName);
    else
        W().sDllDirectory.reset();
    if (!W().nLibrariesAtDllSearch)
        W().nLibrariesAtDllSearch = W().librariesLoaded.size();
    return TRUE;
}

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
