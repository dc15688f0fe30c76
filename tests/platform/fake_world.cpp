// The world a test describes: made afresh for each test, its files and
// settings files, the App Paths key of an entry, names compared as the
// platform compares them.
#include "fake_internal.h"

namespace fake {

static World *g_pWorld = nullptr;

World &W()
{
    if (!g_pWorld)
        g_pWorld = new World();
    return *g_pWorld;
}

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

}  // namespace fake
