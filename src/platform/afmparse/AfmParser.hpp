#pragma once

#include <cstdio>

#include "platform/afmparse/AfmRecords.hpp"
#include "platform/tools/Export.hpp"

// Sections parseFile fills in; the others are read over and checked only.
enum AfmParseFlags {
    AfmGlobals = 1,      // GlobalFontInfo
    AfmWidths = 2,       // the 256-entry width table cwi
    AfmMetrics = 4,      // the CharMetricInfo array
    AfmPairs = 8,        // kerning pairs
    AfmTracks = 16,      // track kerning
    AfmComposites = 32,  // composite characters
    AfmAll = 63
};

// Results of parseFile: 0 is success, anything else a failure.
enum AfmParseResult {
    AfmOk = 0,
    AfmParseError = 1,  // a line that breaks the format (bad number, count, field)
    AfmEarlyEof = 2,    // the input ends inside the file or a section
    AfmNoMemory = 3,
    AfmBadArgument = 4  // null stream or result pointer, or *fontInfo not null
};

// Reads an AFM file (format versions 2.0 to 4.1) from stream. On AfmOk,
// *fontInfo names a new record owned by the caller (every block allocated
// with malloc; kestrel::releaseFontInfo frees it). On any other result
// *fontInfo is left null and nothing stays allocated.
KESTREL_EXPORT int parseFile(std::FILE* stream, XpFontInfo** fontInfo, int flags);
