#include "platform/printer/PPDArchive.hpp"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace ppd {

bool isCompressed(std::string_view path) {
    if (path.size() < 3)
        return false;
    std::string_view end = path.substr(path.size() - 3);
    return end[0] == '.' && (end[1] == 'g' || end[1] == 'G') && (end[2] == 'z' || end[2] == 'Z');
}

struct GzipReader::Inflater {
    z_stream stream{};
    bool started = false;
    bool inputEnded = false;  // the file has given all it has
    bool betweenMembers = false;  // a member ended and no other has begun
    bool textEnded = false;
    // A page at a time: the name scan, which needs the first few KiB of
    // the text, reads no more of the file than one page.
    unsigned char input[4096];
};

GzipReader::GzipReader(ByteSource& file, std::size_t limit)
    : m_rFile(file), m_nLimit(limit), m_pInflater(std::make_unique<Inflater>()) {
    // 16 + MAX_WBITS: a gzip header and trailer around the deflated data.
    if (inflateInit2(&m_pInflater->stream, 16 + MAX_WBITS) == Z_OK)
        m_pInflater->started = true;
    else
        fail("the decompressor could not be started");
}

GzipReader::~GzipReader() {
    if (m_pInflater->started)
        inflateEnd(&m_pInflater->stream);
}

void GzipReader::fail(std::string why) {
    if (m_aError.empty())
        m_aError = std::move(why);
}

std::size_t GzipReader::read(char* to, std::size_t n) {
    Inflater& in = *m_pInflater;
    if (failed() || in.textEnded || n == 0)
        return 0;
    z_stream& z = in.stream;
    // One byte past the limit at most, so that a text running past it is
    // seen without inflating any further.
    const std::size_t room = m_nLimit - m_nProduced + 1;
    const auto want = static_cast<uInt>(std::min({n, room, std::size_t(UINT_MAX)}));
    z.next_out = reinterpret_cast<Bytef*>(to);
    z.avail_out = want;
    while (z.avail_out == want) {
        if (z.avail_in == 0) {
            if (in.inputEnded) {
                if (in.betweenMembers) {
                    in.textEnded = true;
                    return 0;
                }
                fail("the archive is cut short");
                return 0;
            }
            std::size_t got = m_rFile.read(reinterpret_cast<char*>(in.input), sizeof in.input);
            if (got == 0) {
                in.inputEnded = true;
                continue;
            }
            z.next_in = in.input;
            z.avail_in = static_cast<uInt>(got);
        }
        in.betweenMembers = false;
        int rc = inflate(&z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) {
            // The member's check sum and length were right; another member
            // may follow.
            in.betweenMembers = true;
            inflateReset(&z);
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
            fail(rc == Z_MEM_ERROR ? std::string("out of memory")
                                   : std::string("the archive is damaged (") + (z.msg ? z.msg : "bad data") + ")");
            return 0;
        }
    }
    const std::size_t got = want - z.avail_out;
    m_nProduced += got;
    if (m_nProduced > m_nLimit) {
        fail("the archive holds more than the " + std::to_string(m_nLimit >> 20) + " MiB a PPD may have");
        return 0;
    }
    return got;
}

int inflateFile(const std::string& source, const DirEntry& target, std::string& why, std::size_t limit) {
    SourceSet sources;
    SourceFile file;
    errno = 0;
    if (!sources.openFirst(source, file)) {
        why = sources.error();
        // No errno: not a regular file, or an archive larger than any PPD.
        return errno ? errno : kDamagedArchive;
    }
    GzipReader text(file, limit);
    std::vector<char> buf(1 << 16);
    int rc = target.ReplaceWith([&](const UniqueFd& out) {
        while (std::size_t n = text.read(buf.data(), buf.size())) {
            if (int err = out.WriteAll(buf.data(), n)) {
                why = target.GetFull().str() + ": " + std::strerror(err);
                return err;
            }
        }
        if (text.failed()) {
            why = source + ": " + text.error();
            return kDamagedArchive;
        }
        return 0;
    });
    if (rc != 0 && why.empty())
        why = target.GetFull().str() + ": " + std::strerror(rc);
    return rc;
}

}  // namespace ppd
