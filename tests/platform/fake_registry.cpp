// The registry: keys opened, read and closed.
#include "fake_internal.h"

using namespace fake;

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
