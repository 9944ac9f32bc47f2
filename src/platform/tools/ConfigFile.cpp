#include "platform/tools/ConfigFile.hpp"

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <random>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Other savers hold a lock for the length of one write; longer than this
// means a program that hangs, and the save is refused rather than hung.
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr const char* kTempInfix = ".saving-";
constexpr std::size_t kTempRandom = 6;

// An open-file-description lock (F_OFD_*) belongs to the descriptor, so it
// also holds between two profiles of one process and is not dropped when
// another descriptor on the same file is closed.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

bool lockWhole(int fd, short type) {
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        if (::fcntl(fd, kSetLock, &fl) == 0) return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= deadline) {
            errno = EAGAIN;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

String reason(const char* what, int err) { return String(what) + ": " + std::strerror(err); }

int writeAllAt(int fd, const std::string& data, off_t at) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(fd, data.data() + done, data.size() - done, at + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Reads the regular file open on fd from its start into c; a shared lock
// keeps an in-place save from being read half-way.
void readOpened(int fd, ConfigFileContent& c, bool lockShared) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        c.error = reason("cannot be examined", errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        c.error = "it is a directory";
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        c.error = "it is not a regular file (a FIFO, a device or a socket cannot hold a profile)";
        return;
    }
    const String tooLarge = "it is larger than " + String::CreateFromInt(ConfigFile::MaxSize >> 20) +
                            " MiB, far more than a profile holds";
    if (static_cast<std::size_t>(st.st_size) > ConfigFile::MaxSize) {
        c.error = tooLarge;
        return;
    }
    if (lockShared) lockWhole(fd, F_RDLCK);  // read anyway when it cannot be had
    std::string data;
    std::vector<char> buf(65536);
    for (;;) {
        ssize_t n = ::pread(fd, buf.data(), buf.size(), static_cast<off_t>(data.size()));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            c.error = reason("cannot be read", errno);
            return;
        }
        data.append(buf.data(), static_cast<std::size_t>(n));
        if (data.size() > ConfigFile::MaxSize) {
            c.error = tooLarge;
            return;
        }
    }
    if (data.find('\0') != std::string::npos) {
        c.error = "it holds NUL bytes, so it is a binary file and not a profile";
        return;
    }
    ::fstat(fd, &st);
    c.identity = ConfigFileIdentity::Of(st);
    c.data = std::move(data);
}

void splitPath(const String& path, String& dir, std::string& name) {
    std::string_view p = path.view();
    std::size_t slash = p.rfind('/');
    if (slash == std::string_view::npos) {
        dir = ".";
        name = std::string(p);
    } else {
        dir = slash == 0 ? String("/") : String(p.substr(0, slash));
        name = std::string(p.substr(slash + 1));
    }
}

bool isOwnGroup(gid_t gid) {
    if (gid == ::getegid()) return true;
    int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    n = ::getgroups(n, groups.data());
    for (int i = 0; i < n; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

std::string randomSuffix() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string s;
    for (std::size_t i = 0; i < kTempRandom; ++i) s += alphabet[pick(engine)];
    return s;
}

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

}  // namespace

