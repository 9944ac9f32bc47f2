#pragma once

#include "platform/tools/DirEntry.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

class Window;

// Result codes of the metric conversions; 0 is success.
enum MetricResult {
    MetricOk = 0,
    MetricNoFontName = 1,
    MetricNoFullName = 2,
    MetricNoFamilyName = 3,
    MetricCannotReplace = 4,   // the old content was put back
    MetricCannotRead = 5,      // an input file cannot be opened or read
    MetricCannotWrite = 6,     // the temporary output cannot be written
    MetricUnusableInput = 7    // no StartFontMetrics / no encoding / not parsable
};

// Conversions of AFM files in place. Each writes the new content to the
// sibling file with the extension "tmp" and swaps it in through "tp2", so
// the AFM file is never left half-written. A file that itself has one of
// those extensions is refused with MetricCannotWrite.
class KESTREL_EXPORT MetricConverter {
public:
    // Rewrites a sloppy AFM file as a canonical AFM 2.0 file.
    static int ConvertAFM(const DirEntry& afmFile);
    // Renumbers the AFM file's characters by the encoding of the Type 1 font
    // file it belongs to, taken from Ghostscript or else from the font file.
    static int ConvertEncoding(const DirEntry& afmFile, const DirEntry& fontFile);
    // Shows the error box for a result code 1-7 over parent, naming
    // fileName; any other code shows nothing.
    static void ShowError(Window* parent, int code, const String& fileName);
};
