// Feeds arbitrary bytes to parseFile. What it accepts must be written out
// by printFontInfo and read back to the same counts.
#include <cstdio>
#include <cstdlib>

#include "afm/AfmRelease.hpp"
#include "afm/AfmWriter.hpp"
#include "platform/afmparse/AfmParser.hpp"

namespace {

// Leaves the parser's code in rc and aborts unless a result comes back exactly when that code is
// AfmOk, so callers need only test the pointer; they release it.
XpFontInfo* parseBytes(const void* data, std::size_t size, int& rc) {
    XpFontInfo* fi = nullptr;
    // fmemopen may refuse a zero length, so empty input is read from an empty temporary file
    // instead.
    std::FILE* f = size ? ::fmemopen(const_cast<void*>(data), size, "rb") : std::tmpfile();
    if (!f) std::abort();
    rc = parseFile(f, &fi, AfmAll);
    std::fclose(f);
    if ((rc == AfmOk) != (fi != nullptr)) std::abort();
    return fi;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    int rc = -1;
    XpFontInfo* fi = parseBytes(data, size, rc);
    if (!fi) return 0;
    char* text = nullptr;
    std::size_t len = 0;
    std::FILE* out = ::open_memstream(&text, &len);
    kestrel::printFontInfo(fi, out);
    // Closing the stream flushes it and settles text and len, so this must come before the second
    // parse.
    std::fclose(out);
    XpFontInfo* again = parseBytes(text, len, rc);
    // The null test comes first because a failed second parse has no counts to compare.
    if (!again || again->numOfChars != fi->numOfChars || again->numOfPairs != fi->numOfPairs ||
        again->numOfTracks != fi->numOfTracks || again->numOfComps != fi->numOfComps)
        std::abort();
    std::free(text);
    kestrel::releaseFontInfo(again);
    kestrel::releaseFontInfo(fi);
    return 0;
}
