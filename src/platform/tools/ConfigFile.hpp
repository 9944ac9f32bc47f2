#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "platform/tools/UniqueFd.hpp"

#include <cstddef>
#include <ctime>
#include <string>
#include <sys/stat.h>

// What tells one state of a file on disk from another: a save compares the
// state it read with the one it finds under its lock.
struct ConfigFileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static ConfigFileIdentity Of(const struct stat& st);
    bool operator==(const ConfigFileIdentity& o) const;
};

// A profile file's content as read, or why it could not be read.
struct ConfigFileContent {
    std::string data;
    ConfigFileIdentity identity;
    String error;  // empty when the file was read or does not exist

    bool IsReadable() const { return error.IsEmpty(); }
};

// The file side of a profile: reading it safely and saving it without
// losing what others wrote or changing who may write it.
//
// Reading takes only regular files, opened without blocking (a FIFO or a
// device named as the profile is refused, not waited on), of at most
// MaxSize bytes, holding no NUL byte (a binary file is not a profile).
//
// A save (one object) goes through the symbolic links of the path, dangling
// ones included, to the file they name; locks it against other savers with
// an fcntl lock on "<name>.lock" beside that file (where that lock file can
// be made or opened) and on the file itself (which also holds against
// savers that cannot use the lock file); gives the caller the content under
// the lock to merge with; then writes one of two ways:
//   - replace: an unnamed temporary file in the same directory, flushed,
//     given the old file's owner, group and mode, linked under a temporary
//     name and renamed over the file, so a crash leaves the old file or the
//     new one. Taken where the directory may be written and the new file can
//     have the old one's owner, group and mode, and the file has one name.
//   - in place: the space reserved first, the whole content written at the
//     start, the file cut to its length and flushed; a failed write puts the
//     old content back. Taken everywhere else (a writable file in a directory
//     that is not, a file of another owner that the group may write, a file
//     with several hard links), so the file keeps its inode and attributes.
// Temporary files named "<name>.saving-XXXXXX" that a killed save left are
// removed by the next save that holds the lock.
class KESTREL_EXPORT ConfigFile {
public:
    static constexpr std::size_t MaxSize = 16u << 20;

    // Reads path (through links). A missing file reads as empty, without
    // error; any other failure leaves error set, naming the reason.
    static ConfigFileContent Read(const String& path);
    // True when a save of path can succeed as far as permissions tell: the
    // file (where its links lead) is a regular file that may be written,
    // or it does not exist and its directory may be written.
    static bool IsWritable(const String& path);
    // The file that path names once every symbolic link is followed; the
    // last one may name a file that does not exist yet.
    static String ResolveLinks(const String& path);

    explicit ConfigFile(const String& path);
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    // Takes the locks, waiting a few seconds for another saver at most.
    // Without useLockFile only the file itself is locked and no
    // "<name>.lock" is made beside it (for files in directories that are
    // not the program's own, such as font directories).
    bool Lock(bool useLockFile = true);
    // The file's content now (under the lock).
    ConfigFileContent ReadLocked();
    // Writes data as the file's whole content (after ReadLocked, whose
    // content an in-place write that fails puts back); the identity of the
    // written file is kept for GetIdentity.
    bool Write(const std::string& data);

    // Why the last step failed.
    const String& GetError() const { return m_error; }
    const ConfigFileIdentity& GetIdentity() const { return m_written; }

private:
    bool fail(const char* what, int err);
    bool openProfile();
    bool lockFile();
    bool canReplace() const;
    // allowUnnamed false: a named temporary file from the start.
    bool writeReplacing(const std::string& data, bool& tryInPlace, bool allowUnnamed = true);
    bool writeInPlace(const std::string& data);
    void removeStaleTemporaries();

    String m_target;     // the file itself, links followed
    String m_dirPath;    // its directory
    std::string m_name;  // its name in that directory
    UniqueFd m_dir;      // the directory, opened to name files relative to it
    UniqueFd m_lock;     // the lock file, when one could be opened
    UniqueFd m_file;     // the profile, when it exists
    struct stat m_stat {};
    bool m_readable = false;  // m_file was opened for reading too
    ConfigFileContent m_current;
    ConfigFileIdentity m_written;
    String m_error;
};
