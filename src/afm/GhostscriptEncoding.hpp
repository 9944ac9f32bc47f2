#pragma once

#include "platform/tools/DirEntry.hpp"

namespace kestrel {

// Asks Ghostscript ("gs" on the search path) for the encoding of a Type 1
// font file: the font is made known to it as KestrelImportFont through a
// Fontmap in a private temporary directory, and the names of its Encoding
// array are read from its output. Null when Ghostscript cannot be run or
// could not load this font (it then substitutes another font, whose name
// shows on the FontName line). The caller owns the table.
char** encodingFromGhostscript(const DirEntry& fontFile);

// The Fontmap line that names fontPath as KestrelImportFont, with the
// characters a PostScript string needs escaped.
String fontmapLine(const String& fontPath);

}  // namespace kestrel
