#pragma once

#include "platform/tools/DirEntry.hpp"

#include <chrono>
#include <string>

namespace kestrel {

// Asks Ghostscript ("gs" on the search path) for the encoding of a Type 1
// font file: the font is made known to it as KestrelImportFont through a
// Fontmap in a private temporary directory, and the names of its Encoding
// array are read from its output. Null when Ghostscript cannot be run or
// could not load this font (it then substitutes another font, whose name
// shows on the FontName line). The caller owns the table.
char** encodingFromGhostscript(const DirEntry& fontFile);

// How long one Ghostscript run over one font may take before it is ended:
// a font that makes Ghostscript loop must not hang the run that asked.
inline constexpr std::chrono::milliseconds GhostscriptTimeLimit{30000};

// The name under which the re-encoder makes a font known to Ghostscript.
inline constexpr const char* ImportFontName = "KestrelImportFont";

// The Fontmap line that names fontPath as fontName (a PostScript name),
// with the characters a PostScript string needs escaped.
String fontmapLine(const String& fontPath, const String& fontName = ImportFontName);

// A private temporary directory holding a Fontmap with the one line that
// makes fontPath known to Ghostscript as fontName; Ghostscript finds it
// through GS_LIB. The directory is removed with everything in it when the
// object ends, so files made there for the run go with it.
class FontmapDir {
public:
    explicit FontmapDir(const String& fontPath, const String& fontName = ImportFontName);
    ~FontmapDir();
    FontmapDir(const FontmapDir&) = delete;
    FontmapDir& operator=(const FontmapDir&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
    bool m_ready = false;
};

}  // namespace kestrel
