#pragma once

#include "platform/printer/PPDSource.hpp"
#include "platform/tools/DirEntry.hpp"

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// PPD files kept in gzip archives ("*.ppd.gz"), as the system's driver
// packages keep most of theirs.
namespace ppd {

// True when the path names a compressed PPD: its name ends in ".gz", in any
// letter case.
bool isCompressed(std::string_view path);

// The text of a gzip archive, inflated as it is read: reading the start of
// the text reads only the start of the archive. Members written one after
// another into one file are read as one text, as gzip reads them. An
// archive that is cut short, damaged (its check sums fail), no gzip archive
// at all or whose text runs past the limit ends the text with a failure.
class GzipReader : public ByteSource {
public:
    // Reads the archive from file (not owned; it outlives the reader); the
    // text may have at most limit bytes.
    explicit GzipReader(ByteSource& file, std::size_t limit = kMaxTotalSize);
    ~GzipReader() override;
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    // Up to n bytes of the text; 0 at its end, or once the archive failed.
    std::size_t read(char* to, std::size_t n) override;
    // True once the archive turned out unusable; error() says why.
    bool failed() const { return !m_aError.empty(); }
    const std::string& error() const { return m_aError; }

private:
    struct Inflater;  // the zlib stream and its input buffer
    void fail(std::string why);

    ByteSource& m_rFile;
    std::size_t m_nLimit;
    std::size_t m_nProduced = 0;
    std::unique_ptr<Inflater> m_pInflater;
    std::string m_aError;
};

// What inflateFile answers for an archive that cannot be inflated (cut
// short, damaged, no gzip archive, its text longer than the limit), beside
// the errno values of a failed reading or writing.
constexpr int kDamagedArchive = EBADMSG;

// Writes the text of the archive at source into target, through a temporary
// sibling of target that is renamed into place once the whole archive has
// been inflated and checked, so target is never a partial driver. Answers
// 0 when done, kDamagedArchive for an archive that cannot be inflated, else
// the errno of the failed step; why then says what failed. On failure
// target is as it was and no temporary stays behind.
int inflateFile(const std::string& source, const DirEntry& target, std::string& why,
                std::size_t limit = kMaxTotalSize);

}  // namespace ppd
