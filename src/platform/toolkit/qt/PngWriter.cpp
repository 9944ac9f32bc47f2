#include "platform/toolkit/qt/PngWriter.hpp"

#include "platform/tools/UniqueFd.hpp"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel::qt {

namespace {

// The rows as the picture holds them in memory: 32 bits a pixel, blue,
// green, red and alpha (or an unused byte) from the lowest address on a
// little-endian machine, the order of Qt's 32-bit formats.
struct Rows {
    const unsigned char* bits;
    long stride;
    unsigned width;
    unsigned height;
    bool alpha;
    int dotsPerMeterX;
    int dotsPerMeterY;
};

// Where the encoder writes, and the reason it stopped.
struct Output {
    int fd;
    char error[256];
};

void onError(png_structp png, png_const_charp message) {
    auto* out = static_cast<Output*>(png_get_error_ptr(png));
    if (!out->error[0]) std::snprintf(out->error, sizeof out->error, "%s", message);
    std::longjmp(png_jmpbuf(png), 1);
}

void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Output*>(png_get_io_ptr(png));
    while (length > 0) {
        const ssize_t n = ::write(out->fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::snprintf(out->error, sizeof out->error, "%s", n < 0 ? std::strerror(errno) : "nothing written");
            png_error(png, out->error);
        }
        data += n;
        length -= static_cast<png_size_t>(n);
    }
}

void onFlush(png_structp) {}

// libpng reports errors by a long jump: nothing with a destructor may live
// in this function, so it takes plain data and reports in plain text.
bool encode(Output& out, const Rows& rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(out.error, sizeof out.error, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, onWrite, onFlush);
    png_set_IHDR(png, info, rows.width, rows.height, 8, rows.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.dotsPerMeterX > 0 && rows.dotsPerMeterY > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(rows.dotsPerMeterX),
                     static_cast<png_uint_32>(rows.dotsPerMeterY), PNG_RESOLUTION_METER);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_buffer_size(png, 64 * 1024);
    png_write_info(png, info);
    png_set_bgr(png);
    if (!rows.alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (unsigned y = 0; y < rows.height; ++y) png_write_row(png, rows.bits + static_cast<long>(y) * rows.stride);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool WritePngFile(const QImage& picture, const QString& path, QString& error) {
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows go to libpng as blue, green, red, alpha");
    if (picture.isNull()) {
        error = QStringLiteral("the picture is empty");
        return false;
    }
    const bool alpha = picture.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage image = picture.format() == format ? picture : picture.convertToFormat(format);
    const Rows rows{image.constBits(), static_cast<long>(image.bytesPerLine()), static_cast<unsigned>(image.width()),
                    static_cast<unsigned>(image.height()), alpha, image.dotsPerMeterX(), image.dotsPerMeterY()};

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
    Output out{fd.Get(), {}};
    bool written = encode(out, rows);
    if (!written) error = QString::fromLocal8Bit(out.error);
    if (const int closeError = fd.Close(); closeError && written) {
        error = QString::fromLocal8Bit(std::strerror(closeError));
        written = false;
    }
    if (!written && created) ::unlink(name.constData());
    return written;
}

}  // namespace kestrel::qt
