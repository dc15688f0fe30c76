// Version resources: GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA over the world's records.
#include "fake_internal.h"

using namespace fake;

// Answers the version calls from W().versions. The size and info calls each look the path up; the
// info call packs the record into the caller's buffer, and the query reads that buffer alone. The
// pointer it gives lies inside the buffer and lasts no longer.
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
    // The length the query reports, taken from the record and not from sizeof fixed.
    UINT cbFixed;
    // Carried in the block because the query gets no path to look up.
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
    // The size call ignores bInfoFails, so it can succeed where this fails.
    if (!p || p->bInfoFails || dwLen < sizeof(StandinVersionBlock))
        return FALSE;
    StandinVersionBlock b{};
    // Seven letters and the NUL fill all 8 bytes.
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
    // Only the root block, a single backslash, is answered.
    if (memcmp(b->szTag, "VERSION", 8) != 0 || std::string(lpSubBlock) != "\\" || b->bQueryFails)
        return FALSE;
    *lplpBuffer = (LPVOID)&b->fixed;
    *puLen = b->cbFixed;
    return TRUE;
}
