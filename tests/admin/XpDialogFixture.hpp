#pragma once

// A private printer configuration for administration dialog tests: a copy of
// the demo configuration (demo/xprinter) as $XPPATH, and a home directory
// without a private copy as $HOME. Every test starts from a fresh profile and
// a fresh installation check.

#include "platform/tools/Config.hpp"
#include "registry/InstallationCheck.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

class XpDialogFixture : public PrivateInstallation {
protected:
    XpDialogFixture() {
        std::filesystem::copy(testfiles::sourceDir() + "/demo/xprinter", dir.file("xprinter"),
                              std::filesystem::copy_options::recursive);
    }
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }

    // Forgets the open profile and the installation check's answer, so the
    // next dialog looks at the files afresh.
    static void reset() {
        reloadProfile();
        installation_check_detail::reset();
    }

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
};
