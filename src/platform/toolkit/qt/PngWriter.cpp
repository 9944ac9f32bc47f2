#include "platform/toolkit/qt/PngWriter.hpp"

#include "platform/tools/Cores.hpp"
#include "platform/tools/UniqueFd.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kestrel::qt {

namespace {

// The picture's rows as they lie in memory: 32 bits a pixel, blue, green,
// red and alpha (or an unused byte) from the lowest address on a
// little-endian machine, the order of Qt's 32-bit formats.
struct Rows {
    const unsigned char* bits;
    std::size_t stride;
    unsigned width;
    unsigned height;
    bool alpha;
};

// A band of rows is deflated on its own, so that the bands of a large
// picture are deflated on several threads at once; below this many rows a
// band, one thread does all.
constexpr unsigned kRowsPerBand = 64;
constexpr unsigned kMaxBands = 4;

// One band's part of the image data: its rows as PNG scanlines (filter
// type 0, RGB or RGBA) deflated raw at level 1. Every band but the last
// ends with a sync flush, on a byte boundary with the stream going on, and
// the last with the final block; put one after another they make one
// deflate stream. Each band starts without the previous band's bytes to
// refer to, which costs the file a few hundred bytes.
struct Band {
    std::vector<unsigned char> deflated;
    uLong adler = 0;
    std::size_t rawSize = 0;
    bool ok = false;
};

void deflateBand(const Rows& rows, unsigned from, unsigned to, bool last, Band& band) {
    const std::size_t pixelBytes = rows.alpha ? 4 : 3;
    const std::size_t rowBytes = 1 + std::size_t(rows.width) * pixelBytes;
    std::vector<unsigned char> raw(rowBytes * (to - from));
    unsigned char* out = raw.data();
    for (unsigned y = from; y < to; ++y) {
        const unsigned char* in = rows.bits + std::size_t(y) * rows.stride;
        *out++ = 0;  // filter type none
        for (unsigned x = 0; x < rows.width; ++x, in += 4) {
            *out++ = in[2];
            *out++ = in[1];
            *out++ = in[0];
            if (rows.alpha) *out++ = in[3];
        }
    }
    band.rawSize = raw.size();
    band.adler = adler32(adler32(0, Z_NULL, 0), raw.data(), static_cast<uInt>(raw.size()));
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // The bound holds for a finished stream; a sync flush adds an empty
    // stored block.
    band.deflated.resize(deflateBound(&z, raw.size()) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = (last ? result == Z_STREAM_END : result == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
    band.deflated.resize(z.total_out);
    deflateEnd(&z);
}

void put32(std::vector<unsigned char>& out, uLong value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data) {
    put32(out, data.size());
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(crc32(0, Z_NULL, 0), out.data() + typeAt, static_cast<uInt>(4 + data.size())));
}

// The whole PNG file; false when deflating failed.
bool encode(const Rows& rows, int dotsPerMeterX, int dotsPerMeterY, std::vector<unsigned char>& file) {
    const unsigned cores = UsableCores();
    const unsigned bands = std::clamp(rows.height / kRowsPerBand, 1u, std::min(cores, kMaxBands));
    const unsigned share = (rows.height + bands - 1) / bands;
    std::vector<Band> parts(bands);
    {
        // Every thread fills its own band; all are joined (the futures'
        // destructors wait too) before the bands are read.
        std::vector<std::future<void>> others;
        for (unsigned b = 1; b < bands; ++b) {
            const unsigned from = std::min(rows.height, b * share), to = std::min(rows.height, from + share);
            const bool last = b + 1 == bands;
            try {
                others.push_back(std::async(std::launch::async, deflateBand, std::cref(rows), from, to, last,
                                            std::ref(parts[b])));
            } catch (const std::system_error&) {
                deflateBand(rows, from, to, last, parts[b]);  // no thread: here
            }
        }
        deflateBand(rows, 0, std::min(rows.height, share), bands == 1, parts[0]);
        for (std::future<void>& other : others) other.get();
    }

    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    file.assign(std::begin(signature), std::end(signature));
    std::vector<unsigned char> data;
    put32(data, rows.width);
    put32(data, rows.height);
    data.insert(data.end(), {8, static_cast<unsigned char>(rows.alpha ? 6 : 2), 0, 0, 0});
    putChunk(file, "IHDR", data);
    if (dotsPerMeterX > 0 && dotsPerMeterY > 0) {
        data.clear();
        put32(data, static_cast<uLong>(dotsPerMeterX));
        put32(data, static_cast<uLong>(dotsPerMeterY));
        data.push_back(1);  // per metre
        putChunk(file, "pHYs", data);
    }
    // The zlib stream: its header (deflate, 32 KiB window, fastest), the
    // bands, the Adler-32 of all scanlines.
    data.assign({0x78, 0x01});
    uLong adler = parts[0].adler;
    for (unsigned b = 0; b < bands; ++b) {
        if (!parts[b].ok) return false;
        data.insert(data.end(), parts[b].deflated.begin(), parts[b].deflated.end());
        if (b > 0) adler = adler32_combine(adler, parts[b].adler, static_cast<z_off_t>(parts[b].rawSize));
    }
    put32(data, adler);
    putChunk(file, "IDAT", data);
    putChunk(file, "IEND", {});
    return true;
}

// Writes all bytes; 0, or the errno of the failed write.
int writeAll(int fd, const std::vector<unsigned char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

}  // namespace

bool WritePngFile(const QImage& picture, const QString& path, QString& error) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows are read as blue, green, red, alpha");
    if (picture.isNull()) {
        error = QStringLiteral("the picture is empty");
        return false;
    }
    const bool alpha = picture.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = picture.format() == format ? picture : picture.convertToFormat(format);
    const Rows rows{image.constBits(), static_cast<std::size_t>(image.bytesPerLine()),
                    static_cast<unsigned>(image.width()), static_cast<unsigned>(image.height()), alpha};
    std::vector<unsigned char> file;
    if (!encode(rows, image.dotsPerMeterX(), image.dotsPerMeterY(), file)) {
        error = QStringLiteral("the picture could not be compressed");
        return false;
    }

    // A file this call makes is removed again when the picture cannot be
    // written whole; one that was there is written over, as before.
    const QByteArray name = path.toLocal8Bit();
    bool created = true;
    UniqueFd fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno == EEXIST) {
        created = false;
        fd.Reset(::open(name.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    }
    if (!fd) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int failure = writeAll(fd.Get(), file);
    if (const int closeFailure = fd.Close(); !failure) failure = closeFailure;
    if (failure) {
        error = QString::fromLocal8Bit(std::strerror(failure));
        if (created) ::unlink(name.constData());
        return false;
    }
    return true;
}

}  // namespace kestrel::qt
