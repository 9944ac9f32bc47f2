#pragma once

#include "platform/afmparse/AfmRecords.hpp"
#include "platform/tools/Export.hpp"

// Release functions for the records parseFile allocates. Each accepts null
// and then does nothing; the array releasers free each of the first count
// entries' own blocks (not the strings a parsed array holds in its own
// block), then the array.
namespace kestrel {

KESTREL_EXPORT void xfree(void* block);
KESTREL_EXPORT void releaseBBox(BBox* box);
KESTREL_EXPORT void releaseGlobalFontInfo(GlobalFontInfo* gfi);
KESTREL_EXPORT void releaseLigatures(Ligature* list);
KESTREL_EXPORT void releaseCharMetricInfo(CharMetricInfo* cmi, int count);
KESTREL_EXPORT void releaseTrackKernData(TrackKernData* tkd, int count);
KESTREL_EXPORT void releasePairKernData(PairKernData* pkd, int count);
KESTREL_EXPORT void releaseCompCharData(CompCharData* ccd, int count);
// Everything the record holds, the width table included, then the record.
KESTREL_EXPORT void releaseFontInfo(XpFontInfo* fi);

}  // namespace kestrel
