#pragma once

#include "afm/GhostscriptEncoding.hpp"
#include "platform/tools/DirEntry.hpp"

#include <chrono>

// Makes the missing AFM file of a Type 1 font with Ghostscript's
// printafm.ps: the file beside the font with the extension "afm", in
// canonical form (MetricConverter::ConvertAFM).
//
// The font is made known to Ghostscript under its own /FontName through a
// Fontmap in a private temporary directory that names the font file as an
// escaped PostScript string. Ghostscript substitutes another font for one
// it cannot load and still ends well, so the result is kept only when its
// FontName line names the font that was asked for. A font without a plain
// PostScript /FontName, a Ghostscript that cannot be run, output that is
// no AFM text and a run past timeLimit make no AFM file; an AFM file that
// was there already then stays as it was. The new file is put in place
// whole (a temporary sibling renamed), never half-written.
void MakeAFMFromFont(const DirEntry& font, std::chrono::milliseconds timeLimit = kestrel::GhostscriptTimeLimit);

// The font's /FontName from its public header, when it is a plain
// PostScript name (regular characters only); empty otherwise.
String FontNameFromHeader(const String& fontPath);
