#include "afm/GhostscriptEncoding.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afm/EncodingTable.hpp"

extern char** environ;

namespace kestrel {

namespace {

const char* const EncodingProgram =
    "/printencoding { findfont setfont () = (FontName ) print currentfont /FontName get = "
    "currentfont /Encoding get { = } forall } bind def /KestrelImportFont printencoding quit\n";

const char* const FontNameLine = "FontName KestrelImportFont";

// A private directory holding the Fontmap; removed with its file when done.
class FontmapDir {
public:
    explicit FontmapDir(const String& fontPath) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-enc-XXXXXX";
        if (!mkdtemp(templ.data())) return;
        m_dir = templ;
        m_map = m_dir + "/Fontmap";
        std::FILE* f = std::fopen(m_map.c_str(), "wx");
        if (!f) return;
        String line = fontmapLine(fontPath);
        bool ok = std::fwrite(line.GetBuffer(), 1, line.Len(), f) == line.Len();
        ok = std::fclose(f) == 0 && ok;
        m_ready = ok;
    }
    ~FontmapDir() {
        if (!m_map.empty()) ::unlink(m_map.c_str());
        if (!m_dir.empty()) ::rmdir(m_dir.c_str());
    }
    FontmapDir(const FontmapDir&) = delete;
    FontmapDir& operator=(const FontmapDir&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_map;
    bool m_ready = false;
};

// Writes all of text to fd; a reader that went away must not kill us with
// SIGPIPE, so the signal is ignored while writing.
void writeAll(int fd, const char* text) {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old);
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = ::write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
    sigaction(SIGPIPE, &old, nullptr);
}

// Fills the table from Ghostscript's output; true when the FontName line of
// KestrelImportFont was seen.
bool readListing(std::FILE* out, char** table) {
    char buf[256];
    bool seenName = false;
    int code = 0;
    while (code < EncodingSize && std::fgets(buf, sizeof buf, out)) {
        std::size_t len = std::strlen(buf);
        if (len > 0 && buf[len - 1] == '\n') buf[--len] = '\0';
        if (!seenName) {
            seenName = std::strncmp(buf, FontNameLine, std::strlen(FontNameLine)) == 0;
            continue;
        }
        if (std::strncmp(buf, ".notdef", 7) != 0) {
            table[code] = static_cast<char*>(std::malloc(len + 1));
            if (!table[code]) return false;
            std::memcpy(table[code], buf, len + 1);
        }
        ++code;
    }
    return seenName;
}

}  // namespace

String fontmapLine(const String& fontPath) {
    std::string escaped;
    for (char c : fontPath.view()) {
        if (c == '\\' || c == '(' || c == ')') escaped += '\\';
        escaped += c;
    }
    return String("/KestrelImportFont (" + escaped + ");\n");
}

char** encodingFromGhostscript(const DirEntry& fontFile) {
    FontmapDir dir(fontFile.Abs().GetFull());
    if (!dir.IsReady()) return nullptr;

    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    if (pipe2(toChild, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return nullptr;
    }

    std::string include = "-I" + dir.Path();
    char* argv[] = {const_cast<char*>("gs"), const_cast<char*>("-q"),
                    const_cast<char*>("-dNODISPLAY"), include.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "gs", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (spawned != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return nullptr;
    }

    writeAll(toChild[1], EncodingProgram);
    ::close(toChild[1]);

    char** table = createEncodingTable();
    bool seenName = false;
    std::FILE* out = ::fdopen(fromChild[0], "r");
    if (out) {
        if (table) seenName = readListing(out, table);
        std::fclose(out);
    } else {
        ::close(fromChild[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!seenName) {
        releaseEncodingTable(table);
        return nullptr;
    }
    return table;
}

}  // namespace kestrel
