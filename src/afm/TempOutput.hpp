#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/tools/DirEntry.hpp"
#include "platform/tools/String.hpp"

// The temporary output file of an in-place conversion, created or
// truncated on construction. A symbolic link in its place is not followed
// (the file is then not open), so whatever the link names is never
// overwritten. It gets the permission bits (and, where the user may give
// them, the owner and group) of the file it is to replace, so a rewritten
// file keeps who may read it. A file that is not closed by Close is deleted.
class TempOutput {
public:
    TempOutput(const DirEntry& path, const DirEntry& replaced)
        : m_path(path), m_file(openNoFollow(path, replaced)) {}
    ~TempOutput() { Discard(); }
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    bool IsOpen() const { return m_file != nullptr; }
    // The open stream, for writers that take one; null when not open.
    std::FILE* File() const { return m_file; }
    void Write(const String& text) {
        if (m_file) std::fwrite(text.GetBuffer(), 1, text.Len(), m_file);
    }
    // Closes the file; false (and the file deleted) when anything written
    // did not reach it.
    bool Close() {
        if (!m_file) return false;
        bool ok = !std::ferror(m_file);
        ok = std::fclose(m_file) == 0 && ok;
        m_file = nullptr;
        if (!ok) m_path.Kill();
        return ok;
    }
    void Discard() {
        if (!m_file) return;
        std::fclose(m_file);
        m_file = nullptr;
        m_path.Kill();
    }

private:
    static std::FILE* openNoFollow(const DirEntry& path, const DirEntry& replaced) {
        struct stat st {};
        const bool known = ::stat(replaced.GetFull().GetBuffer(), &st) == 0;
        // Created private, then opened up to the replaced file's bits only.
        int fd = ::open(path.GetFull().GetBuffer(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                        known ? 0600 : 0666);
        if (fd < 0) return nullptr;
        // The owner can be kept only by root, and a group only by its
        // members; otherwise the file stays the user's.
        if (known) {
            [[maybe_unused]] const int owned = ::fchown(fd, st.st_uid, static_cast<gid_t>(-1));
            [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
        }
        std::FILE* f = !known || ::fchmod(fd, st.st_mode & 0777) == 0 ? ::fdopen(fd, "wb") : nullptr;
        if (!f) {
            ::close(fd);
            path.Kill();
        }
        return f;
    }

    DirEntry m_path;
    std::FILE* m_file;
};
