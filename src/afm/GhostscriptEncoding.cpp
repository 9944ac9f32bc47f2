#include "afm/GhostscriptEncoding.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

const char* const FontNameLine = "FontName KestrelImportFont";

// A private directory holding the Fontmap; removed with its file when done.
class FontmapDir {
public:
    explicit FontmapDir(const String& fontPath) {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrel-enc-XXXXXX";
        if (!mkdtemp(templ.data())) return;
        m_dir = templ;
        m_map = m_dir + "/Fontmap";
        std::FILE* f = std::fopen(m_map.c_str(), "wx");
        if (!f) return;
        String line = fontmapLine(fontPath);
        bool ok = std::fwrite(line.GetBuffer(), 1, line.Len(), f) == line.Len();
        ok = std::fclose(f) == 0 && ok;
        m_ready = ok;
    }
    ~FontmapDir() {
        if (!m_map.empty()) ::unlink(m_map.c_str());
        if (!m_dir.empty()) ::rmdir(m_dir.c_str());
    }
    FontmapDir(const FontmapDir&) = delete;
    FontmapDir& operator=(const FontmapDir&) = delete;

    bool IsReady() const { return m_ready; }
    const std::string& Path() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_map;
    bool m_ready = false;
};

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
        if (!piece.starts_with(".notdef")) {
            table[code] = static_cast<char*>(std::malloc(piece.size() + 1));
            if (!table[code]) return false;
            std::memcpy(table[code], piece.data(), piece.size());
            table[code][piece.size()] = '\0';
        }
        ++code;
    }
    return seenName;
}

}  // namespace

String fontmapLine(const String& fontPath) {
    std::string escaped;
    for (char c : fontPath.view()) {
        if (c == '\\' || c == '(' || c == ')') escaped += '\\';
        escaped += c;
    }
    return String("/KestrelImportFont (" + escaped + ");\n");
}

char** encodingFromGhostscript(const DirEntry& fontFile) {
    FontmapDir dir(fontFile.Abs().GetFull());
    if (!dir.IsReady()) return nullptr;

    ProcessResult run = Process::Program({"gs", "-q", "-dNODISPLAY", "-I" + dir.Path()})
                            .Input(ProcessInput::Buffer(EncodingProgram))
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::Discard())
                            .Run();
    if (run.ending == ProcessResult::Ending::NotStarted) return nullptr;

    char** table = createEncodingTable();
    if (!table) return nullptr;
    if (!readListing(run.output, table)) {
        releaseEncodingTable(table);
        return nullptr;
    }
    return table;
}

}  // namespace kestrel