ConfigFileIdentity ConfigFileIdentity::Of(const struct stat& st) {
    ConfigFileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

bool ConfigFileIdentity::operator==(const ConfigFileIdentity& o) const {
    if (exists != o.exists) return false;
    return !exists || (device == o.device && inode == o.inode && size == o.size &&
                       modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec);
}

ConfigFileContent ConfigFile::Read(const String& path) {
    ConfigFileContent c;
    UniqueFd fd(::open(path.GetBuffer(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT && errno != ENOTDIR) c.error = reason("cannot be opened", errno);
        return c;
    }
    readOpened(fd.Get(), c, true);
    return c;
}

String ConfigFile::ResolveLinks(const String& path) {
    String p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.GetBuffer(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = ::readlink(p.GetBuffer(), buf.data(), buf.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return p;
        String target{std::string_view(buf.data(), static_cast<std::size_t>(n))};
        if (target.GetChar(0) != '/') {
            String dir;
            std::string name;
            splitPath(p, dir, name);
            target = dir + "/" + target;
        }
        p = target;
    }
    return p;
}

bool ConfigFile::IsWritable(const String& path) {
    if (path.IsEmpty()) return false;
    String target = ResolveLinks(path);
    struct stat st {};
    if (::stat(target.GetBuffer(), &st) == 0)
        return S_ISREG(st.st_mode) && ::faccessat(AT_FDCWD, target.GetBuffer(), W_OK, AT_EACCESS) == 0;
    if (errno != ENOENT) return false;
    String dir;
    std::string name;
    splitPath(target, dir, name);
    return ::stat(dir.GetBuffer(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::faccessat(AT_FDCWD, dir.GetBuffer(), W_OK | X_OK, AT_EACCESS) == 0;
}

ConfigFile::ConfigFile(const String& path) : m_target(ResolveLinks(path)) {
    splitPath(m_target, m_dirPath, m_name);
}

bool ConfigFile::fail(const char* what, int err) {
    m_error = reason(what, err);
    return false;
}

bool ConfigFile::lockFile() {
    struct stat st {};
    const bool exists = ::fstatat(m_dir.Get(), m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    const std::string lockName = m_name + ".lock";
    for (int tries = 0; tries < 10 && !m_lock; ++tries) {
        m_lock.Reset(::openat(m_dir.Get(), lockName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
        if (m_lock || errno != ENOENT) break;
        // Made with the profile's read and write bits and group, so that
        // whoever may write the profile may take its lock.
        m_lock.Reset(::openat(m_dir.Get(), lockName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0644));
        if (m_lock && exists) {
            if (::fchown(m_lock.Get(), static_cast<uid_t>(-1), st.st_gid) != 0) { /* not ours to give */ }
            ::fchmod(m_lock.Get(), st.st_mode & 0666);
        }
        if (!m_lock && errno != EEXIST) break;
    }
    // Without a lock file (a directory this user may not write, a lock file
    // that is not ours) the lock on the profile itself still holds.
    if (m_lock && !lockWhole(m_lock.Get(), F_WRLCK))
        return fail("another program keeps its lock file locked", errno);
    return true;
}

bool ConfigFile::openProfile() {
    // A saver that replaced the file while this one waited for its lock left
    // a new file under the name: the lock must be on the file the name has.
    for (int tries = 0; tries < 100; ++tries) {
        m_readable = true;
        m_file.Reset(::openat(m_dir.Get(), m_name.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        if (!m_file && errno == EACCES) {
            m_readable = false;
            m_file.Reset(::openat(m_dir.Get(), m_name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        }
        if (!m_file) {
            if (errno == ENOENT) return true;  // a new file
            if (errno == EACCES || errno == EROFS) return fail("the file is read-only", errno);
            if (errno == EISDIR) return fail("it is a directory", errno);
            return fail("cannot be opened for writing", errno);
        }
        if (::fstat(m_file.Get(), &m_stat) != 0) return fail("cannot be examined", errno);
        if (!S_ISREG(m_stat.st_mode)) return fail("it is not a regular file", EINVAL);
        if (!lockWhole(m_file.Get(), F_WRLCK)) return fail("another program keeps it locked", errno);
        struct stat now {};
        if (::fstatat(m_dir.Get(), m_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == m_stat.st_dev &&
            now.st_ino == m_stat.st_ino) {
            ::fstat(m_file.Get(), &m_stat);
            return true;
        }
        m_file.Reset();
    }
    return fail("it keeps being replaced by another program", EAGAIN);
}

bool ConfigFile::Lock(bool useLockFile) {
    m_dir.Reset(::open(m_dirPath.GetBuffer(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!m_dir) return fail("cannot open its directory", errno);
    return (!useLockFile || lockFile()) && openProfile();
}

ConfigFileContent ConfigFile::ReadLocked() {
    m_current = ConfigFileContent();
    if (!m_file) return m_current;
    if (!m_readable) {
        m_current.error = reason("cannot be read", EACCES);
        return m_current;
    }
    readOpened(m_file.Get(), m_current, false);
    return m_current;
}

bool ConfigFile::canReplace() const {
    if (::faccessat(m_dir.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) return false;
    if (!m_file) return true;
    // A second name would keep the old content; another owner or a group
    // this user is not in cannot be given to a new file.
    if (m_stat.st_nlink != 1) return false;
    if (::geteuid() == 0) return true;
    return m_stat.st_uid == ::geteuid() && isOwnGroup(m_stat.st_gid);
}

void ConfigFile::removeStaleTemporaries() {
    // Every saver that makes temporary files holds the lock file's lock
    // while they exist, so one found under that lock was left by a save
    // that was killed.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(::openat(m_dir.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!dir) return;
    const std::string prefix = m_name + kTempInfix;
    while (struct dirent* e = ::readdir(dir.get())) {
        std::string_view n = e->d_name;
        if (n.size() == prefix.size() + kTempRandom && n.substr(0, prefix.size()) == prefix)
            ::unlinkat(m_dir.Get(), e->d_name, 0);
    }
}

bool ConfigFile::writeReplacing(const std::string& data, bool& tryInPlace, bool allowUnnamed) {
    if (m_lock && allowUnnamed) removeStaleTemporaries();
    // An unnamed file in the directory gets a name only for the moment
    // before the rename: a save killed while it writes leaves nothing.
    UniqueFd tmp(allowUnnamed ? ::openat(m_dir.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1);
    const bool unnamed = tmp.IsValid();
    std::string tmpName;
    for (int tries = 0; !unnamed && tries < 100; ++tries) {
        tmpName = m_name + kTempInfix + randomSuffix();
        tmp.Reset(::openat(m_dir.Get(), tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (tmp || errno != EEXIST) break;
    }
    if (!tmp) return fail("cannot create a temporary file beside it", errno);
    struct Unlinker {
        int dir;
        const std::string& name;
        bool armed;
        ~Unlinker() {
            if (armed && !name.empty()) ::unlinkat(dir, name.c_str(), 0);
        }
    } guard{m_dir.Get(), tmpName, true};

    if (m_file) {
        if (::fchown(tmp.Get(), ::geteuid() == 0 ? m_stat.st_uid : static_cast<uid_t>(-1), m_stat.st_gid) != 0) {
            // checked below
        }
        if (::fchmod(tmp.Get(), m_stat.st_mode & 07777) != 0) {
            tryInPlace = true;
            return fail("cannot give the new file the old one's permissions", errno);
        }
        struct stat st {};
        if (::fstat(tmp.Get(), &st) != 0 || st.st_uid != m_stat.st_uid || st.st_gid != m_stat.st_gid ||
            (st.st_mode & 07777) != (m_stat.st_mode & 07777)) {
            tryInPlace = true;
            return fail("a new file would not keep the old one's owner, group and mode", EPERM);
        }
    }
    if (int err = writeAllAt(tmp.Get(), data, 0)) return fail("cannot write", err);
    if (::fsync(tmp.Get()) != 0) return fail("cannot flush to disk", errno);
    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(tmp.Get());
        for (int tries = 0; tries < 100; ++tries) {
            tmpName = m_name + kTempInfix + randomSuffix();
            if (::linkat(AT_FDCWD, self.c_str(), m_dir.Get(), tmpName.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            int err = errno;
            tmpName.clear();
            // Without /proc an unnamed file cannot be linked: a named one then.
            if (err != EEXIST) return writeReplacing(data, tryInPlace, false);
        }
        if (tmpName.empty()) return fail("cannot give the temporary file a name", EEXIST);
    }
    if (::renameat(m_dir.Get(), tmpName.c_str(), m_dir.Get(), m_name.c_str()) != 0)
        return fail("cannot replace the old file", errno);
    guard.armed = false;
    struct stat st {};
    ::fstat(tmp.Get(), &st);
    m_written = ConfigFileIdentity::Of(st);
    ::fsync(m_dir.Get());  // makes the rename itself durable
    return true;
}

bool ConfigFile::writeInPlace(const std::string& data) {
    const int fd = m_file.Get();
    const std::string& old = m_current.data;
    auto restore = [&] {
        writeAllAt(fd, old, 0);
        if (::ftruncate(fd, static_cast<off_t>(old.size())) == 0) ::fsync(fd);
    };
    // Room first: a full disk then fails before the old content is touched.
    if (data.size() > static_cast<std::size_t>(m_stat.st_size) &&
        ::fallocate(fd, 0, 0, static_cast<off_t>(data.size())) != 0 && errno != EOPNOTSUPP && errno != ENOSYS) {
        int err = errno;
        if (::ftruncate(fd, m_stat.st_size) != 0) { /* the size stayed */ }
        return fail("no room for the new content", err);
    }
    if (int err = writeAllAt(fd, data, 0)) {
        restore();
        return fail("cannot write", err);
    }
    if (::ftruncate(fd, static_cast<off_t>(data.size())) != 0) {
        int err = errno;
        restore();
        return fail("cannot cut the file to its new length", err);
    }
    if (::fsync(fd) != 0) return fail("cannot flush to disk", errno);
    struct stat st {};
    ::fstat(fd, &st);
    m_written = ConfigFileIdentity::Of(st);
    return true;
}

bool ConfigFile::Write(const std::string& data) {
    m_error = String();
    if (m_file && !canReplace()) return writeInPlace(data);
    bool tryInPlace = false;
    if (writeReplacing(data, tryInPlace)) return true;
    return tryInPlace && m_file && writeInPlace(data);
}
