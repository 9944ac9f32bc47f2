#pragma once

// Small file helpers for the profile and registry tests: a private
// temporary directory removed after the test, whole-file reads and writes,
// and an environment variable set for the length of a test.

#include "platform/tools/String.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace testfiles {

class TempDir {
public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
        char* made = ::mkdtemp(templ.data());
        if (made) m_path = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!m_path.empty()) {
            // Give back permissions a test took away, so everything can go.
            for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
                std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(m_path, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// The source tree: KESTREL_SOURCE_DIR, else found from where this header
// was compiled from (tests/profile/ under the source tree).
inline std::string sourceDir() {
    if (const char* dir = std::getenv("KESTREL_SOURCE_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().string();
}

inline std::string testData(const std::string& relative) {
    if (const char* dir = std::getenv("KESTREL_TEST_DATA"); dir && *dir) return std::string(dir) + "/" + relative;
    return sourceDir() + "/tests/data/" + relative;
}

// The build tree: KESTREL_BUILD_DIR, else the directory above the running
// test program (which lives in <build>/tests).
inline std::string buildDir() {
    if (const char* dir = std::getenv("KESTREL_BUILD_DIR"); dir && *dir) return dir;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().string();
}

// Sets (or with nullopt unsets) an environment variable until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old) ::setenv(m_name.c_str(), m_old->c_str(), 1);
        else ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// Files beside the profile at path other than itself, its lock file and
// the names in keep: what a save must never leave behind.
inline int strayFiles(const std::string& path, std::initializer_list<const char*> keep = {}) {
    const std::filesystem::path p(path);
    const std::string lock = p.filename().string() + ".lock";
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(p.parent_path(), ec)) {
        const std::string name = e.path().filename().string();
        bool kept = name == p.filename().string() || name == lock;
        for (const char* k : keep) kept = kept || name == k;
        if (!kept) ++n;
    }
    return n;
}

inline bool runningAsRoot() { return ::geteuid() == 0; }

}  // namespace testfiles

// Lets test failures print String values as text.
inline std::ostream& operator<<(std::ostream& os, const String& s) { return os << '"' << s.str() << '"'; }
