#pragma once

#include "platform/afmparse/AfmRecords.hpp"
#include "platform/tools/Export.hpp"

namespace kestrel {

// The first entry, in array order, whose name equals name byte for byte;
// null when there is none.
KESTREL_EXPORT CharMetricInfo* findCharMetric(CharMetricInfo* cmi, int count, const char* name);

// Renumbers fi's character metrics by an encoding table of 256 glyph names:
// for each code in ascending order whose name is in the metrics, that
// character is kept under this code. Characters the encoding does not name
// are dropped; a name at several codes is kept once, at the lowest.
// Kerning, track kerning and composites stay as they are. Answers false
// (and leaves fi unchanged) when memory is short.
KESTREL_EXPORT bool reencodeCharMetricInfo(XpFontInfo* fi, char* const* encoding);

}  // namespace kestrel
