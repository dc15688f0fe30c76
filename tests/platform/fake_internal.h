// What the stand-in's files (tests/platform/fake_*.cpp) share among
// themselves and show no test: the name rules, the resolution of paths,
// the conversions of code pages, the handles each part hands out.
#ifndef HOST_STANDIN_FAKE_INTERNAL_H
#define HOST_STANDIN_FAKE_INTERNAL_H

#include "fake_win32.h"
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <deque>
#include <unordered_map>

namespace fake {

// As Lower(a) == Lower(b), without copying either (the stand-in compares
// names in every look-up).
// (Letters folded here as tolower does in the C locale, which nothing
// changes, without its call per letter.)
inline unsigned char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c - 'A' + 'a') : (unsigned char)c;
}

inline bool SameText(const char *a, size_t cbA, const char *b, size_t cbB)
{
    if (cbA != cbB)
        return false;
    for (size_t i = 0; i < cbA; i++)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

inline bool SameText(const std::string &a, const std::string &b)
{
    return SameText(a.data(), a.size(), b.data(), b.size());
}

inline bool SameText(const std::string &a, const char *b)
{
    return SameText(a.data(), a.size(), b, strlen(b));
}

// ---- files and paths (fake_paths.cpp)

// What Resolve found for a path, kept while the world's files stay the
// same: the watch asks about the same few paths at every tick. Reset
// drops it with the world.
struct Resolution {
    bool bFound;
    std::vector<std::string> longParts;
    bool bFile;
    std::string sShort;
};

// Counts the changes of the world's files (AddFile, RemoveFile).
extern unsigned long g_nFileChanges;
// Drops what Resolved kept (with the world, at Reset).
void ForgetResolved();
const Resolution &Resolved(const std::string &sPath, bool bWantShort, bool bShortNames);
bool FileExists(const std::string &sPath);
// Paths compared as the platform would; b resolved once for several a.
bool SamePath(const std::string &a, const std::string &b, const Resolution &rb);

}  // namespace fake

// A path of the ANSI calls as a path of the world (into s, whose room the
// caller keeps).
const std::string &WorldPathIn(LPCSTR lpPath, std::string &s);
std::string WorldPath(LPCSTR lpPath);

// Reached only through GetProcAddress on the kernel library (fake_modules.cpp).
DWORD WINAPI StandinGetModuleFileNameW(HMODULE, LPWSTR lpFilename, DWORD nSize);
DWORD WINAPI StandinGetShortPathNameW(LPCWSTR lpszLongPath, LPWSTR lpszShortPath, DWORD cchBuffer);
BOOL WINAPI StandinSetCurrentDirectoryW(LPCWSTR lpPathName);
DWORD WINAPI StandinGetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer);
DWORD WINAPI StandinGetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer);
BOOL WINAPI StandinSetDefaultDllDirectories(DWORD dwFlags);
BOOL WINAPI StandinSetDllDirectoryA(LPCSTR lpPathName);

// ---- code pages (fake_codepages.cpp)

// The iconv name of a code page, CP_ACP the world's ANSI one.
const char *IconvCodePage(UINT uCodePage);
// Whether code page pszCodePage spells the 128 ASCII characters as ASCII.
bool AsciiAsIs(const char *pszCodePage);
bool AllAscii(const std::string &s);
std::u16string BytesToWide(const char *pszCodePage, const std::string &s, UINT uCodePage);
std::string WideToBytes(const char *pszCodePage, const std::u16string &s);

// ---- processes (fake_processes.cpp)

namespace fake {
// A process handle's state: -1 not an open process handle, 0 running, 1 ended.
int ProcessHandleState(HANDLE h);
}  // namespace fake

// Reached only through GetProcAddress on the kernel library (fake_modules.cpp).
HANDLE WINAPI StandinCreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
BOOL WINAPI StandinProcess32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);
BOOL WINAPI StandinProcess32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe);

// ---- strings (fake_strings.cpp)

// Whether byte c begins a character of two bytes in code page uCodePage.
bool IsLeadByte(UINT uCodePage, unsigned char c);

#endif  // HOST_STANDIN_FAKE_INTERNAL_H
