/*
 * Obtains a font's encoding by having Ghostscript load the font and print it. A temporary
 * directory holds a Fontmap that ties a fixed font name to the file, the program sent on standard
 * input prints the font's name and then its encoding, and the captured output is turned into a
 * table.
 */
#include "afm/GhostscriptEncoding.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "afm/EncodingTable.hpp"
#include "platform/osl/Process.hpp"
#include "platform/tools/LinePieces.hpp"

namespace kestrel {

namespace {

const char* const EncodingProgram =
    "/printencoding { findfont setfont () = (FontName ) print currentfont /FontName get = "
    "currentfont /Encoding get { = } forall } bind def /KestrelImportFont printencoding quit\n";

// Must match what the program prints: its "FontName " text followed by the name. Output before
// this line is skipped.
const char* const FontNameLine = "FontName KestrelImportFont";

// Fills the table from Ghostscript's output, read in the pieces of a
// 256-byte line buffer; true when the FontName line of KestrelImportFont
// was seen.
bool readListing(std::string_view out, char** table) {
    constexpr std::size_t PieceLength = 255;
    bool seenName = false;
    int code = 0;
    for (std::string_view piece : SplitLinePieces(out, PieceLength)) {
        if (code >= EncodingSize) break;
        if (piece.back() == '\n') piece.remove_suffix(1);
        if (!seenName) {
            seenName = piece.starts_with(FontNameLine);
            continue;
        }
        // An undefined glyph leaves its entry null but still uses up a code: ".notdef" then
        // "space" right after the name line fill only code 1.
        if (!piece.starts_with(".notdef")) {
            table[code] = static_cast<char*>(std::malloc(piece.size() + 1));
            // The entries filled so far stay in the table, which the caller releases.
            if (!table[code]) return false;
            std::memcpy(table[code], piece.data(), piece.size());
            table[code][piece.size()] = '\0';
        }
        ++code;
    }
    return seenName;
}

}  // namespace

String fontmapLine(const String& fontPath, const String& fontName) {
    std::string escaped;
    for (char c : fontPath.view()) {
        // Parentheses delimit a PostScript string and the backslash escapes in it, so a(1).pfa is
        // written as a\(1\).pfa.
        if (c == '\\' || c == '(' || c == ')') escaped += '\\';
        escaped += c;
    }
    return "/" + fontName + " (" + String(escaped) + ");\n";
}

FontmapDir::FontmapDir(const String& fontPath, const String& fontName) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-enc-XXXXXX";
    if (!mkdtemp(templ.data())) return;
    // Set as soon as the directory exists, so that the destructor removes it even when a later
    // step fails.
    m_dir = templ;
    std::FILE* f = std::fopen((m_dir + "/Fontmap").c_str(), "wx");
    if (!f) return;
    String line = fontmapLine(fontPath, fontName);
    bool ok = std::fwrite(line.GetBuffer(), 1, line.Len(), f) == line.Len();
    // The close comes first in the condition so that it runs even after a short write; it can also
    // report a failed flush.
    ok = std::fclose(f) == 0 && ok;
    m_ready = ok;
}

FontmapDir::~FontmapDir() {
    if (m_dir.empty()) return;
    std::error_code ec;
    // With the error code, a failed removal is not thrown out of the destructor.
    std::filesystem::remove_all(m_dir, ec);
}

char** encodingFromGhostscript(const DirEntry& fontFile) {
    // Must live until the run has ended, since Ghostscript looks up the Fontmap in this directory.
    FontmapDir dir(fontFile.Abs().GetFull());
    if (!dir.IsReady()) return nullptr;

    ProcessResult run = Process::Program({"gs", "-q", "-dNODISPLAY", "-I" + dir.Path()})
                            .Input(ProcessInput::Buffer(EncodingProgram))
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::Discard())
                            .TimeLimit(GhostscriptTimeLimit)
                            .Run();
    if (run.ending != ProcessResult::Ending::Exited) return nullptr;

    char** table = createEncodingTable();
    if (!table) return nullptr;
    if (!readListing(run.output, table)) {
        releaseEncodingTable(table);
        return nullptr;
    }
    return table;
}

}  // namespace kestrel
