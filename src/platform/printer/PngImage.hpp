#pragma once

#include "platform/tools/String.hpp"

#include <cstdint>
#include <vector>

// A picture decoded into 8-bit RGB samples, rows from the top.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> samples;  // width * height * 3 bytes
};

// Reads a PNG file of any colour type, transparency composed over white.
// False, with the reason in error, when the file cannot be read or is no
// PNG.
bool ReadPngImage(const String& path, RgbImage& image, String& error);
