#pragma once

#include "platform/printer/PPDLexer.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// The files one reading of a PPD takes in, and the printer name they state.
// The printer name scan and the full parse both go through these, so that
// they take in the same files and answer the same name.
namespace ppd {

// One reading takes in at most this many bytes, the file and its includes
// together; a file that alone is larger is refused.
constexpr std::size_t kMaxTotalSize = std::size_t(64) << 20;
// *Include: at most this many files besides the first, nested at most this
// deep, each file at most once.
constexpr int kMaxIncludedFiles = 32;
constexpr int kMaxIncludeDepth = 8;
// A printer name as written is at most this long (real ones stay below 100
// bytes); a longer one is no name.
constexpr std::size_t kMaxPrinterName = 255;

// Where the name scan reads a PPD's text from, a piece at a time.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes into to; 0 at the end or on an error.
    virtual std::size_t read(char* to, std::size_t n) = 0;
};

// An open regular file. Owns its descriptor.
class SourceFile : public ByteSource {
public:
    SourceFile() = default;
    ~SourceFile() override;
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // The size the file had when it was opened.
    std::size_t size() const { return m_nSize; }
    std::size_t read(char* to, std::size_t n) override;
    // Reads the whole file (size() bytes at most) into a new buffer, with
    // zero bytes after what was read (kTextPadding at least); answers the
    // bytes read.
    std::size_t readAll(std::unique_ptr<char[]>& out);

private:
    friend class SourceSet;
    int m_nFd = -1;
    std::size_t m_nSize = 0;
    std::size_t m_nRead = 0;
};

// The files of one reading: the first file and those its *Include
// statements name, each admitted at most once and within the bounds above.
class SourceSet {
public:
    // Opens the first file. False, with the reason in error(), when it is
    // no readable regular file or larger than kMaxTotalSize.
    bool openFirst(const std::string& path, SourceFile& file);
    // Opens the file that an *Include statement of the file including (read
    // at depth) names, relative to that file's directory. False when it is
    // missing or was cut; cuts are listed in cuts().
    bool openInclude(std::string_view name, const std::string& including, int depth, std::string& target,
                     SourceFile& file);

    const std::string& error() const { return m_aError; }
    // What was left out of the reading, one sentence each.
    const std::vector<std::string>& cuts() const { return m_aCuts; }

private:
    bool open(const std::string& path, SourceFile& file, std::string& why);

    std::vector<std::pair<dev_t, ino_t>> m_aSeen;
    std::size_t m_nBytes = 0;
    int m_nIncluded = 0;
    std::string m_aError;
    std::vector<std::string> m_aCuts;
};

// The printer name of a file: the first *NickName, else the first
// *ModelName, else the first *ShortNickName, decoded with the
// *LanguageEncoding in force where it stands. A name that runs past its
// line, is longer than kMaxPrinterName or holds control bytes is none.
class PrinterNameChoice {
public:
    // Takes note of a statement; only the three name keywords count.
    void offer(const Statement& st, std::string_view encoding);
    // For an unfinished statement (its value so far): true when it already
    // settles the name (a *NickName too long or past its line).
    bool offerUnfinished(const Statement& st);
    // True once a *NickName was seen: nothing later changes the name.
    bool settled() const { return m_aCandidates[0].seen; }
    // The name in UTF-8, or empty.
    std::string name() const;

private:
    struct Candidate {
        bool seen = false;
        bool usable = false;
        std::string value, encoding;
    };
    Candidate m_aCandidates[3];  // NickName, ModelName, ShortNickName
};

}  // namespace ppd
