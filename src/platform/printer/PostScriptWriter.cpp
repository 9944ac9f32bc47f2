/*
 * Builds a PostScript document as text in two growing strings, one for feature code and one for
 * page bodies, and joins them to the header comments, procedures and font setup only at the end.
 * That lets the header state a page count that is known only once the drawing is done. Each page
 * sets up coordinates in hundredths of a millimetre with y growing downwards, so drawing calls can
 * write their coordinates unchanged. Drawing outside a page adds nothing, while the line and fill
 * colours persist from page to page.
 */
#include "platform/printer/PostScriptWriter.hpp"

#include "platform/printer/PngImage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double PointsPerMM100 = 72.0 / 2540.0;

// The procedures of the pages, in a dictionary of their own.
constexpr const char* Prolog =
    "/KsDict 16 dict def\n"
    "KsDict begin\n"
    "% x y w h R: a rectangle's path\n"
    "/R { /h exch def /w exch def newpath moveto w 0 rlineto 0 h rlineto w neg 0 rlineto closepath } bind def\n"
    "% x2 y2 x1 y1 r g b width L: a solid line\n"
    "/L { setlinewidth setrgbcolor newpath moveto lineto stroke } bind def\n"
    "% x1 y1 x2 y2 x3 y3 x4 y4 r g b Q: a filled four-cornered band\n"
    "/Q { setrgbcolor newpath moveto lineto lineto lineto closepath fill } bind def\n"
    "% width T: to the next tab stop of that distance\n"
    "/T { /tw exch def currentpoint exch tw div floor 1 add tw mul exch moveto } bind def\n"
    "end\n";

// The standard font every PostScript printer has, with the ISO Latin 1
// characters the texts are written in. PostScript's ISOLatin1Encoding puts
// a curly quote, a minus and an opening quote on the apostrophe, the
// hyphen and the grave accent; a print command such as "lp -d 'x'" must
// show the characters it is made of.
constexpr const char* FontSetup =
    "/KsEncoding ISOLatin1Encoding 256 array copy\n"
    "  dup 39 /quotesingle put dup 45 /hyphen put dup 96 /grave put def\n"
    "/Helvetica findfont dup length dict begin\n"
    "  { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
    "  /Encoding KsEncoding def\n"
    "  currentdict\n"
    "end /KsHelvetica exch definefont pop\n";

// Formats with fixed decimals, then trims trailing zeros and a bare point. The decimal point is
// what stops the trimming, so decimals must be at least 1: without it "100" would shrink to "1".
std::string number(double value, int decimals = 2) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text = buffer;
    // "12.50" -> "12.5", "3.00" -> "3"
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string number(long value) { return std::to_string(value); }

// One UTF-8 character starting at pos as a code point; malformed bytes
// stand for themselves (text that was Latin 1 already stays as it was).
unsigned nextCodePoint(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned c = byte(pos);
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c < 0x80 || extra == 0 || pos + extra >= text.size()) {
        ++pos;
        return c;
    }
    // The shift leaves just the lead byte's payload bits: 5, 4 or 3 for one, two or three further
    // bytes. For C3 A9 this gives 3, and the loop makes it 3 * 64 + 0x29 = 0xE9.
    unsigned code = c & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return c;
        }
        code = (code << 6) | (next & 0x3F);
    }
    pos += extra + 1;
    return code;
}

// A line of a comment: no line ends, nothing but printable ASCII.
std::string commentText(const String& text) {
    std::string out;
    // The space is outside this range too, so a name stays a single word in a comment that
    // separates its fields by spaces: "A4 Plus" becomes "A4_Plus".
    for (char c : text.str()) out += (c >= 0x21 && c <= 0x7E) ? c : '_';
    return out;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace

std::string PostScriptString(std::string_view utf8) {
    std::string out = "(";
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        unsigned code = nextCodePoint(utf8, pos);
        if (code > 0xFF) code = '?';
        if (code == '(' || code == ')' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
        } else {
            char octal[8];
            // The octal form is padded to three digits, so a digit that follows in the text is not
            // taken into the escape.
            std::snprintf(octal, sizeof octal, "\\%03o", code);
            out += octal;
        }
    }
    return out + ")";
}

