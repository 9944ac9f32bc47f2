#include "afm/MetricConverter.hpp"

#include <cstdio>
#include <vector>

#include "afm/CmdLineAcceptor.hpp"
#include "afm/FileSwap.hpp"
#include "afm/LineReader.hpp"
#include "afm/TempOutput.hpp"

// ConvertAFM rewrites an AFM file, as Ghostscript's printafm or a font vendor
// wrote it, into canonical AFM 2.0: the header keys in a fixed order with
// their canonical spelling and defaults, the character metrics with a true
// count, and the KPX kerning pairs. Everything else is dropped.

namespace {

// Splits the header line into key and value and appends the pair; a key
// without a value is dropped. "Underline Position" and "Encoding Scheme" are
// written as two words by some generators and are joined.
void collectHeaderLine(String line, CmdLineAcceptor& header) {
    line.WhitespaceToSpace(true);
    String key = line.GetToken(0, ' ');
    if (key == "Underline" || key == "Encoding") {
        key += line.GetToken(1, ' ');
        line.Erase(0, 1);  // the joined key is one character shorter than both words
    }
    line.Erase(0, key.Len() + 1);
    if (!line.IsEmpty()) header.Append(new StringPair(key, line));
}

void writeValue(TempOutput& out, const char* key, const String& value) {
    out.Write(String(key) + " " + value + "\n");
}

// The fixed header lines from Weight to Ascender, in their canonical order.
void writeFixedHeader(CmdLineAcceptor& header, TempOutput& out) {
    if (StringPair* p = header.Find("weight")) {
        String v = p->second;
        String first = v.Copy(0, 1).ToUpper();
        writeValue(out, "Weight", first + v.Copy(1));
    }
    StringPair* p = header.Find("notice");
    writeValue(out, "Notice", p ? p->second : String("none"));
    p = header.Find("italicangle");
    writeValue(out, "ItalicAngle", String::CreateFromInt(p ? p->second.ToInt32() : 0));
    p = header.Find("isfixedpitch");
    writeValue(out, "IsFixedPitch", p ? p->second : String("false"));
    if ((p = header.Find("underlineposition"))) writeValue(out, "UnderlinePosition", p->second);
    if ((p = header.Find("underlinethickness"))) writeValue(out, "UnderlineThickness", p->second);
    header.Find("version");  // the input's version is replaced
    writeValue(out, "Version", "001.000");
    p = header.Find("encodingscheme");
    String scheme = p ? p->second : String("FontSpecific");
    if (scheme.StartsWithIgnoreCase("applestandard")) scheme = "AppleStandard";
    writeValue(out, "EncodingScheme", scheme);
    if ((p = header.Find("fontbbox"))) writeValue(out, "FontBBox", p->second);
    if ((p = header.Find("capheight"))) writeValue(out, "CapHeight", p->second);
    if ((p = header.Find("xheight"))) writeValue(out, "XHeight", p->second);
    p = header.Find("descender");
    if (!p) p = header.Find("descent");
    if (p) writeValue(out, "Descender", p->second);
    p = header.Find("ascender");
    if (!p) p = header.Find("ascent");
    if (p) writeValue(out, "Ascender", p->second);
    header.Find("em");
}

// Reads the character metric lines up to EndCharMetrics. Ghostscript mixes
// "Substituting font ..." messages into its output in the middle of a line;
// the message is cut out and the line continues with the next one.
std::vector<String> readCharMetrics(LineReader& in, String& line) {
    std::vector<String> lines;
    line = in.ReadLine();
    while (!in.IsEof() && !line.StartsWithIgnoreCase("endcharmetrics")) {
        std::size_t cut;
        while ((cut = line.Search("Substituting")) != String::NotFound) {
            line.Erase(cut);
            line += in.ReadLine();
        }
        line.WhitespaceToSpace(true);
        if (!line.IsEmpty()) lines.push_back(line);
        line = in.ReadLine();
    }
    return lines;
}

// Reads from StartKernData to the first line beginning with "end", keeping
// the KPX lines as they are.
std::vector<String> readKernPairs(LineReader& in, String& line) {
    std::vector<String> pairs;
    while (!in.IsEof() && !line.StartsWithIgnoreCase("startkernpairs")) line = in.ReadLine();
    while (!in.IsEof() && !line.StartsWithIgnoreCase("end")) {
        line = in.ReadLine();
        if (line.StartsWith("KPX") && line.Len() > 5) pairs.push_back(line);
    }
    return pairs;
}

}  // namespace

int MetricConverter::ConvertAFM(const DirEntry& afmFile) {
    DirEntry tempFile(afmFile);
    tempFile.SetExtension("tmp");

    LineReader in(afmFile.GetFull());
    if (!in.IsOpen()) return MetricCannotRead;
    if (kestrel::isSwapName(afmFile)) return MetricCannotWrite;
    TempOutput out(tempFile, afmFile);
    if (!out.IsOpen()) return MetricCannotWrite;

    String line;
    while (!in.IsEof() && !line.StartsWith("StartFontMetrics")) line = in.ReadLine();

    CmdLineAcceptor header;
    while (!in.IsEof() && !line.StartsWith("StartCharMetrics")) {
        collectHeaderLine(line, header);
        line = in.ReadLine();
    }

    // A read error ends the lines early; what was read is not the file.
    if (in.HasError()) return MetricCannotRead;
    if (!header.Find("startfontmetrics")) return MetricUnusableInput;
    out.Write("StartFontMetrics 2.0\n");
    while (StringPair* comment = header.Find("comment")) writeValue(out, "Comment", comment->second);

    static const struct { const char* key; const char* canonical; int missing; } names[] = {
        {"fontname", "FontName", MetricNoFontName},
        {"fullname", "FullName", MetricNoFullName},
        {"familyname", "FamilyName", MetricNoFamilyName},
    };
    for (const auto& n : names) {
        StringPair* p = header.Find(n.key);
        if (!p) return n.missing;
        writeValue(out, n.canonical, p->second);
    }
    writeFixedHeader(header, out);
    out.Write(header.GetRemains());

    std::vector<String> chars = readCharMetrics(in, line);
    out.Write("StartCharMetrics " + String::CreateFromInt(static_cast<long long>(chars.size())) + "\n");
    for (const String& c : chars) out.Write(c + "\n");
    out.Write("EndCharMetrics\n");

    while (!in.IsEof() && !line.StartsWithIgnoreCase("startkerndata") &&
           !line.StartsWithIgnoreCase("endfontmetrics"))
        line = in.ReadLine();
    if (line.StartsWithIgnoreCase("startkerndata")) {
        std::vector<String> pairs = readKernPairs(in, line);
        out.Write("StartKernData\nStartKernPairs " +
                  String::CreateFromInt(static_cast<long long>(pairs.size())) + "\n");
        for (const String& p : pairs) out.Write(p + "\n");
        out.Write("EndKernPairs\nEndKernData\n");
    }
    out.Write("EndFontMetrics\n");
    if (in.HasError()) return MetricCannotRead;
    if (!out.Close()) return MetricCannotWrite;
    return kestrel::replaceWithTemp(afmFile, tempFile);
}
