// Common ground of the host tests: a fresh stand-in world and a zeroed
// launcher state for every test, and a disc laid out the usual way.
#ifndef TESTS_LAUNCHER_FIXTURE_H
#define TESTS_LAUNCHER_FIXTURE_H

#include <gtest/gtest.h>
#include <cctype>
#include <cstring>
#include <string>

#include "fake_win32.h"
#include "../src/launcher/settings.h"

// A test name made of a case's description: letters and digits, the rest '_'.
inline std::string CaseName(const char *szDescription)
{
    std::string s = szDescription;
    for (auto &ch : s)
        if (!isalnum((unsigned char)ch))
            ch = '_';
    return s;
}

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        memset(&LauncherSettings, 0, sizeof(LauncherSettings));
    }

    // D:\SETUP.EXE with its settings file holding sIni.
    void Disc(const std::string &sIni, const std::string &sModule = "D:\\SETUP.EXE")
    {
        fake::W().sModulePath = sModule;
        std::string sIniPath = sModule.substr(0, sModule.rfind('.')) + ".ini";
        fake::SetIni(sIniPath, sIni);
    }

    // A reader registered under the first application path, with its file
    // and a version resource of the given major and minor version.
    void Reader(const std::string &sPath, WORD wMajor, WORD wMinor, const std::string &sEntry = "AcroRd32.exe")
    {
        fake::SetAppPath(sEntry, sPath);
        fake::AddFile(sPath);
        fake::VersionResource v;
        v.dwFileVersionMS = ((DWORD)wMajor << 16) | wMinor;
        fake::W().versions[sPath] = v;
    }
};

#endif