PostScriptWriter::PostScriptWriter(const PostScriptPaper& paper, int languageLevel)
    : m_paper(paper), m_level(languageLevel < 1 ? 1 : languageLevel) {}

// Wraps the code in a mark and a stopped context: an error inside it ends just that feature, and
// cleartomark removes what it left on the operand stack along with the result of stopped.
void PostScriptWriter::AddFeature(const String& key, const String& option, const String& code) {
    m_features += "[{\n%%BeginFeature: *" + commentText(key) + " " + commentText(option) + "\n";
    m_features += code.str();
    if (!code.str().empty() && code.str().back() != '\n') m_features += '\n';
    m_features += "%%EndFeature\n} stopped cleartomark\n";
}

// Truncates to whole units, so the default 595 by 842 points give 20990 by 29703. The paper keeps
// its upright measures even when the page is turned, hence the swap for landscape.
Size PostScriptWriter::GetOutputSize() const {
    const long across = static_cast<long>((m_paper.right - m_paper.left) / PointsPerMM100);
    const long down = static_cast<long>((m_paper.top - m_paper.bottom) / PointsPerMM100);
    return m_paper.landscape ? Size{down, across} : Size{across, down};
}

// An open page is closed first, so save and restore stay paired. The save object waits on the
// operand stack until EndPage's restore takes it, so drawing code must leave the stack as it found
// it.
void PostScriptWriter::StartPage() {
    if (m_inPage) EndPage();
    ++m_pages;
    m_inPage = true;
    const std::string n = std::to_string(m_pages);
    m_body += "%%Page: " + n + " " + n + "\n%%BeginPageSetup\nsave KsDict begin\n";
    // User space: hundredths of a millimetre from the imageable area's
    // top-left corner, y growing downwards.
    const std::string k = number(PointsPerMM100, 8);
    // The eight decimals of the scale matter: with two, 0.02834646 would become 0.03 and the page
    // nearly 6 percent too large. Turned pages start at the printable area's lower-left corner;
    // the matrix sends x up the sheet and y to its right.
    if (m_paper.landscape)
        m_body += number(m_paper.left) + " " + number(m_paper.bottom) + " translate [0 " + k + " " + k +
                  " 0 0 0] concat\n";
    else
        m_body += number(m_paper.left) + " " + number(m_paper.top) + " translate " + k + " " + k +
                  " neg scale\n";
    m_body += "%%EndPageSetup\n";
}

void PostScriptWriter::EndPage() {
    if (!m_inPage) return;
    m_inPage = false;
    m_body += "end restore showpage\n%%PageTrailer\n";
}

std::string PostScriptWriter::Finish(const String& title) const {
    std::string doc = "%!PS-Adobe-3.0\n";
    doc += "%%Title: " + PostScriptString(title.str()) + "\n";
    doc += "%%Creator: (Kestrel printer administration)\n";
    doc += "%%LanguageLevel: " + std::to_string(m_level) + "\n";
    doc += "%%Pages: " + std::to_string(m_pages) + "\n";
    doc += "%%BoundingBox: " + std::to_string(static_cast<long>(std::floor(m_paper.left))) + " " +
           std::to_string(static_cast<long>(std::floor(m_paper.bottom))) + " " +
           std::to_string(static_cast<long>(std::ceil(m_paper.right))) + " " +
           std::to_string(static_cast<long>(std::ceil(m_paper.top))) + "\n";
    const std::string media = m_paper.name.IsEmpty() ? std::string("Plain") : commentText(m_paper.name);
    doc += "%%DocumentMedia: " + media + " " + number(m_paper.width) + " " + number(m_paper.height) + " 0 () ()\n";
    doc += "%%DocumentNeededResources: font Helvetica\n";
    doc += std::string("%%Orientation: ") + (m_paper.landscape ? "Landscape" : "Portrait") + "\n";
    doc += "%%EndComments\n%%BeginProlog\n";
    doc += Prolog;
    doc += "%%EndProlog\n%%BeginSetup\n";
    doc += m_features;
    doc += "%%IncludeResource: font Helvetica\n";
    doc += FontSetup;
    doc += "%%EndSetup\n";
    doc += m_body;
    // A page still open is closed in the returned text only; the writer itself stays unchanged.
    if (m_inPage) doc += "end restore showpage\n%%PageTrailer\n";
    doc += "%%Trailer\n%%EOF\n";
    return doc;
}

