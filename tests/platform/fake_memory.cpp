// Memory: the GlobalAlloc family, each block handed out checked.
#include "fake_internal.h"

using namespace fake;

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
