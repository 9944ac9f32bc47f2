#pragma once

// A private temporary directory for a test, made under $TMPDIR (or /tmp)
// and removed with everything in it when the object goes; permissions a
// test took away are given back first, so that everything can go.
//
// Free of the test framework so that the benchmarks can use it too: when
// the directory cannot be made, path() is empty and valid() false, and a
// test that needs it asserts valid().

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testfiles {

// Where temporary directories go: $TMPDIR when set, else /tmp.
inline std::string tempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

class TempDir {
public:
    // A directory "<prefix>-XXXXXX" under base.
    explicit TempDir(const std::string& prefix = "kestrel-test", const std::string& base = tempBase()) {
        std::string templ = base + "/" + prefix + "-XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) m_path = buf.data();
    }
    ~TempDir() {
        if (m_path.empty()) return;
        std::error_code ec;
        // Never through a link: its target may lie outside.
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (auto& e : std::filesystem::recursive_directory_iterator(m_path, ec))
            if (!e.is_symlink(ec))
                std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool valid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }
    // A name inside the directory (never one under "/" when there is none).
    std::string file(const std::string& name) const { return valid() ? m_path + "/" + name : name; }

private:
    std::string m_path;
};

}  // namespace testfiles