// Writes the three components between 0 and 1 with no operator or space after them, so callers can
// use them for setrgbcolor, a procedure or a function dictionary. 128 becomes 128 / 255 = 0.502,
// written as 0.5.
void PostScriptWriter::color(Color c) {
    m_body += number(c.GetRed() / 255.0) + " " + number(c.GetGreen() / 255.0) + " " + number(c.GetBlue() / 255.0);
}

void PostScriptWriter::rectPath(const Rectangle& rect) {
    m_body += number(rect.Left) + " " + number(rect.Top) + " " + number(rect.GetWidth()) + " " +
              number(rect.GetHeight()) + " R";
}

void PostScriptWriter::DrawRect(const Rectangle& rect) {
    if (!m_inPage || rect.IsEmpty()) return;
    // The fill comes first so that the outline stays visible on top, and the path is written again
    // because fill clears the current path.
    if (m_fill) {
        rectPath(rect);
        m_body += " ";
        color(*m_fill);
        m_body += " setrgbcolor fill\n";
    }
    if (m_line) {
        rectPath(rect);
        m_body += " ";
        color(*m_line);
        m_body += " setrgbcolor 0 setlinewidth stroke\n";
    }
}

void PostScriptWriter::DrawText(const Rectangle& rect, const String& text) {
    if (!m_inPage || rect.IsEmpty()) return;
    // Whole-number division gives an ascent of 338 and a line height of 507, so the first two
    // baselines lie 338 and 845 below the top of the rectangle.
    const long ascent = FontSize * 4 / 5;
    const long lineHeight = FontSize * 6 / 5;
    m_body += "gsave ";
    rectPath(rect);
    // Flips y back to growing upwards, since glyphs would otherwise come out upside down; that is
    // why the baselines are written as negative values. Moving the origin to the rectangle's
    // corner also makes the T procedure count tab stops from its left edge.
    m_body += " clip newpath " + number(rect.Left) + " " + number(rect.Top) + " translate 1 -1 scale 0 0 0 setrgbcolor\n";
    m_body += "/KsHelvetica findfont " + number(FontSize) + " scalefont setfont\n";
    long baseline = ascent;
    for (const std::string& line : splitLines(text.str())) {
        m_body += "0 " + number(-baseline) + " moveto";
        std::size_t start = 0;
        for (;;) {
            std::size_t tab = line.find('\t', start);
            std::string piece = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!piece.empty()) m_body += " " + PostScriptString(piece) + " show";
            if (tab == std::string::npos) break;
            m_body += " " + number(TabWidth) + " T";
            start = tab + 1;
        }
        m_body += "\n";
        baseline += lineHeight;
    }
    m_body += "grestore\n";
}

void PostScriptWriter::DrawBitmap(const Rectangle& rect, const String& picturePath) {
    if (!m_inPage || rect.IsEmpty()) return;
    RgbImage image;
    String error;
    if (!ReadPngImage(picturePath, image, error) || image.width <= 0 || image.height <= 0) return;
    const std::string w = std::to_string(image.width);
    const std::string h = std::to_string(image.height);
    // The scaled unit square covers the rectangle, and the image matrix maps it to w by h samples.
    // As y already grows downwards, the first row lands at the top without a flip.
    m_body += "gsave " + number(rect.Left) + " " + number(rect.Top) + " translate " + number(rect.GetWidth()) + " " +
              number(rect.GetHeight()) + " scale\n";
    m_body += "/pic " + std::to_string(image.width * 3) + " string def\n";
    m_body += w + " " + h + " 8 [" + w + " 0 0 " + h + " 0 0] { currentfile pic readhexstring pop } false 3 colorimage\n";
    static const char digits[] = "0123456789abcdef";
    std::size_t column = 0;
    m_body.reserve(m_body.size() + image.samples.size() * 2 + image.samples.size() / 36 + 16);
    for (std::uint8_t sample : image.samples) {
        m_body += digits[sample >> 4];
        m_body += digits[sample & 15];
        if (++column == 36) {
            m_body += '\n';
            column = 0;
        }
    }
    if (column) m_body += '\n';
    m_body += "grestore\n";
}

