#include "platform/tools/Config.hpp"

#include "platform/tools/DirEntry.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const String kLF("\n");
const String kCRLF("\r\n");

// Writes all of data to fd; 0 or errno.
int writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

void reportWriteFailure(const String& path, const char* what, int err) {
    std::fprintf(stderr, "kestrel: the profile %s was not written (%s: %s); the file keeps its old content\n",
                 path.GetBuffer(), what, std::strerror(err));
}

}  // namespace

Config::Config(const String& path) : m_path(path) {
    load();
}

Config::~Config() {
    if (m_modified) Flush();
}

void Config::load() {
    if (m_path.IsEmpty()) return;
    int fd = ::open(m_path.GetBuffer(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT && errno != ENOTDIR) m_readFailed = true;  // ENOTDIR: cannot exist
        return;
    }
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            m_readFailed = true;
            ::close(fd);
            return;
        }
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    m_read = true;

    std::size_t start = 0;
    while (start < data.size()) {
        std::size_t nl = data.find('\n', start);
        std::size_t end = nl == std::string::npos ? data.size() : nl;
        Line line;
        if (nl == std::string::npos) {
            line = parseLine(String(std::string_view(data).substr(start)));
        } else if (end > start && data[end - 1] == '\r') {
            line = parseLine(String(std::string_view(data).substr(start, end - 1 - start)));
            line.eol = kCRLF;
        } else {
            line = parseLine(String(std::string_view(data).substr(start, end - start)));
            line.eol = kLF;
        }
        m_lines.push_back(std::move(line));
        start = nl == std::string::npos ? data.size() : nl + 1;
    }
    if (!m_lines.empty() && m_lines.front().eol == kCRLF) m_lineEnd = ConfigLineEnd::CRLF;
}

Config::Line Config::parseLine(const String& text) {
    Line line;
    line.text = text;
    std::string_view s = text.view();
    std::size_t b = 0;
    while (b < s.size() && isBlank(s[b])) ++b;
    if (b == s.size() || s[b] == ';' || s[b] == '#') return line;
    if (s[b] == '[') {
        std::size_t close = s.find(']', b + 1);
        if (close != std::string_view::npos) {
            line.isGroup = true;
            line.group = TrimBlanks(s.substr(b + 1, close - b - 1));
        }
        return line;
    }
    std::size_t eq = s.find('=', b);
    if (eq == std::string_view::npos) return line;
    String key = TrimBlanks(s.substr(b, eq - b));
    if (key.IsEmpty()) return line;
    line.isKey = true;
    line.key = key;
    line.value = TrimBlanks(s.substr(eq + 1));
    return line;
}

bool Config::findGroup(const String& name, std::size_t& header, std::size_t& end) const {
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].isGroup && m_lines[i].group == name) {
            header = i;
            end = i + 1;
            while (end < m_lines.size() && !m_lines[end].isGroup) ++end;
            return true;
        }
    }
    return false;
}

const std::vector<std::size_t>& Config::keyLines() const {
    if (m_keysValid) return m_keys;
    m_keys.clear();
    std::size_t header = 0;
    std::size_t end = 0;
    if (findGroup(m_group, header, end)) {
        for (std::size_t i = header + 1; i < end; ++i)
            if (m_lines[i].isKey) m_keys.push_back(i);
    }
    m_keysValid = true;
    return m_keys;
}

std::size_t Config::findKey(const String& key) const {
    for (std::size_t i : keyLines())
        if (m_lines[i].key == key) return i;
    return NotFound;
}

bool Config::HasGroup(const String& name) const {
    std::size_t h = 0;
    std::size_t e = 0;
    return findGroup(name, h, e);
}

std::vector<const String*> Config::groupNames() const {
    std::vector<const String*> names;
    for (const Line& l : m_lines) {
        if (l.isGroup && std::none_of(names.begin(), names.end(), [&](const String* s) { return *s == l.group; }))
            names.push_back(&l.group);
    }
    return names;
}

std::uint16_t Config::GetGroupCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(groupNames().size(), UINT16_MAX));
}

String Config::GetGroupName(std::uint16_t index) const {
    std::vector<const String*> names = groupNames();
    return index < names.size() ? *names[index] : String();
}

void Config::DeleteGroup(const String& name) {
    std::size_t header = 0;
    std::size_t end = 0;
    while (findGroup(name, header, end)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                      m_lines.begin() + static_cast<std::ptrdiff_t>(end));
        linesChanged();
        m_modified = true;
    }
}

String Config::ReadKey(const String& key) const {
    std::size_t i = findKey(key);
    return i == NotFound ? String() : m_lines[i].value;
}

String Config::ReadKey(const String& key, const String& defaultValue) const {
    std::size_t i = findKey(key);
    return i == NotFound ? defaultValue : m_lines[i].value;
}

bool Config::HasKey(const String& key) const {
    return findKey(key) != NotFound;
}

std::uint16_t Config::GetKeyCount() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(keyLines().size(), UINT16_MAX));
}

String Config::GetKeyName(std::uint16_t index) const {
    const std::vector<std::size_t>& keys = keyLines();
    return index < keys.size() ? m_lines[keys[index]].key : String();
}

String Config::ReadKey(std::uint16_t index) const {
    const std::vector<std::size_t>& keys = keyLines();
    return index < keys.size() ? m_lines[keys[index]].value : String();
}

bool Config::IsValidKey(const String& key) {
    if (key.IsEmpty()) return false;
    char first = key.GetChar(0);
    if (first == '[' || first == ';' || first == '#') return false;
    if (isBlank(first) || isBlank(key.GetChar(key.Len() - 1))) return false;
    return key.view().find_first_of("=\r\n") == std::string_view::npos;
}

