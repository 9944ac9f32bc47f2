#include <cstdio>

#include "afm/AfmRelease.hpp"
#include "afm/AfmWriter.hpp"
#include "afm/CharMetricReencode.hpp"
#include "afm/EncodingTable.hpp"
#include "afm/FileSwap.hpp"
#include "afm/GhostscriptEncoding.hpp"
#include "afm/MetricConverter.hpp"
#include "afm/TempOutput.hpp"
#include "platform/afmparse/AfmParser.hpp"

// ConvertEncoding re-encodes an AFM file for its Type 1 font: the font's
// encoding comes from Ghostscript, or, when Ghostscript cannot tell, from the
// font file's own "/Encoding" definition. An encoding that names no glyph at
// all (a font file that only says "StandardEncoding def", for one) is
// treated as no encoding, since renumbering by it would drop every
// character of the AFM file.

namespace {

// Owns an encoding table and a parsed record for the length of one call.
struct Resources {
    char** table = nullptr;
    XpFontInfo* info = nullptr;
    ~Resources() {
        kestrel::releaseFontInfo(info);
        kestrel::releaseEncodingTable(table);
    }
};

void dropIfEmpty(char**& table) {
    if (table && kestrel::isEncodingTableEmpty(table)) {
        kestrel::releaseEncodingTable(table);
        table = nullptr;
    }
}

}  // namespace

int MetricConverter::ConvertEncoding(const DirEntry& afmFile, const DirEntry& fontFile) {
    Resources res;
    res.table = kestrel::encodingFromGhostscript(fontFile);
    dropIfEmpty(res.table);
    if (!res.table) {
        std::FILE* font = std::fopen(fontFile.GetFull().GetBuffer(), "rb");
        if (!font) return MetricCannotRead;
        res.table = kestrel::getEncodingTable(font);
        std::fclose(font);
        dropIfEmpty(res.table);
        if (!res.table) return MetricUnusableInput;
    }

    std::FILE* afm = std::fopen(afmFile.GetFull().GetBuffer(), "rb");
    if (!afm) return MetricCannotRead;
    int parsed = parseFile(afm, &res.info, AfmAll);
    std::fclose(afm);
    if (parsed != AfmOk || !res.info) return MetricUnusableInput;

    if (!kestrel::reencodeCharMetricInfo(res.info, res.table)) return MetricUnusableInput;

    if (kestrel::isSwapName(afmFile)) return MetricCannotWrite;
    DirEntry tempFile(afmFile);
    tempFile.SetExtension("tmp");
    TempOutput out(tempFile, afmFile);
    if (!out.IsOpen()) return MetricCannotWrite;
    kestrel::printFontInfo(res.info, out.File());
    if (!out.Close()) return MetricCannotWrite;
    return kestrel::replaceWithTemp(afmFile, tempFile);
}