void PostScriptWriter::DrawGradient(const Rectangle& rect, const Gradient& gradient) {
    if (!m_inPage || rect.IsEmpty()) return;
    // The axis through the centre; it spans the rectangle's extent in its
    // direction, so both colours sit at the rectangle's edges.
    const double angle = gradient.angle / 10.0 * M_PI / 180.0;
    // y grows downwards, so angle 0 gives the direction (0, 1), top to bottom, and 900 gives (1,
    // 0), left to right.
    const double dx = std::sin(angle), dy = std::cos(angle);
    const double width = rect.GetWidth(), height = rect.GetHeight();
    // Half the rectangle's extent along the axis: 200 by 100 gives 50 at angle 0 and 100 at angle
    // 900.
    const double half = (std::fabs(width * dx) + std::fabs(height * dy)) / 2;
    const double cx = rect.Left + width / 2, cy = rect.Top + height / 2;
    const double x0 = cx - dx * half, y0 = cy - dy * half;
    const double x1 = cx + dx * half, y1 = cy + dy * half;

    m_body += "gsave ";
    rectPath(rect);
    m_body += " clip newpath\n";
    if (m_level >= 3) {
        m_body += "<< /ShadingType 2 /ColorSpace /DeviceRGB /Extend [true true] /Coords [" + number(x0) + " " +
                  number(y0) + " " + number(x1) + " " + number(y1) + "]\n";
        m_body += "   /Function << /FunctionType 2 /Domain [0 1] /N 1 /C0 [";
        color(gradient.start);
        m_body += "] /C1 [";
        color(gradient.end);
        m_body += "] >> >> shfill\n";
    } else {
        // Bands across the axis, one per step of the channel that changes
        // most; each band is long enough to cover the rectangle.
        const auto delta = [](std::uint8_t a, std::uint8_t b) { return std::abs(int(a) - int(b)); };
        int steps = std::max({delta(gradient.start.GetRed(), gradient.end.GetRed()),
                              delta(gradient.start.GetGreen(), gradient.end.GetGreen()),
                              delta(gradient.start.GetBlue(), gradient.end.GetBlue())});
        // Equal colours give 0 steps; the lower bound turns that into one band and keeps the
        // divisions by steps valid.
        steps = std::clamp(steps, 1, 256);
        const double reach = std::hypot(width, height);
        const double px = -dy * reach, py = dx * reach;  // across the axis
        for (int i = 0; i < steps; ++i) {
            // A little overlap keeps hairline gaps out between bands.
            const double t0 = double(i) / steps, t1 = std::min(1.0, double(i + 1) / steps + 0.5 / steps);
            // Of four bands the second runs from 0.25 to 0.625 of the axis, and the third is
            // painted over its overlap.
            const double ax = x0 + (x1 - x0) * t0, ay = y0 + (y1 - y0) * t0;
            const double bx = x0 + (x1 - x0) * t1, by = y0 + (y1 - y0) * t1;
            // Dividing by steps - 1 gives the first band exactly the start colour and the last
            // exactly the end colour; a single band would divide by zero and takes the start
            // colour.
            const double f = steps == 1 ? 0.0 : double(i) / (steps - 1);
            const auto mix = [f](std::uint8_t a, std::uint8_t b) {
                return static_cast<std::uint8_t>(std::lround(a + (int(b) - int(a)) * f));
            };
            const Color c(mix(gradient.start.GetRed(), gradient.end.GetRed()),
                          mix(gradient.start.GetGreen(), gradient.end.GetGreen()),
                          mix(gradient.start.GetBlue(), gradient.end.GetBlue()));
            m_body += number(ax - px) + " " + number(ay - py) + " " + number(ax + px) + " " + number(ay + py) + " " +
                      number(bx + px) + " " + number(by + py) + " " + number(bx - px) + " " + number(by - py) + " ";
            color(c);
            m_body += " Q\n";
        }
    }
    m_body += "grestore\n";
}

void PostScriptWriter::DrawLine(Point from, Point to, const LineInfo& info) {
    if (!m_inPage) return;
    // The end point goes first, because L takes its operands off the stack from the back: width,
    // colour, start, then end.
    m_body += number(to.X) + " " + number(to.Y) + " " + number(from.X) + " " + number(from.Y) + " ";
    color(m_line.value_or(COL_BLACK));
    m_body += " " + number(info.width < 0 ? 0L : info.width) + " L\n";
}
