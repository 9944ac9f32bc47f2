/*
 * Builds, prints and frees tables of glyph names by character code, and fills one from a font
 * file. The reader loads the whole file, finds the encoding definition by byte search, and copies
 * each entry's name into the table, because the file's buffer is freed before the table is
 * returned.
 */
#include "afm/EncodingTable.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace kestrel {

char** createEncodingTable() {
    return static_cast<char**>(std::calloc(EncodingSize, sizeof(char*)));
}

void releaseEncodingTable(char** table) {
    if (!table) return;
    for (int i = 0; i < EncodingSize; ++i) std::free(table[i]);
    std::free(table);
}

void printEncodingTable(char* const* table) {
    if (!table) return;
    for (int i = 0; i < EncodingSize; ++i) {
        if (table[i]) std::fprintf(stderr, "Enc[%i] = \"%s\"\n", i, table[i]);
    }
}

bool isEncodingTableEmpty(char* const* table) {
    // The null test is part of the loop condition, so a null table counts as empty.
    for (int i = 0; table && i < EncodingSize; ++i) {
        if (table[i]) return false;
    }
    return true;
}

namespace {

constexpr std::size_t MaxGlyphName = 511;

// The font's contents may hold NUL bytes (the binary segments of a .pfb,
// the encrypted portion), so searches run over the raw bytes.
std::size_t find(std::string_view data, std::string_view what, std::size_t from) {
    return from > data.size() ? std::string_view::npos : data.find(what, from);
}

bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Reads "dup <code> /<name>" at text (NUL-terminated): the code as strtol
// with base 0 reads it (decimal, 0-octal, 0x-hexadecimal, with a sign), the
// name up to the next white space.
bool readDupEntry(const char* text, long& code, std::string_view& name) {
    const char* p = text + 3;  // past "dup"
    char* end = nullptr;
    errno = 0;
    code = std::strtol(p, &end, 0);
    if (end == p) return false;
    // On overflow strtol returns the limit of long, so the code is set to a value the caller's
    // range check rejects.
    if (errno == ERANGE) code = -1;  // outside 0-255 like any other
    p = end;
    while (isBlank(*p)) ++p;
    if (*p != '/') return false;
    ++p;
    while (isBlank(*p)) ++p;
    const char* start = p;
    while (*p && !isBlank(*p) && static_cast<std::size_t>(p - start) < MaxGlyphName) ++p;
    if (p == start) return false;
    // The view points into text, so it must be copied before that buffer goes. "dup 0101 /A put"
    // gives code 65 and the name "A"; a name over 511 bytes is cut there, not rejected.
    name = std::string_view(start, static_cast<std::size_t>(p - start));
    return true;
}

}  // namespace

char** getEncodingTable(std::FILE* fontFile) {
    if (!fontFile) return nullptr;
    char** table = nullptr;
    char* contents = nullptr;
    bool ok = false;
    struct stat st {};
    do {
        if (fstat(fileno(fontFile), &st) != 0 || st.st_size <= 0) break;
        auto size = static_cast<std::size_t>(st.st_size);
        contents = static_cast<char*>(std::malloc(size + 1));
        // Reads from the stream's current position but expects the full file size, so the stream
        // must stand at its start.
        if (!contents || std::fread(contents, 1, size, fontFile) != size) break;
        // The terminator stops strtol and the scans in readDupEntry at the end of the contents.
        contents[size] = '\0';
        std::string_view data(contents, size);

        std::size_t enc = find(data, "/Encoding", 0);
        if (enc == std::string_view::npos) break;  // no encoding at all
        table = createEncodingTable();
        if (!table) break;
        std::size_t def = find(data, " def", enc);
        // From here a malformed entry only ends the reading and keeps what was gathered; running
        // out of memory is what still discards the table.
        ok = true;
        for (std::size_t dup = find(data, "dup", enc); dup != std::string_view::npos;
             dup = find(data, "dup", dup + 1)) {
            if (def != std::string_view::npos && dup > def) break;
            long code = 0;
            std::string_view name;
            if (!readDupEntry(contents + dup, code, name)) break;
            // The range test must come first, as it guards the index into the table.
            if (code < 0 || code >= EncodingSize || table[code]) break;
            char* copy = static_cast<char*>(std::malloc(name.size() + 1));
            if (!copy) {
                ok = false;
                break;
            }
            std::memcpy(copy, name.data(), name.size());
            copy[name.size()] = '\0';
            table[code] = copy;
        }
    } while (false);
    std::free(contents);
    if (!ok) {
        releaseEncodingTable(table);
        return nullptr;
    }
    return table;
}

}  // namespace kestrel
