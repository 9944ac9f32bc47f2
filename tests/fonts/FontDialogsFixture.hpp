#pragma once

// What the font dialog tests share: a private configuration directory
// (XPPATH with its link directories) and the URW base 35 fonts copied into
// temporary directories under the names a test gives them.

#include "fonts/FontsTestSupport.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fontdlgtest {

namespace fs = std::filesystem;

// The URW fonts as .pfb files, and their AFM files.
inline std::string urwFont(const std::string& name) {
    return std::string(fontstest::X11Type1Dir) + "/" + name + ".pfb";
}
inline std::string urwMetric(const std::string& name) {
    return std::string(fontstest::UrwDir) + "/" + name + ".afm";
}
inline bool haveUrwFonts() {
    return fs::exists(urwFont("NimbusSans-Regular")) && fs::exists(urwMetric("NimbusSans-Regular"));
}

// The names in a directory, sorted.
inline std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The texts of a list box's entries, in order.
inline std::vector<String> entries(const ListBox& list) {
    std::vector<String> out;
    for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) out.push_back(list.GetEntry(i));
    return out;
}

// A configuration directory (XPPATH) with the directories fonts are
// linked into, and the working directory given back after the test (the
// directory chooser moves it).
class FontDialogTest : public testing::Test {
protected:
    FontDialogTest() : m_xppath("XPPATH", dir.file("xprinter")) {}

    void SetUp() override {
        m_saved = fs::current_path();
        if (!haveUrwFonts()) GTEST_SKIP() << "the URW base 35 fonts (fonts-urw-base35) are not installed";
        fs::create_directories(fontLinks());
        fs::create_directories(metricLinks());
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(m_saved, ec);
    }

    std::string config() const { return dir.file("xprinter"); }
    std::string fontLinks() const { return dir.file("xprinter/pssoftfonts"); }
    std::string metricLinks() const { return dir.file("xprinter/fontmetrics/afm"); }
    std::string psstd() const { return dir.file("xprinter/psstd.fonts"); }

    // A directory of the test, made when first named.
    std::string folder(const std::string& name) const {
        fs::create_directories(dir.file(name));
        return dir.file(name);
    }
    // Copies the URW font urw into directory as fileName; its AFM file too
    // when metricName is given.
    static void copyFont(const std::string& urw, const std::string& directory, const std::string& fileName,
                         const std::string& metricName = "") {
        fs::copy_file(urwFont(urw), directory + "/" + fileName);
        if (!metricName.empty()) fs::copy_file(urwMetric(urw), directory + "/" + metricName);
    }

    testfiles::TempDir dir;
    testfiles::ScopedEnv m_xppath;
    fs::path m_saved;
};

}  // namespace fontdlgtest
