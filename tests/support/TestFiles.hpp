#pragma once

// Small file helpers for the tests: a private temporary directory removed
// after the test (TempDir.hpp), whole-file reads and writes, the source, data
// and build trees, and guards for the environment (ScopedGuards.hpp).

#include "platform/tools/String.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"
#include "support/TestDirs.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>

namespace testfiles {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string sourceDir() { return KestrelSourceDir(); }
inline std::string testData(const std::string& relative) { return KestrelTestData() + "/" + relative; }

// The build tree: KESTREL_BUILD_DIR, else the directory above the running
// test program (which lives in <build>/tests).
inline std::string buildDir() {
    if (const char* dir = std::getenv("KESTREL_BUILD_DIR"); dir && *dir) return dir;
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().parent_path().string();
}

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
