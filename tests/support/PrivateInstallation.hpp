#pragma once

// A private installation for each test: a fresh temporary directory whose
// "xprinter" is $XPPATH (the shared profile "Xpdefaults" and the driver
// directory "ppds" go there) and whose "home" is $HOME, made without a
// private copy. Every test starts from a fresh profile and gives it up at
// its end; both variables come back afterwards.

#include "platform/printer/XpDefaults.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class PrivateInstallation : public testing::Test {
protected:
    PrivateInstallation() : m_xppath("XPPATH", dir.file("xprinter")), m_home("HOME", dir.file("home")) {
        std::filesystem::create_directories(dir.file("home"));
    }
    void SetUp() override { reloadProfile(); }
    void TearDown() override { XpDefaults::release(); }

    // Forgets the open profile and its location, so that the next use
    // looks at the files afresh.
    static void reloadProfile() {
        XpDefaults::release();
        XpDefaults::getProfileName(true);
    }

    std::string systemProfile() const { return dir.file("xprinter/Xpdefaults"); }
    std::string privateProfile() const { return dir.file("home/.Xpdefaults"); }
    std::string driverDir() const { return dir.file("xprinter/ppds"); }
    void writeProfile(const std::string& text) const { testfiles::writeFile(systemProfile(), text); }

    testfiles::TempDir dir;

private:
    testfiles::ScopedEnv m_xppath;
    testfiles::ScopedEnv m_home;
};
