/*
 * Opens a PPD file and its includes under shared limits, reads their bytes, and picks the printer
 * name from the statements a caller feeds in. SourceSet admits a file by opening it and recording
 * its identity and size; only then does SourceFile have a size to read up to, and it closes the
 * descriptor when destroyed. PrinterNameChoice collects candidates as statements arrive and does
 * the decoding only when the name is asked for.
 */
#include "platform/printer/PPDSource.hpp"

#include "platform/printer/PPDIndex.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ppd {

// ---------------------------------------------------------------------------
// SourceFile

SourceFile::~SourceFile() {
    if (m_nFd >= 0)
        ::close(m_nFd);
}

std::size_t SourceFile::read(char* to, std::size_t n) {
    // Never more than the size it had when it was admitted.
    n = std::min(n, m_nSize - m_nRead);
    if (m_nFd < 0 || n == 0)
        return 0;
    ssize_t got;
    do
        got = ::read(m_nFd, to, n);
    while (got < 0 && errno == EINTR);
    // End of file and a read error both come back as 0, so callers simply stop with what they
    // have.
    if (got <= 0)
        return 0;
    m_nRead += static_cast<std::size_t>(got);
    return static_cast<std::size_t>(got);
}

std::size_t SourceFile::readAll(std::unique_ptr<char[]>& out) {
    // Not a std::string: its resize would first fill every byte with zero.
    // The padding after the text lets names be hashed in words.
    out.reset(new char[m_nSize + kTextPadding]);
    std::size_t got = 0;
    // A single read may deliver less than asked for; 0 ends the loop early when the file has
    // shrunk since it was opened.
    while (got < m_nSize) {
        std::size_t n = read(out.get() + got, m_nSize - got);
        if (n == 0)
            break;
        got += n;
    }
    // Clears the padding and also whatever part of the announced size was never delivered.
    std::memset(out.get() + got, 0, m_nSize + kTextPadding - got);
    return got;
}

// ---------------------------------------------------------------------------
// SourceSet

bool SourceSet::open(const std::string& path, SourceFile& file, std::string& why) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
    // below like every other file that is not a regular file.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    // Handed over before the checks, so that the destructor of file closes the descriptor on every
    // refusal below.
    file.m_nFd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + ": not a regular file";
        return false;
    }
    // Device and inode identify the file itself, so another spelling of the path or a symbolic
    // link counts as a repeat, and an include cycle ends here.
    auto id = std::make_pair(st.st_dev, st.st_ino);
    if (std::find(m_aSeen.begin(), m_aSeen.end(), id) != m_aSeen.end()) {
        why = path + ": included once already";
        return false;
    }
    file.m_nSize = static_cast<std::size_t>(st.st_size);
    // Subtracting keeps the test free of overflow: m_nBytes grows only after passing it, so it
    // never exceeds the limit.
    if (file.m_nSize > kMaxTotalSize - m_nBytes) {
        why = path + ": " + std::to_string(file.m_nSize) + " bytes, more than the " +
              std::to_string(kMaxTotalSize >> 20) + " MiB a PPD may have with its includes";
        return false;
    }
    m_nBytes += file.m_nSize;
    m_aSeen.push_back(id);
    return true;
}

bool SourceSet::openFirst(const std::string& path, SourceFile& file) { return open(path, file, m_aError); }

bool SourceSet::openInclude(std::string_view name, const std::string& including, int depth, std::string& target,
                            SourceFile& file) {
    if (name.empty())
        return false;
    if (name.front() == '/') {
        target = std::string(name);
    } else {
        // The name is relative to the including file's directory: "b.ppd" included from "/x/a.ppd"
        // gives "/x/b.ppd".
        std::size_t slash = including.rfind('/');
        target = slash == std::string::npos ? std::string() : including.substr(0, slash + 1);
        target += name;
    }
    std::string why;
    if (depth >= kMaxIncludeDepth)
        why = target + ": includes nested more than " + std::to_string(kMaxIncludeDepth) + " deep";
    else if (m_nIncluded >= kMaxIncludedFiles)
        why = target + ": more than " + std::to_string(kMaxIncludedFiles) + " included files";
    else if (open(target, file, why)) {
        ++m_nIncluded;
        return true;
    }
    m_aCuts.push_back("*Include of " + why + ": left out");
    return false;
}

// ---------------------------------------------------------------------------
// PrinterNameChoice

namespace {

bool fitsOneLine(std::string_view value) {
    return value.size() <= kMaxPrinterName && value.find_first_of("\r\n") == std::string_view::npos;
}

// The index is also the rank: name() looks at the lowest one first.
int candidateIndex(std::string_view keyword) {
    if (keyword == "NickName")
        return 0;
    if (keyword == "ModelName")
        return 1;
    if (keyword == "ShortNickName")
        return 2;
    return -1;
}

}  // namespace

void PrinterNameChoice::offer(const Statement& st, std::string_view encoding) {
    int i = candidateIndex(st.keyword);
    if (i < 0 || m_aCandidates[i].seen)
        return;
    Candidate& c = m_aCandidates[i];
    // Set even when the value is unusable, so a later line with the same keyword cannot replace
    // the first.
    c.seen = true;
    c.usable = fitsOneLine(st.value);
    if (c.usable) {
        c.value = std::string(st.value);
        c.encoding = std::string(encoding);
    }
}

bool PrinterNameChoice::offerUnfinished(const Statement& st) {
    if (st.keyword != "NickName" || settled() || fitsOneLine(st.value))
        return false;
    // Marks the top-ranked candidate as seen but unusable, which fixes the answer of name() as
    // empty.
    m_aCandidates[0].seen = true;
    m_aCandidates[0].usable = false;
    return true;
}

std::string PrinterNameChoice::name() const {
    for (const Candidate& c : m_aCandidates) {
        if (!c.seen)
            continue;
        // The best-ranked candidate seen decides alone: an overlong NickName gives an empty name
        // even if ModelName is fine.
        if (!c.usable)
            return std::string();
        std::string name = toUtf8(decodeHex(c.value), c.encoding);
        // Checked after decoding, because hex substrings can yield control bytes that the raw
        // value did not show.
        return hasControlByte(name) ? std::string() : name;
    }
    return std::string();
}

}  // namespace ppd
