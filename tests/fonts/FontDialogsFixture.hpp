#pragma once

// What the font dialog tests share: a private configuration directory
// (XPPATH with its link directories), the URW base 35 fonts copied into
// temporary directories, and a private X server.

#include "platform/toolkit/ListBox.hpp"
#include "profile/TestFiles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fontdlgtest {

namespace fs = std::filesystem;

// The URW fonts as .pfb files, and their AFM files.
inline const char* const UrwFonts = "/usr/share/fonts/X11/Type1";
inline const char* const UrwMetrics = "/usr/share/fonts/type1/urw-base35";

inline std::string urwFont(const std::string& name) { return std::string(UrwFonts) + "/" + name + ".pfb"; }
inline std::string urwMetric(const std::string& name) { return std::string(UrwMetrics) + "/" + name + ".afm"; }
inline bool haveUrwFonts() { return fs::exists(urwFont("NimbusSans-Regular")) && fs::exists(urwMetric("NimbusSans-Regular")); }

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

// A private X server (Xvfb) on a free display number with the given font
// path, without a reset when its last client leaves; stopped when
// destroyed. Display() is empty when none could be started.
class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& fontPath) {
        for (int n = 90; n < 140 && m_display.empty(); ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (fs::exists(socket) || fs::exists(lock)) continue;
            const std::string name = ":" + std::to_string(n);
            m_pid = ::fork();
            if (m_pid == 0) {
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-noreset", "-nolisten", "tcp", "-fp", fontPath.c_str(),
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (m_pid < 0) return;
            for (int i = 0; i < 500; ++i) {
                if (fs::exists(socket)) {
                    m_display = name;
                    break;
                }
                int status = 0;
                if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (m_display.empty()) stop();
        }
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& Display() const { return m_display; }

private:
    void stop() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t m_pid = -1;
    std::string m_display;
};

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
