#include "afm/AfmWriter.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <string_view>

namespace kestrel {

namespace {

// Copies s to `to` and returns its end. Texts up to 16 bytes (most) take two
// overlapping fixed-size moves that stay inside s, which the compiler does
// inline.
[[gnu::always_inline]] inline char* putText(char* to, std::string_view s) {
    std::size_t n = s.size();
    if (n > 16) {
        std::memcpy(to, s.data(), n);
    } else if (n >= 8) {
        std::memcpy(to, s.data(), 8);
        std::memcpy(to + n - 8, s.data() + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, s.data(), 4);
        std::memcpy(to + n - 4, s.data() + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = s[i];
    }
    return to + n;
}

// The text of each number below 1000: its digits in the low three bytes
// (the first lowest), shifted down past the leading zeros, and the number of
// digits in the top byte.
constexpr std::array<std::uint32_t, 1000> smallInts = [] {
    std::array<std::uint32_t, 1000> t{};
    for (unsigned u = 0; u < 1000; ++u) {
        unsigned digits = 1 + (u >= 10) + (u >= 100);
        std::uint32_t text = (u / 100 | u / 10 % 10 << 8 | u % 10 << 16 | 0x303030U) >> (8 * (3 - digits));
        t[u] = text | digits << 24;
    }
    return t;
}();

// "%i" of v at `to` (at most 11 bytes); returns the end. Metrics are mostly
// below 1000: those are looked up, which takes neither divisions nor a
// branch on their number of digits (which the processor cannot foresee).
[[gnu::always_inline]] inline char* putInt(char* to, int v) {
    unsigned u = v < 0 ? 0U - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    *to = '-';
    to += v < 0;
    if (u >= 1000) return std::to_chars(to, to + 10, u).ptr;
    std::uint32_t text = smallInts[u];
    to[0] = static_cast<char>(text);
    to[1] = static_cast<char>(text >> 8);
    to[2] = static_cast<char>(text >> 16);
    return to + (text >> 24);
}

// The longest "%i": a sign and ten digits.
constexpr std::size_t MaxInt = 11;

// A name of a record's section. Most are short and lie in their section's
// block with 16 bytes of it from their start (wide): those are measured by
// two loads and copied by one fixed move of 16 bytes, without the branches
// on their length that the processor mispredicts, names being of any
// length. An entry's bound counts NameSlack bytes for each name it writes.
struct Name {
    std::string_view text;
    bool wide = false;  // 16 bytes readable at text.data(), and text shorter
};
constexpr std::size_t NameSlack = 16;

// The first zero byte among the eight at p, marked by its high bit (a zero
// byte b turns the high bit of b - 1 on; borrows mark only bytes above the
// first mark, which is exact); 0 when there is none.
inline std::uint64_t zeroMarks(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
}

// Text put straight into room that TextOut::reserve gave, without a check
// per field: an entry's bound is known before it is written. The entries'
// formats are templates over this and TextOut, so that an entry too long
// for the buffer takes the same format through the checked path.
struct DirectText {
    char* to;
    DirectText& operator<<(std::string_view s) {
        to = putText(to, s);
        return *this;
    }
    template <std::size_t N>
    DirectText& operator<<(const char (&literal)[N]) {
        std::memcpy(to, literal, N - 1);
        to += N - 1;
        return *this;
    }
    DirectText& operator<<(char c) {
        *to++ = c;
        return *this;
    }
    DirectText& operator<<(int v) {
        to = putInt(to, v);
        return *this;
    }
    DirectText& operator<<(const Name& n) {
        if (n.wide) {
            std::memcpy(to, n.text.data(), NameSlack);
            to += n.text.size();
        } else {
            to = putText(to, n.text);
        }
        return *this;
    }
};

// The text of a writer call, gathered in one buffer and handed to the stream
// whenever the buffer is full and at the end: no stdio call per field, and
// no heap memory that could run out. Numbers are formatted as printf does
// in the C locale (to_chars for the reals), whatever locale the process
// runs in.
class TextOut {
public:
    explicit TextOut(std::FILE* out) : m_out(out) {}
    ~TextOut() { flush(); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    TextOut& operator<<(std::string_view s) {
        if (s.size() > room()) {
            flush();
            if (s.size() > room()) {  // longer than the whole buffer
                std::fwrite(s.data(), 1, s.size(), m_out);
                return *this;
            }
        }
        m_len = static_cast<std::size_t>(putText(m_buf + m_len, s) - m_buf);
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
    TextOut& operator<<(const Name& n) { return *this << n.text; }
    TextOut& operator<<(char c) {
        if (room() == 0) flush();
        m_buf[m_len++] = c;
        return *this;
    }
    TextOut& operator<<(int v) {
        if (room() < MaxInt) flush();
        m_len = static_cast<std::size_t>(putInt(m_buf + m_len, v) - m_buf);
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

    // Room for `bytes` bytes at the end of the text (the buffer flushed
    // first when it lacks them), to be filled and handed back by commit;
    // null when the buffer is too small for them.
    char* reserve(std::size_t bytes) {
        if (bytes > room()) {
            flush();
            if (bytes > room()) return nullptr;
        }
        return m_buf + m_len;
    }
    void commit(const DirectText& text) { m_len = static_cast<std::size_t>(text.to - m_buf); }

private:
    // "%f" of the largest float: 39 digits, a sign, a point and six decimals.
    static constexpr std::size_t MaxNumber = 64;

    std::size_t room() const { return sizeof m_buf - m_len; }
    void flush() {
        if (m_len) std::fwrite(m_buf, 1, m_len, m_out);
        m_len = 0;
    }

    std::FILE* m_out;
    char m_buf[65536];  // fewer, larger writes: each costs the system a call
    std::size_t m_len = 0;
};

// Writes an entry of at most `bound` bytes by format(out): straight into the
// buffer when it has room for it, else through TextOut's checks.
template <typename Format>
void writeEntry(TextOut& out, std::size_t bound, const Format& format) {
    if (char* to = out.reserve(bound)) {
        DirectText text{to};
        format(text);
        out.commit(text);
    } else {
        format(out);
    }
}

// A name of a record, empty when it lacks one (see TextOut); block is the
// block of the record's section, whose names are measured without a call.
// Inline, so that the block's bounds stay in registers over a section.
[[gnu::always_inline]] inline Name name(const char* s, const AfmBlock& block) {
    if (!s) return {};
    if (block.bytesFrom(s) >= 16) {
        // The length from the first zero byte of the two words, the second
        // word's counted only when the first has none (countr_zero of 0 is
        // 64, eight bytes): a sum, without a branch.
        unsigned first = static_cast<unsigned>(std::countr_zero(zeroMarks(s))) / 8;
        unsigned second = static_cast<unsigned>(std::countr_zero(zeroMarks(s + 8))) / 8;
        unsigned length = first + (first == 8 ? second : 0);
        if (length < 16) return {std::string_view(s, length), true};
    }
    return {std::string_view(s, block.length(s)), false};
}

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
    AfmBlock block(cmi);
    for (int i = 0; i < count; ++i) {
        const CharMetricInfo& c = cmi[i];
        Name n = name(c.name, block);
        // "C", "WX", "N", "W0X", "WY" and "B" with their numbers and " ;".
        writeEntry(out, 11 * MaxInt + n.text.size() + NameSlack + 40, [&](auto& text) {
            text << "C " << c.code << " ;";
            if (c.wx) text << " WX " << c.wx << " ;";
            if (c.name) text << " N " << n << " ;";
            if (c.w0x) text << " W0X " << c.w0x << " ;";
            if (c.wy) text << " WY " << c.wy << " ;";
            const BBox& b = c.charBBox;
            if (b.llx || b.lly || b.urx || b.ury)
                text << " B " << b.llx << ' ' << b.lly << ' ' << b.urx << ' ' << b.ury << " ;";
        });
        for (const Ligature* l = c.ligs; l; l = l->next) {
            Name succ = name(l->succ, block), lig = name(l->lig, block);
            writeEntry(out, succ.text.size() + lig.text.size() + 2 * NameSlack + 8,
                       [&](auto& text) { text << " L " << succ << ' ' << lig << " ;"; });
        }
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
    AfmBlock block(pkd);
    for (int i = 0; i < count; ++i) {
        const PairKernData& p = pkd[i];
        Name name1 = name(p.name1, block), name2 = name(p.name2, block);
        writeEntry(out, name1.text.size() + name2.text.size() + 2 * NameSlack + 2 * MaxInt + 8, [&](auto& text) {
            text << "KPX " << name1 << ' ' << name2 << ' ' << p.xamt;
            if (p.yamt) text << ' ' << p.yamt;
            text << '\n';
        });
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
