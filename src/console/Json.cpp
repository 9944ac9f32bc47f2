/*
 * Builds the JSON literal in one pass: a byte is escaped, copied as it stands, or copied together
 * with the rest of its UTF-8 sequence. utf8Length makes that last decision, and its 0 sends a
 * single byte down the Latin-1 branch, so malformed input costs one byte at a time and the scan
 * resumes at the next.
 */
#include "console/Json.hpp"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence that starts at text[pos], or 0 when the
// bytes there are not one (overlong forms and surrogates included).
std::size_t utf8Length(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    unsigned min = 0;
    unsigned code = 0;
    // The lead byte fixes the length, the payload bits and the smallest code point that needs that
    // length; 0xc0, 0xc1 and anything above 0xf4 cannot start a sequence.
    if (lead >= 0xc2 && lead <= 0xdf) { length = 2; code = lead & 0x1fu; min = 0x80; }
    else if (lead >= 0xe0 && lead <= 0xef) { length = 3; code = lead & 0x0fu; min = 0x800; }
    else if (lead >= 0xf0 && lead <= 0xf4) { length = 4; code = lead & 0x07u; min = 0x10000; }
    else return 0;
    if (pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(pos + i) & 0xc0u) != 0x80u) return 0;
        // For 0xc3 0xa9, code goes from 0x03 to (0x03 << 6) | 0x29 = 0xe9, which is above min
        // 0x80.
        code = (code << 6) | (byte(pos + i) & 0x3fu);
    }
    if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    return length;
}

}  // namespace

std::string JsonString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = utf8Length(text, i)) {
            out.append(text.substr(i, length));
            i += length;
            // i is already past the whole sequence, so the shared ++i must be skipped.
            continue;
        } else {
            // A Latin-1 byte: its character in two UTF-8 bytes.
            out += static_cast<char>(0xc0 | (c >> 6));
            // A lone 0xe9 becomes 0xc3 0xa9.
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
        ++i;
    }
    out += '"';
    return out;
}
