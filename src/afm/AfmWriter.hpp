#pragma once

#include <cstdio>

#include "platform/afmparse/AfmRecords.hpp"
#include "platform/tools/Export.hpp"

// Writers of parsed AFM records as AFM text. Each writes to an open stream
// and leaves out what it has nothing for: a null record, or a null array or a
// count of 0 (then not even the section's Start and End lines are written).
namespace kestrel {

KESTREL_EXPORT void printFontInfo(const XpFontInfo* fi, std::FILE* out);
KESTREL_EXPORT void printGlobalFontInfo(const GlobalFontInfo* gfi, std::FILE* out);
KESTREL_EXPORT void printCharMetricInfo(const CharMetricInfo* cmi, int count, std::FILE* out);
KESTREL_EXPORT void printTrackKernData(const TrackKernData* tkd, int count, std::FILE* out);
KESTREL_EXPORT void printPairKernData(const PairKernData* pkd, int count, std::FILE* out);
KESTREL_EXPORT void printCompCharData(const CompCharData* ccd, int count, std::FILE* out);

}  // namespace kestrel
