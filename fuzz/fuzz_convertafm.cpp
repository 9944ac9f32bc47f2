// Runs ConvertAFM on arbitrary bytes in a private directory. Whatever the
// result, only the AFM file may remain, and a failed conversion must leave
// its content as it was.
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzTempDir.hpp"
#include "afm/MetricConverter.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string path = fuzzDir() + "/font.afm";
    writeInput(path, data, size);
    int rc = MetricConverter::ConvertAFM(DirEntry(String(path)));
    if (rc < 0 || rc > 7) std::abort();
    if (entriesIn(fuzzDir()) != 1) std::abort();
    if (rc != 0) {
        const std::string back = readBack(path);
        if (back.size() != size || (size && std::memcmp(back.data(), data, size) != 0)) std::abort();
    }
    ::unlink(path.c_str());
    return 0;
}
