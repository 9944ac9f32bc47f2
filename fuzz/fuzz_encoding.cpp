// Scans arbitrary bytes as a Type 1 font file for its encoding. Every entry
// of the table must be a glyph name of 1 to 511 non-blank characters.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzTempDir.hpp"
#include "afm/EncodingTable.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string path = fuzzDir() + "/font.pfa";
    writeInput(path, data, size);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) std::abort();
    char** table = kestrel::getEncodingTable(f);
    std::fclose(f);
    for (int i = 0; table && i < kestrel::EncodingSize; ++i) {
        if (!table[i]) continue;
        std::size_t len = std::strlen(table[i]);
        if (len == 0 || len > 511) std::abort();
        for (std::size_t j = 0; j < len; ++j) {
            if (std::isspace(static_cast<unsigned char>(table[i][j]))) std::abort();
        }
    }
    kestrel::releaseEncodingTable(table);
    ::unlink(path.c_str());
    return 0;
}
