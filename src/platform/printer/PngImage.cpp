/*
 * Decodes a PNG file with libpng's simplified API, which reads the header first and then converts
 * the samples into one tightly packed RGB buffer.
 */
#include "platform/printer/PngImage.hpp"

#include <png.h>

#include <cstring>

bool ReadPngImage(const String& path, RgbImage& image, String& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.GetBuffer())) {
        error = String(path) + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> samples(PNG_IMAGE_SIZE(png));
    const png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, samples.data(), 0, nullptr)) {
        error = String(path) + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    // The image is filled only after a complete decode, so a failed read leaves the caller's image
    // untouched.
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.samples = std::move(samples);
    return true;
}
