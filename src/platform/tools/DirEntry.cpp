/*
 * Holds a path as text and offers two groups of operations on it: splitting and joining, which
 * work on the string alone, and file system calls, which look at the disk afresh each time. The
 * text is kept free of doubled and trailing slashes, and the splitting code relies on that when it
 * searches for the last '/'. Copying goes through ReplaceWith, which fills a temporary file beside
 * the target and renames it over the target at the end.
 */
#include "platform/tools/DirEntry.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Turns "//a///b/" into "/a/b" and an empty path into ".". A lone "/" survives because trimming
// stops at one character; "." and ".." parts are left as they are.
String normalise(const String& path) {
    if (path.IsEmpty()) return String(".");
    std::string s;
    s.reserve(path.Len());
    for (char c : path.view()) {
        if (c == '/' && !s.empty() && s.back() == '/') continue;
        s += c;
    }
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return String(std::move(s));
}

// Empty parts are dropped, so "/a/b" and "a/b" give the same list; whoever needs to know that the
// path was absolute must ask separately.
std::vector<std::string> components(const String& path) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : path.view()) {
        if (c == '/') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

DirEntry::DirEntry(const String& path) : m_path(normalise(path)) {}

String DirEntry::GetName() const {
    if (m_path == "/") return String();
    std::size_t p = m_path.SearchBackward('/');
    return p == String::NotFound ? m_path : m_path.Copy(p + 1);
}

// A separator at position 0 does not count, so ".profile" is all base and has no extension;
// "a.tar.gz" splits at the last dot into "a.tar" and "gz".
String DirEntry::GetBase(char sep) const {
    String name = GetName();
    std::size_t p = name.SearchBackward(sep);
    return (p == String::NotFound || p == 0) ? name : name.Copy(0, p);
}

String DirEntry::GetExtension(char sep) const {
    String name = GetName();
    std::size_t p = name.SearchBackward(sep);
    return (p == String::NotFound || p == 0) ? String() : name.Copy(p + 1);
}

void DirEntry::SetExtension(const String& ext, char sep) {
    String base = GetBase(sep);
    SetName(ext.IsEmpty() ? base : base + String(sep) + ext);
}

// Copying p + 1 characters keeps the slash, so renaming "/a" to "b" gives "/b".
void DirEntry::SetName(const String& name) {
    std::size_t p = m_path.SearchBackward('/');
    if (p == String::NotFound) m_path = normalise(name);
    else m_path = normalise(m_path.Copy(0, p + 1) + name);
}

// "/" is its own parent, and so is ".", which is what ends the climb in MakeDir.
DirEntry DirEntry::GetPath() const {
    if (m_path == "/") return DirEntry(String("/"));
    std::size_t p = m_path.SearchBackward('/');
    if (p == String::NotFound) return DirEntry(String("."));
    if (p == 0) return DirEntry(String("/"));
    return DirEntry(m_path.Copy(0, p));
}

String DirEntry::CutName() {
    // Read first, because the next step overwrites the path the name comes from.
    String name = GetName();
    *this = GetPath();
    return name;
}

// An absolute component replaces the whole path, and one added to "." stands alone without a "./"
// in front. Adding to "/" makes "//x" for a moment, which normalise reduces to "/x".
DirEntry& DirEntry::operator+=(const String& component) {
    if (component.IsEmpty()) return *this;
    if (component.GetChar(0) == '/') m_path = normalise(component);
    else if (m_path == ".") m_path = normalise(component);
    else m_path = normalise(m_path + "/" + component);
    return *this;
}

bool DirEntry::ToAbs() {
    String base;
    if (!IsAbs()) {
        std::vector<char> buf(4096);
        if (!getcwd(buf.data(), buf.size())) return false;
        base = String(buf.data());
    }
    std::vector<std::string> out;
    // For a path that is already absolute, base is empty and adds no parts. With a current
    // directory of /home/u, "../x/./y" becomes /home/x/y; a ".." at the root is ignored. This is
    // done on the text alone, without looking at symbolic links.
    for (const String& part : {base, m_path}) {
        for (std::string& c : components(part)) {
            if (c == ".") continue;
            if (c == "..") {
                if (!out.empty()) out.pop_back();
                continue;
            }
            out.push_back(std::move(c));
        }
    }
    std::string s;
    for (const std::string& c : out) s += "/" + c;
    m_path = s.empty() ? String("/") : String(std::move(s));
    return true;
}

std::size_t DirEntry::Level() const {
    return components(m_path).size();
}

String DirEntry::operator[](std::size_t n) const {
    std::vector<std::string> c = components(m_path);
    return n < c.size() ? String(c[n]) : String();
}

bool DirEntry::Exists() const {
    struct stat st {};
    return ::stat(m_path.GetBuffer(), &st) == 0;
}

bool DirEntry::IsDirectory() const {
    struct stat st {};
    return ::stat(m_path.GetBuffer(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DirEntry::IsRegularFile() const {
    struct stat st {};
    return ::stat(m_path.GetBuffer(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirEntry::MakeDir() const {
    if (IsDirectory()) return true;
    DirEntry parent = GetPath();
    // The parent's result is not checked, since the mkdir below fails when the parent is still
    // missing.
    if (!(parent == *this) && !parent.IsDirectory()) parent.MakeDir();
    // The second IsDirectory turns a directory that someone else made in the meantime into
    // success.
    return ::mkdir(m_path.GetBuffer(), 0777) == 0 || IsDirectory();
}

int DirEntry::MoveTo(const DirEntry& target) const {
    return ::rename(m_path.GetBuffer(), target.m_path.GetBuffer()) == 0 ? 0 : errno;
}

int DirEntry::Kill() const {
    if (::unlink(m_path.GetBuffer()) == 0) return 0;
    int err = errno;
    // unlink refuses directories with one of these codes; rmdir then removes the directory only if
    // it is empty, and its own error is the one reported.
    if (err == EISDIR || err == EPERM) {
        if (::rmdir(m_path.GetBuffer()) == 0) return 0;
        err = errno;
    }
    return err;
}

int DirEntry::CopyTo(const DirEntry& target) const {
    const UniqueFd in(::open(m_path.GetBuffer(), O_RDONLY | O_CLOEXEC));
    if (!in) return errno;
    struct stat st {};
    if (::fstat(in.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    // The source is open and known to be a regular file before a temporary file is made. The
    // callback returns 0 at end of input or an errno value, which makes ReplaceWith drop the copy.
    return target.ReplaceWith([&](const UniqueFd& out) {
        std::vector<char> buf(1 << 16);
        for (;;) {
            ssize_t n = ::read(in.Get(), buf.data(), buf.size());
            if (n == 0) return 0;
            if (n < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (int err = out.WriteAll(buf.data(), static_cast<std::size_t>(n))) return err;
        }
    });
}

int DirEntry::ReplaceWith(const std::function<int(const UniqueFd& out)>& fill) const {
    DirEntry dir = GetPath();
    // Placed in the target's own directory because rename cannot cross file systems.
    DirEntry temp = TempName(&dir);
    UniqueFd out(::open(temp.m_path.GetBuffer(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!out) return errno;
    int err = fill(out);
    // The data is flushed before the rename, so the target's name does not come to stand for
    // content that is still unwritten. The first error is the one kept, and after an error the
    // rename is skipped and the temporary file removed.
    if (!err && ::fsync(out.Get()) != 0) err = errno;
    if (int closed = out.Close(); closed && !err) err = closed;
    if (!err && ::rename(temp.m_path.GetBuffer(), m_path.GetBuffer()) != 0) err = errno;
    if (err) ::unlink(temp.m_path.GetBuffer());
    return err;
}

namespace {

// Where temporary files go: the given directory, else TMPDIR, else /tmp.
String tempDirectory(const DirEntry* inDir) {
    if (inDir) return inDir->GetFull();
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? String(t) : String("/tmp");
}

}  // namespace

DirEntry DirEntry::TempName(const DirEntry* inDir) {
    static std::atomic<unsigned> counter{0};
    const String dir = tempDirectory(inDir);
    for (;;) {
        // The process id separates processes and the counter separates calls within one. Nothing
        // is created here, so ReplaceWith opens the name with O_EXCL.
        String name = dir + "/kst" + String::CreateFromInt(getpid()) + "_" +
                      String::CreateFromInt(counter.fetch_add(1)) + "_" +
                      String::CreateFromInt(std::rand() % 100000);
        DirEntry d(name);
        struct stat st {};
        // lstat rather than stat, so that a dangling link counts as a name in use.
        if (::lstat(d.m_path.GetBuffer(), &st) != 0) return d;
    }
}

int DirEntry::CreateTempFile(DirEntry& path, UniqueFd& file, const String& extension, const DirEntry* inDir) {
    const String dir = tempDirectory(inDir);
    String suffix = extension.IsEmpty() ? String() : "." + extension;
    std::string name = (dir + "/kstXXXXXX" + suffix).str();
    // Replaces the X's inside name itself, so name holds the real path afterwards. The suffix
    // length includes the dot: "txt" gives 4. On failure path and file stay unchanged.
    int fd = ::mkostemps(name.data(), static_cast<int>(suffix.Len()), O_CLOEXEC);
    if (fd < 0) return errno;
    file.Reset(fd);
    path = DirEntry(String(name));
    return 0;
}

DirEntry DirEntry::CurrentDir() {
    std::vector<char> buf(4096);
    if (!getcwd(buf.data(), buf.size())) return DirEntry(String("."));
    return DirEntry(String(buf.data()));
}

bool DirEntry::SetCurrentDir(const DirEntry& dir) {
    return ::chdir(dir.m_path.GetBuffer()) == 0;
}
