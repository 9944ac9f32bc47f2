// XLFD names and fonts.dir for 1,000 Type 1 files, side by side with the
// X font index tools on the same directory in the same run: the font
// manager (InitFontsDir, AddFontToFontsDir for every file, WriteFontsDir)
// against mkfontscale followed by mkfontdir. The rounds alternate, each
// starting without an index; min and median wall times and their ratio are
// printed.
//
// Usage: bench_fonts_bench [files (1000)] [rounds (7)]
// The files are copies of the installed URW base 35 fonts, each with a
// family name of its own (so that every file is a font of its own for both
// sides), in a temporary directory removed at the end.

#include "fonts/XpdFontManager.hpp"
#include "platform/osl/Process.hpp"
#include "platform/tools/Dir.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* UrwFonts = "/usr/share/fonts/X11/Type1";

// A copy of a .pfb font whose /FamilyName and /FullName end with suffix:
// the text segment is changed and its length in the segment header with it.
bool writeRenamedFont(const fs::path& from, const fs::path& to, const std::string& suffix) {
    std::ifstream in(from, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 6 || static_cast<unsigned char>(bytes[0]) != 0x80 || bytes[1] != 1) return false;
    auto byteAt = [&bytes](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    const std::uint32_t len = byteAt(2) | byteAt(3) << 8 | byteAt(4) << 16 | byteAt(5) << 24;
    if (bytes.size() < 6 + len) return false;
    std::string text = bytes.substr(6, len);
    for (const char* key : {"/FamilyName (", "/FullName ("}) {
        const std::size_t at = text.find(key);
        const std::size_t close = at == std::string::npos ? at : text.find(')', at);
        if (close == std::string::npos) return false;
        text.insert(close, suffix);
    }
    const std::uint32_t n = static_cast<std::uint32_t>(text.size());
    std::string out = bytes.substr(0, 2);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
    out += text;
    out += bytes.substr(6 + len);
    std::ofstream o(to, std::ios::binary);
    o << out;
    return static_cast<bool>(o);
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void removeIndexes(const fs::path& dir) {
    for (const char* name : {"fonts.dir", "fonts.scale"}) fs::remove(dir / name);
}

double ours(const fs::path& dir, const std::vector<fs::path>& files, std::size_t& entries) {
    removeIndexes(dir);
    const auto start = Clock::now();
    {
        XpdFontManager manager(nullptr);
        manager.InitFontsDir(dir.string());
        for (const fs::path& f : files) manager.AddFontToFontsDir(DirEntry(String(f.string())));
        entries = manager.GetFontsDirLines().size();
        manager.WriteFontsDir(dir.string());
    }
    return seconds(Clock::now() - start);
}

double tools(const fs::path& dir, std::size_t& entries) {
    removeIndexes(dir);
    const auto start = Clock::now();
    for (const char* tool : {"mkfontscale", "mkfontdir"}) {
        ProcessResult r = Process::Program({tool, dir.string()})
                              .Output(ProcessStream::Discard())
                              .Error(ProcessStream::Discard())
                              .TimeLimit(std::chrono::minutes(5))
                              .Run();
        if (!r.Succeeded()) {
            std::fprintf(stderr, "%s %s\n", tool, r.Describe().c_str());
            return -1;
        }
    }
    const double t = seconds(Clock::now() - start);
    std::FILE* f = std::fopen((dir / "fonts.dir").c_str(), "r");
    unsigned long count = 0;
    if (f && std::fscanf(f, "%lu", &count) == 1) entries = count;
    if (f) std::fclose(f);
    return t;
}

struct Times {
    std::vector<double> t;
    double min() const { return *std::min_element(t.begin(), t.end()); }
    double median() const {
        std::vector<double> s = t;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv) {
    const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;

    std::vector<fs::path> urw;
    for (const DirEntry& e : Dir(DirEntry(String(UrwFonts))))
        if (e.GetExtension() == "pfb") urw.emplace_back(e.GetFull().str());
    if (urw.empty()) {
        std::fprintf(stderr, "no Type 1 fonts in %s (fonts-urw-base35)\n", UrwFonts);
        return 1;
    }
    std::string templ = (fs::temp_directory_path() / "kestrel-fontbench-XXXXXX").string();
    if (!::mkdtemp(templ.data())) return 1;
    const fs::path dir = templ;
    ::setenv("XPPATH", templ.c_str(), 1);  // the manager's psstd.fonts: none there
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < count && !urw.empty();) {
        const fs::path from = urw[i % urw.size()];
        const std::string number = std::to_string(i);
        const fs::path to = dir / ("f" + number + "-" + from.filename().string());
        // Fonts of another layout (no text segment first) are left out.
        if (!writeRenamedFont(from, to, " K" + number)) {
            fs::remove(to);
            urw.erase(std::find(urw.begin(), urw.end(), from));
            continue;
        }
        files.push_back(to);
        ++i;
    }
    if (files.size() < count) {
        std::fprintf(stderr, "no .pfb font in %s to copy\n", UrwFonts);
        return 1;
    }

    Times a, b;
    std::size_t oursEntries = 0, toolEntries = 0;
    for (int r = 0; r < rounds; ++r) {
        a.t.push_back(ours(dir, files, oursEntries));
        const double t = tools(dir, toolEntries);
        if (t < 0) return 1;
        b.t.push_back(t);
    }
    std::printf("%zu Type 1 files, %d rounds alternating\n", count, rounds);
    std::printf("font manager:            min %.4f s  median %.4f s  (%zu entries)\n", a.min(), a.median(),
                oursEntries);
    std::printf("mkfontscale + mkfontdir: min %.4f s  median %.4f s  (%zu entries)\n", b.min(), b.median(),
                toolEntries);
    std::printf("ratio: %.1f times faster (min), %.1f (median)\n", b.min() / a.min(), b.median() / a.median());
    fs::remove_all(dir);
    return 0;
}
