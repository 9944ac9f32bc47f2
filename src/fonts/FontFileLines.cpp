/*
 * Turns block reads of a font file into lines: Next consumes the bytes between m_pos and m_end and
 * calls fill once the two meet. A descriptor that is not open stands for both an unusable file and
 * the end of the data.
 */
#include "fonts/FontFileLines.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ReadSize = 16 * 1024;

}  // namespace

FontFileLines::FontFileLines(const String& path) : m_buf(ReadSize) {
    // O_NONBLOCK keeps the open itself from waiting on a FIFO without a writer; fstat then checks
    // the very file that was opened.
    UniqueFd fd(::open(path.GetBuffer(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    m_fd = std::move(fd);
}

bool FontFileLines::fill() {
    if (!m_fd) return false;
    ssize_t n;
    do {
        n = ::read(m_fd.Get(), m_buf.data(), m_buf.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        m_fd.Reset();
        return false;
    }
    m_pos = 0;
    m_end = static_cast<std::size_t>(n);
    return true;
}

bool FontFileLines::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (m_pos == m_end && !fill()) return any;
        any = true;
        const char* start = m_buf.data() + m_pos;
        const std::size_t avail = m_end - m_pos;
        std::size_t i = 0;
        while (i < avail && start[i] != '\n' && start[i] != '\r') ++i;
        const std::size_t take = std::min(i, MaxLine - line.size());
        line.append(start, take);
        m_pos += take;
        if (take < i || line.size() == MaxLine) return true;  // a piece of a long line
        // One byte is consumed here, so "\r\n" ends a line and then yields an empty one.
        if (i < avail) {
            ++m_pos;  // the line end
            return true;
        }
    }
}

bool ParenthesisedValue(const std::string& line, String& value) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos) return false;
    const std::size_t close = line.find_first_of("()", open + 1);
    // "/FullName (Times (Roman))" gives "Times ".
    value = String(line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
    return true;
}
