#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

// A fresh directory of this process's own under the temporary directory
// (TMPDIR, else /tmp) for a scratch copy, removed with everything in it when
// the object goes; Path() is empty, and Error() says why, when it cannot be
// made.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const char* prefix) {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
        else
            m_error = "no private directory can be made in " + base.string() + ": " + std::strerror(errno);
    }
    ~ScratchDirectory() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    const std::string& Error() const { return m_error; }

private:
    std::filesystem::path m_path;
    std::string m_error;
};
