#include "fonts/MakeAFM.hpp"

#include "afm/MetricConverter.hpp"
#include "fonts/FontFileLines.hpp"
#include "platform/osl/Process.hpp"
#include "platform/tools/ConfigFile.hpp"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// More than the AFM text of any Type 1 font; a run that prints more is
// not printing metrics and is ended.
constexpr std::size_t MaxAfmText = 16u << 20;

// A character that may stand in a PostScript name: printable, and not
// white space or one of the delimiters.
bool isRegular(char c) {
    return c > ' ' && c < 0x7F && std::strchr("()<>[]{}/%", c) == nullptr;
}

// The name after "FontName" on the first such line of canonical AFM text.
String afmFontName(std::string_view text) {
    constexpr std::string_view key = "\nFontName ";
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return String();
    const std::size_t start = at + key.size();
    const std::size_t end = text.find_first_of("\r\n", start);
    String name(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    name.EraseTrailingChars(' ');
    return name;
}

bool writeWhole(const std::string& path, const std::string& data) {
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f) return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

String FontNameFromHeader(const String& fontPath) {
    FontFileLines in(fontPath);
    std::string line;
    while (in.Next(line)) {
        const std::size_t key = line.find("/FontName");
        if (key != std::string::npos) {
            std::size_t p = key + std::strlen("/FontName");
            while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
            if (p >= line.size() || line[p] != '/') return String();
            const std::size_t start = ++p;
            while (p < line.size() && isRegular(line[p])) ++p;
            // The name must end where the line or a blank does: "/a(b)" is
            // no plain name.
            if (p == start || (p < line.size() && line[p] != ' ' && line[p] != '\t')) return String();
            return String(line.substr(start, p - start));
        }
        if (line.find("eexec") != std::string::npos) break;
    }
    return String();
}

void MakeAFMFromFont(const DirEntry& font, std::chrono::milliseconds timeLimit) {
    DirEntry afm = font;
    afm.SetExtension("afm");
    const String fontPath = font.Abs().GetFull();
    const String fontName = FontNameFromHeader(fontPath);
    if (fontName.IsEmpty()) return;

    kestrel::FontmapDir dir(fontPath, fontName);
    if (!dir.IsReady()) return;
    ProcessResult run = Process::Program({"gs", "-q", "-dNODISPLAY", "--", "printafm.ps", fontName.str()})
                            .SetEnv("GS_LIB", dir.Path())
                            .Input(ProcessInput::Null())
                            .Output(ProcessStream::Capture(MaxAfmText, true))
                            .Error(ProcessStream::Discard())
                            .TimeLimit(timeLimit)
                            .Run();
    if (run.ending != ProcessResult::Ending::Exited || run.output.empty()) return;

    // Made and normalised in the private directory; only a result that
    // names the font asked for goes beside the font.
    const DirEntry made(String(dir.Path() + "/made.afm"));
    if (!writeWhole(made.GetFull().str(), run.output)) return;
    if (MetricConverter::ConvertAFM(made) != MetricOk) return;
    ConfigFileContent converted = ConfigFile::Read(made.GetFull());
    if (!converted.IsReadable() || afmFontName(converted.data) != fontName) return;
    if (int err = made.CopyTo(afm))
        std::fprintf(stderr, "Warning: %s cannot be written: %s\n", afm.GetFull().GetBuffer(), std::strerror(err));
}
