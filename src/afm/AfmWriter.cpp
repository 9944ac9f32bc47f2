#include "afm/AfmWriter.hpp"

#include <charconv>
#include <initializer_list>
#include <cstring>
#include <string_view>

namespace kestrel {

namespace {

// The text of a writer call, gathered in one buffer and handed to the stream
// whenever the buffer is full and at the end: no stdio call per field, and
// no heap memory that could run out. Numbers are formatted by to_chars, as
// printf does in the C locale, whatever locale the process runs in.
class TextOut {
public:
    explicit TextOut(std::FILE* out) : m_out(out) {}
    ~TextOut() { flush(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    TextOut& operator<<(std::string_view s) {
        if (s.size() <= 16 && room() >= 16) {
            copy16(s);  // most texts are this short
            return *this;
        }
        if (s.size() > room()) {
            flush();
            if (s.size() > room()) {  // longer than the whole buffer
                std::fwrite(s.data(), 1, s.size(), m_out);
                return *this;
            }
        }
        std::memcpy(m_buf + m_len, s.data(), s.size());
        m_len += s.size();
        return *this;
    }
    // Literal text: its length is known here.
    template <std::size_t N>
    TextOut& operator<<(const char (&literal)[N]) {
        return *this << std::string_view(literal, N - 1);
    }
    // A name. Records built by hand may lack a name the format needs;
    // nothing is written for it.
    TextOut& operator<<(const char* const& s) { return s ? *this << std::string_view(s) : *this; }
    TextOut& operator<<(char c) {
        if (room() == 0) flush();
        m_buf[m_len++] = c;
        return *this;
    }
    // "%i". Metrics are mostly below 1000: those digits directly.
    TextOut& operator<<(int v) {
        if (room() < MaxNumber) flush();
        char* to = m_buf + m_len;
        unsigned u = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
        if (v < 0) *to++ = '-';
        if (u < 10) {
            *to++ = static_cast<char>('0' + u);
        } else if (u < 100) {
            to[0] = static_cast<char>('0' + u / 10);
            to[1] = static_cast<char>('0' + u % 10);
            to += 2;
        } else if (u < 1000) {
            to[0] = static_cast<char>('0' + u / 100);
            to[1] = static_cast<char>('0' + u / 10 % 10);
            to[2] = static_cast<char>('0' + u % 10);
            to += 3;
        } else {
            to = std::to_chars(to, m_buf + sizeof m_buf, u).ptr;
        }
        m_len = static_cast<std::size_t>(to - m_buf);
        return *this;
    }
    // A space and "%g" (general) or "%f" (fixed): six digits of precision,
    // as printf has them.
    TextOut& number(double v, std::chars_format format) {
        *this << ' ';
        if (room() < MaxNumber) flush();
        std::to_chars_result r = std::to_chars(m_buf + m_len, m_buf + m_len + MaxNumber, v, format, 6);
        if (r.ec == std::errc()) m_len = static_cast<std::size_t>(r.ptr - m_buf);
        else *this << "0";  // no double needs more than MaxNumber characters here
        return *this;
    }

private:
    // "%f" of the largest float: 39 digits, a sign, a point and six decimals.
    static constexpr std::size_t MaxNumber = 64;

    std::size_t room() const { return sizeof m_buf - m_len; }
    // Copies s (at most 16 bytes, with room for them) by two overlapping
    // fixed-size moves that stay inside s, which the compiler does inline.
    void copy16(std::string_view s) {
        char* to = m_buf + m_len;
        std::size_t n = s.size();
        if (n >= 8) {
            std::memcpy(to, s.data(), 8);
            std::memcpy(to + n - 8, s.data() + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(to, s.data(), 4);
            std::memcpy(to + n - 4, s.data() + n - 4, 4);
        } else {
            for (std::size_t i = 0; i < n; ++i) to[i] = s[i];
        }
        m_len += n;
    }
    void flush() {
        if (m_len) std::fwrite(m_buf, 1, m_len, m_out);
        m_len = 0;
    }

    std::FILE* m_out;
    char m_buf[16384];
    std::size_t m_len = 0;
};

void writeGlobals(const GlobalFontInfo& g, TextOut& out) {
    if (g.fontName) out << "FontName " << g.fontName << '\n';
    if (g.fullName) out << "FullName " << g.fullName << '\n';
    if (g.familyName) out << "FamilyName " << g.familyName << '\n';
    if (g.weight) out << "Weight " << g.weight << '\n';
    out << "ItalicAngle";
    out.number(static_cast<double>(g.italicAngle), std::chars_format::general) << '\n';
    out << "IsFixedPitch " << (g.isFixedPitch ? "true" : "false") << '\n';
    const BBox& b = g.fontBBox;
    if (b.llx || b.lly || b.urx || b.ury)
        out << "FontBBox " << b.llx << ' ' << b.lly << ' ' << b.urx << ' ' << b.ury << '\n';
    out << "UnderlinePosition " << g.underlinePosition << '\n';
    out << "UnderlineThickness " << g.underlineThickness << '\n';
    out << "Version " << (g.version ? g.version : "001.001") << '\n';
    out << "Notice " << (g.notice ? g.notice : "Created by afm2afm") << '\n';
    out << "EncodingScheme " << (g.encodingScheme ? g.encodingScheme : "FontSpecific") << '\n';
    if (g.capHeight) out << "CapHeight " << g.capHeight << '\n';
    if (g.xHeight) out << "XHeight " << g.xHeight << '\n';
    if (g.ascender) out << "Ascender " << g.ascender << '\n';
    if (g.descender) out << "Descender " << g.descender << '\n';
    if (g.charWidth) out << "CharWidth " << g.charWidth << '\n';
}

void writeCharMetrics(const CharMetricInfo* cmi, int count, TextOut& out) {
    if (!cmi || count == 0) return;
    out << "StartCharMetrics " << count << '\n';
    for (int i = 0; i < count; ++i) {
        const CharMetricInfo& c = cmi[i];
        out << "C " << c.code << " ;";
        if (c.wx) out << " WX " << c.wx << " ;";
        if (c.name) out << " N " << c.name << " ;";
        if (c.w0x) out << " W0X " << c.w0x << " ;";
        if (c.wy) out << " WY " << c.wy << " ;";
        const BBox& b = c.charBBox;
        if (b.llx || b.lly || b.urx || b.ury)
            out << " B " << b.llx << ' ' << b.lly << ' ' << b.urx << ' ' << b.ury << " ;";
        for (const Ligature* l = c.ligs; l; l = l->next) out << " L " << l->succ << ' ' << l->lig << " ;";
        out << '\n';
    }
    out << "EndCharMetrics\n";
}

void writeTrackKerning(const TrackKernData* tkd, int count, TextOut& out) {
    if (!tkd || count == 0) return;
    out << "StartTrackKern " << count << '\n';
    for (int i = 0; i < count; ++i) {
        const TrackKernData& t = tkd[i];
        out << "TrackKern " << t.degree;
        for (float v : {t.minPtSize, t.minKernAmt, t.maxPtSize, t.maxKernAmt})
            out.number(static_cast<double>(v), std::chars_format::fixed);
        out << '\n';
    }
    out << "EndTrackKern\n";
}

void writePairs(const PairKernData* pkd, int count, TextOut& out) {
    if (!pkd || count == 0) return;
    out << "StartKernData\nStartKernPairs " << count << '\n';
    for (int i = 0; i < count; ++i) {
        const PairKernData& p = pkd[i];
        out << "KPX " << p.name1 << ' ' << p.name2 << ' ' << p.xamt;
        if (p.yamt) out << ' ' << p.yamt;
        out << '\n';
    }
    out << "EndKernPairs\nEndKernData\n";
}

void writeComposites(const CompCharData* ccd, int count, TextOut& out) {
    if (!ccd || count == 0) return;
    out << "StartComposites " << count << '\n';
    for (int i = 0; i < count; ++i) {
        const CompCharData& c = ccd[i];
        out << "CC " << c.ccName << ' ' << c.numOfPieces << " ;";
        for (int j = 0; c.pieces && j < c.numOfPieces; ++j)
            out << " PCC " << c.pieces[j].pccName << ' ' << c.pieces[j].deltax << ' ' << c.pieces[j].deltay << " ;";
        out << '\n';
    }
    out << "EndComposites\n";
}

}  // namespace

void printFontInfo(const XpFontInfo* fi, std::FILE* out) {
    if (!fi || !fi->gfi) return;
    TextOut text(out);
    text << "StartFontMetrics " << (fi->gfi->afmVersion ? fi->gfi->afmVersion : "2.0") << '\n';
    writeGlobals(*fi->gfi, text);
    writeCharMetrics(fi->cmi, fi->numOfChars, text);
    writeTrackKerning(fi->tkd, fi->numOfTracks, text);
    writePairs(fi->pkd, fi->numOfPairs, text);
    writeComposites(fi->ccd, fi->numOfComps, text);
    text << "EndFontMetrics\n";
}

void printGlobalFontInfo(const GlobalFontInfo* g, std::FILE* out) {
    if (!g) return;
    TextOut text(out);
    writeGlobals(*g, text);
}

void printCharMetricInfo(const CharMetricInfo* cmi, int count, std::FILE* out) {
    TextOut text(out);
    writeCharMetrics(cmi, count, text);
}

void printTrackKernData(const TrackKernData* tkd, int count, std::FILE* out) {
    TextOut text(out);
    writeTrackKerning(tkd, count, text);
}

void printPairKernData(const PairKernData* pkd, int count, std::FILE* out) {
    TextOut text(out);
    writePairs(pkd, count, text);
}

void printCompCharData(const CompCharData* ccd, int count, std::FILE* out) {
    TextOut text(out);
    writeComposites(ccd, count, text);
}

}  // namespace kestrel
