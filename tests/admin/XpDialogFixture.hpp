#pragma once

// A private printer configuration for administration dialog tests: a copy of
// the demo configuration (demo/xprinter) as $XPPATH, and a home directory
// without a private copy as $HOME. Every test starts from a fresh profile and
// a fresh installation check.

#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/Config.hpp"
#include "registry/InstallationCheck.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

class XpDialogFixture : public testing::Test {
protected:
    XpDialogFixture() : m_xppath("XPPATH", dir.file("xprinter")), m_home("HOME", dir.file("home")) {
        std::filesystem::copy(testfiles::sourceDir() + "/demo/xprinter", dir.file("xprinter"),
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dir.file("home"));
    }
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Forgets the open profile and the installation check's answer, so the
    // next dialog looks at the files afresh.
    static void reset() {
        XpDefaults::release();
        XpDefaults::getProfileName(true);
        installation_check_detail::reset();
    }

    std::string systemProfile() const { return dir.file("xprinter/Xpdefaults"); }
    std::string privateProfile() const { return dir.file("home/.Xpdefaults"); }

    // A group's keys and a key's value as the file on disk holds them.
    static std::vector<String> fileKeys(const std::string& path, const char* group) {
        Config file(path);
        file.SetGroup(group);
        std::vector<String> keys;
        for (std::uint16_t i = 0; i < file.GetKeyCount(); ++i) keys.push_back(file.GetKeyName(i));
        return keys;
    }
    static String fileValue(const std::string& path, const char* group, const String& key) {
        Config file(path);
        file.SetGroup(group);
        return file.ReadKey(key);
    }

    testfiles::TempDir dir;
    testfiles::ScopedEnv m_xppath;
    testfiles::ScopedEnv m_home;
};