const String& Config::newLineEnd() const {
    return m_lineEnd == ConfigLineEnd::CRLF ? kCRLF : kLF;
}

bool Config::WriteKey(const String& key, const String& value) {
    if (!IsValidKey(key) || value.view().find_first_of("\r\n") != std::string_view::npos)
        return false;
    // Blanks at the ends of a value are not part of it when the file is read
    // back, so they are not part of it in memory either.
    String stored = TrimBlanks(value.view());

    std::size_t existing = findKey(key);
    if (existing != NotFound) {
        Line& line = m_lines[existing];
        if (line.value == stored) return true;
        line.value = stored;
        line.text = key + "=" + stored;
        m_modified = true;
        return true;
    }

    Line line;
    line.isKey = true;
    line.key = key;
    line.value = stored;
    line.text = key + "=" + stored;
    line.eol = newLineEnd();

    std::size_t header = 0;
    std::size_t end = 0;
    if (findGroup(m_group, header, end)) {
        // After the group's last key (or its header): comments and blank
        // lines at the group's end stay in front of the next group.
        std::size_t at = header + 1;
        for (std::size_t i = header + 1; i < end; ++i)
            if (m_lines[i].isKey) at = i + 1;
        if (m_lines[at - 1].eol.IsEmpty()) m_lines[at - 1].eol = newLineEnd();
        if (at == m_lines.size()) line.eol = newLineEnd();
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
        linesChanged();
    } else {
        // A "[name]" line gives back only a name without ']', line ends and
        // blanks at either end: any other name would put the key in another
        // group once the file is read again.
        std::string_view g = m_group.view();
        if (g.find_first_of("]\r\n") != std::string_view::npos ||
            (!g.empty() && (isBlank(g.front()) || isBlank(g.back()))))
            return false;
        Line head;
        head.isGroup = true;
        head.group = m_group;
        head.text = "[" + m_group + "]";
        head.eol = newLineEnd();
        // A blank line keeps a new group apart from the one before it.
        if (!m_lines.empty() && !m_lines.back().text.IsEmpty()) {
            Line blank;
            blank.eol = newLineEnd();
            appendLine(std::move(blank));
        }
        appendLine(std::move(head));
        appendLine(std::move(line));
        linesChanged();
    }
    m_modified = true;
    return true;
}

void Config::appendLine(Line line) {
    if (!m_lines.empty() && m_lines.back().eol.IsEmpty()) m_lines.back().eol = newLineEnd();
    m_lines.push_back(std::move(line));
}

void Config::DeleteKey(const String& key) {
    for (std::size_t i = findKey(key); i != NotFound; i = findKey(key)) {
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        linesChanged();
        m_modified = true;
    }
}

void Config::SetLineEnd(ConfigLineEnd lineEnd) {
    m_lineEnd = lineEnd;
    const String& eol = newLineEnd();
    for (Line& l : m_lines) {
        if (!l.eol.IsEmpty() && l.eol != eol) {
            l.eol = eol;
            m_modified = true;
        }
    }
}

bool Config::Flush() {
    if (!m_modified) return true;
    if (!write()) return false;
    m_modified = false;
    return true;
}

bool Config::write() {
    if (m_path.IsEmpty()) {
        std::fprintf(stderr, "kestrel: a profile without a file name cannot be written\n");
        return false;
    }
    if (m_readFailed) {
        std::fprintf(stderr,
                     "kestrel: the profile %s could not be read, so it is not written over; "
                     "the changes made to it are lost\n",
                     m_path.GetBuffer());
        return false;
    }

    // A profile reached through a symbolic link is replaced where the link
    // points, so the link stays.
    String target = m_path;
    struct stat st {};
    if (::lstat(m_path.GetBuffer(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(m_path.GetBuffer(), nullptr);
        if (real) {
            target = String(real);
            std::free(real);
        }
    }
    bool existed = ::stat(target.GetBuffer(), &st) == 0;
    // A read-only file stays as it is, although the directory would let a
    // new file take its place.
    if (existed && ::access(target.GetBuffer(), W_OK) != 0) {
        reportWriteFailure(m_path, "the file is read-only", errno);
        return false;
    }

    std::string data;
    for (const Line& l : m_lines) {
        data += l.text.str();
        data += l.eol.str();
    }

    DirEntry dir = DirEntry(target).GetPath();
    DirEntry temp = DirEntry::TempName(&dir);
    int fd = ::open(temp.GetFull().GetBuffer(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        reportWriteFailure(m_path, "cannot create a temporary file beside it", errno);
        return false;
    }
    int err = 0;
    const char* step = "";
    if (existed) {
        // The new file takes the old one's owner (where this process may give
        // it) and permissions.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) { /* not ours to give: keep ours */ }
        if (::fchmod(fd, st.st_mode & 07777) != 0) {
            err = errno;
            step = "cannot give the new file the old one's permissions";
        }
    }
    if (!err && (err = writeAll(fd, data)) != 0) step = "cannot write";
    if (!err && ::fsync(fd) != 0) {
        err = errno;
        step = "cannot flush to disk";
    }
    if (::close(fd) != 0 && !err) {
        err = errno;
        step = "cannot close";
    }
    if (!err && ::rename(temp.GetFull().GetBuffer(), target.GetBuffer()) != 0) {
        err = errno;
        step = "cannot replace the old file";
    }
    if (err) {
        ::unlink(temp.GetFull().GetBuffer());
        reportWriteFailure(m_path, step, err);
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dir.GetFull().GetBuffer(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    m_read = true;
    return true;
}
