#include "platform/afmparse/AfmParser.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

// A reader of Adobe Font Metrics files as Adobe's published AFM file format
// (versions 2.0 to 4.1) describes them: a header of "Key value"
// lines, then the sections StartCharMetrics, StartKernData (with
// StartTrackKern and StartKernPairs), StartComposites, each closed by its End
// line, and EndFontMetrics. Keys are case-sensitive. Unknown keys and Comment
// lines are skipped anywhere.
//
// The whole input is read into one buffer, and its lines and words are
// views into it. Each section is measured (its End line found, the lines
// before it counted, and their bytes, which bound the names copied from
// them) before one block is allocated for its array and names, so a
// declared count never decides how much memory is taken, and a section that
// is not closed is a truncated file. The global strings are gathered as
// views and copied into the GlobalFontInfo's block at the end. Integers in
// their plain form are read digit by digit, other numbers with
// std::from_chars: the same in every locale. The lines of the big sections
// (character metrics, kerning pairs) are read by quick readers when they
// have the usual form and by the general reading otherwise.

namespace {

using std::string_view;

constexpr std::array<bool, 256> spaceTable = [] {
    std::array<bool, 256> t{};
    for (unsigned char c : {' ', '\t', '\f', '\v', '\r', '\n'}) t[c] = true;
    return t;
}();

// Keys are a few bytes long: compared inline (unrolled for a literal)
// instead of by a call of memcmp.
[[gnu::always_inline]] inline bool same(string_view a, string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

bool isSpace(char c) {
    return spaceTable[static_cast<unsigned char>(c)];
}

string_view trim(string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Bytes readable behind the end of the text (the input buffer holds them), so
// that words are scanned eight bytes at a time.
constexpr std::size_t ScanPadding = 8;

// The offset of the first byte at or below ' ' among the eight at p, 8 when
// there is none: a byte b < 0x21 turns the high bit of b - 0x21 on; a borrow
// can only mark bytes above a byte already marked, so the lowest mark is
// exact. Bytes from 0x80 on have their own high bit and are never marked.
unsigned firstLowByte(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    std::uint64_t marks = (x - 0x2121212121212121ULL) & ~x & 0x8080808080808080ULL;
    return marks ? static_cast<unsigned>(std::countr_zero(marks)) / 8 : 8;
}

// The offset of the first byte c among the eight at p, 8 when there is none
// (the same borrow argument as above, on the bytes xor c).
unsigned firstByteOf(char c, const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    x ^= 0x0101010101010101ULL * static_cast<unsigned char>(c);
    std::uint64_t marks = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
    return marks ? static_cast<unsigned>(std::countr_zero(marks)) / 8 : 8;
}

// Takes the field up to the next ";" (or the end) off the front of s.
[[gnu::always_inline]] inline string_view nextField(string_view& s) {
    std::size_t n = 0;
    while (n < s.size() && s[n] != ';') n += firstByteOf(';', s.data() + n);
    n = std::min(n, s.size());
    string_view field = s.substr(0, n);
    s.remove_prefix(n < s.size() ? n + 1 : n);
    return field;
}

// Takes the next blank-separated word off the front of s (a view into the
// input buffer).
[[gnu::always_inline]] inline string_view nextWord(string_view& s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p != end && isSpace(*p)) ++p;
    const char* word = p;
    while (p < end) {
        p += firstLowByte(p);
        if (p >= end) p = end;
        else if (isSpace(*p)) break;
        else if (static_cast<unsigned char>(*p) <= ' ') ++p;  // a control character inside the word
    }
    s = string_view(p, static_cast<std::size_t>(end - p));
    return string_view(word, static_cast<std::size_t>(p - word));
}

[[gnu::always_inline]] inline string_view firstWord(string_view line) {
    return nextWord(line);
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// Longer words are no number of an AFM file.
constexpr std::size_t MaxNumberLength = 63;

// A decimal number, optionally with a fraction or exponent ("600", "-12.5",
// "+1e3"), independent of the locale.
bool toDouble(string_view word, double& out) {
    if (word.empty() || word.size() > MaxNumberLength) return false;
    const char* first = word.data();
    const char* last = first + word.size();
    for (const char* p = first; p != last; ++p) {
        if (!isNumberChar(*p)) return false;
    }
    // A leading "+", which from_chars leaves to the caller.
    if (*first == '+' && ++first != last && (*first == '+' || *first == '-')) return false;
    double v = 0;
    auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Out of range, and (as strtod reports) too small to be held exactly.
    if (ec != std::errc() || end != last || !std::isfinite(v) || (v != 0 && std::fabs(v) < DBL_MIN)) return false;
    out = v;
    return true;
}

// AFM 4.1 allows reals where most readers expect integers; the fraction is
// dropped. Plain integers, nearly every number of a file, are read directly.
[[gnu::always_inline]] inline bool toInt(string_view word, int& out) {
    const char* p = word.data();
    const char* end = p + word.size();
    bool negative = p != end && *p == '-';
    p += negative;
    // Up to nine digits cannot overflow.
    if (p != end && end - p <= 9) {
        unsigned v = 0;
        for (; p != end; ++p) {
            unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
            if (digit > 9) break;
            v = v * 10 + digit;
        }
        if (p == end) {
            out = negative ? -static_cast<int>(v) : static_cast<int>(v);
            return true;
        }
    }
    double v = 0;
    if (!toDouble(word, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// toInt(nextWord(s), out) in one pass over the usual plain integer.
[[gnu::always_inline]] inline bool readInt(string_view& s, int& out) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p != end && isSpace(*p)) ++p;
    const char* word = p;
    bool negative = p != end && *p == '-';
    p += negative;
    const char* digits = p;
    unsigned v = 0;
    for (; p != end && p - digits < 9; ++p) {
        unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (digit > 9) break;
        v = v * 10 + digit;
    }
    if (p != digits && (p == end || isSpace(*p))) {
        out = negative ? -static_cast<int>(v) : static_cast<int>(v);
        s = string_view(p, static_cast<std::size_t>(end - p));
        return true;
    }
    s = string_view(word, static_cast<std::size_t>(end - word));
    return toInt(nextWord(s), out);
}

bool toFloat(string_view word, float& out) {
    double v = 0;
    if (!toDouble(word, v) || std::fabs(v) > 3.0e38) return false;
    out = static_cast<float>(v);
    return true;
}

// "<41>" as used by CH: a hexadecimal character code.
bool toHexCode(string_view word, int& out) {
    if (word.size() < 3 || word.front() != '<' || word.back() != '>' || word.size() > 10)
        return false;
    long v = 0;
    for (char c : word.substr(1, word.size() - 2)) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * 16 + d;
        if (v > INT_MAX) return false;
    }
    out = static_cast<int>(v);
    return true;
}

// The number of bytes c in [p, end), 16 at a time: each comparison gives
// -1 in the lanes that match, subtracted into byte counters that are summed
// before they can wrap (255 rounds). The vector type compiles to the
// processor's vector instructions at every optimisation level, which the
// plain loop did not at -O2.
std::size_t countByte(const char* p, const char* end, char c) {
    using Bytes = unsigned char __attribute__((vector_size(16)));
    const Bytes wanted = Bytes{} + static_cast<unsigned char>(c);
    std::size_t n = 0;
    while (end - p >= 16) {
        Bytes counts{};
        for (int round = 0; round < 255 && end - p >= 16; ++round, p += 16) {
            Bytes chunk;
            std::memcpy(&chunk, p, sizeof chunk);
            counts -= reinterpret_cast<Bytes>(chunk == wanted);
        }
        for (int lane = 0; lane < 16; ++lane) n += counts[lane];
    }
    for (; p != end; ++p) n += *p == c;
    return n;
}

// The lines of the text, taken one after the other: each ends at LF, CR-LF
// or CR (a text without any CR is cut at LF by the faster scan), and a last
// line without an end counts when it is not empty. A line is followed in the
// buffer by its end byte or by the zero padding, so that a scan for a byte at
// or below ' ' from inside a line stops at its end at the latest.
class LineCursor {
public:
    explicit LineCursor(string_view text)
        : m_next(text.data()), m_end(text.data() + text.size()),
          m_cr(std::memchr(text.data(), '\r', text.size()) != nullptr) {}

    bool atEnd() const { return m_next == m_end; }
    // Where the next line begins.
    const char* position() const { return m_next; }
    void seek(const char* lineStart) { m_next = lineStart; }
    string_view next() {
        const char* start = m_next;
        const char* stop = lineEnd(start);
        m_next = pastEnd(stop);
        return string_view(start, static_cast<std::size_t>(stop - start));
    }
    // Whether p is the end of a line: its LF or CR, or the text's end.
    bool isLineEnd(const char* p) const { return p == m_end || *p == '\n' || *p == '\r'; }
    // Goes on behind the end of a line at p (isLineEnd(p)).
    void skipEnd(const char* p) { m_next = pastEnd(p); }

    // The first line from here on whose first word is key, as measure
    // wants it (see SectionSize); false when there is none.
    bool findLine(string_view key, const char*& keyLine, std::size_t& lines) const;
    // The number of lines from here to the end of the text.
    std::size_t linesLeft() const;
    const char* textEnd() const { return m_end; }

private:
    const char* lineEnd(const char* p) const {
        if (!m_cr) {
            while (p < m_end && *p != '\n') p += firstByteOf('\n', p);
            return std::min(p, m_end);
        }
        while (p != m_end && *p != '\n' && *p != '\r') ++p;
        return p;
    }
    const char* pastEnd(const char* stop) const {
        if (stop == m_end) return stop;
        return stop + 1 + (*stop == '\r' && stop + 1 != m_end && stop[1] == '\n');
    }

    const char* m_next;
    const char* m_end;
    bool m_cr;  // CR ends lines too
};

bool LineCursor::findLine(string_view key, const char*& keyLine, std::size_t& lines) const {
    if (m_cr) {  // rare: line by line
        LineCursor scan = *this;
        for (lines = 0; !scan.atEnd(); ++lines) {
            keyLine = scan.position();
            string_view line = scan.next();
            if (same(firstWord(line), key)) return true;
        }
        return false;
    }
    // Only LF ends lines: the key is looked for in the text (its first byte,
    // by the library's fast search, then the rest), and a hit counts where
    // only blanks stand before it on its line and a blank or the end follows
    // it; the lines before it are its LFs.
    const char* from = m_next;
    for (const char* at = from; at != m_end;) {
        auto* hit = static_cast<const char*>(std::memchr(at, key[0], static_cast<std::size_t>(m_end - at)));
        if (!hit) break;
        at = hit + 1;
        if (static_cast<std::size_t>(m_end - hit) < key.size() || std::memcmp(hit, key.data(), key.size()) != 0)
            continue;
        const char* start = hit;
        while (start != from && start[-1] != '\n' && isSpace(start[-1])) --start;
        const char* after = hit + key.size();
        if ((start == from || start[-1] == '\n') && (after == m_end || isSpace(*after))) {
            keyLine = start;
            lines = countByte(from, start, '\n');
            return true;
        }
    }
    return false;
}

std::size_t LineCursor::linesLeft() const {
    if (m_cr) {
        LineCursor scan = *this;
        std::size_t n = 0;
        for (; !scan.atEnd(); ++n) scan.next();
        return n;
    }
    std::size_t n = countByte(m_next, m_end, '\n');
    return n + (m_next != m_end && m_end[-1] != '\n');
}

// The quick readers below take the lines in the form that nearly every line
// of a section has, in one pass over their bytes, and give up (null) on
// anything else, which the general reading then takes from the line's
// start: what they accept, they read as it does. They scan from a line's
// start up to a byte at or below ' ', which the line's end is.

inline unsigned char byteAt(const char* p) {
    return static_cast<unsigned char>(*p);
}

// The end of the word at p (its bytes above ' '), eight bytes at a time.
[[gnu::always_inline]] inline const char* wordEnd(const char* p) {
    for (;;) {
        unsigned n = firstLowByte(p);
        p += n;
        if (n < 8) return p;
    }
}

// The same within a field of a character line, which ends at ";".
[[gnu::always_inline]] inline const char* fieldWordEnd(const char* p) {
    for (;;) {
        unsigned n = std::min(firstLowByte(p), firstByteOf(';', p));
        p += n;
        if (n < 8) return p;
    }
}

// A plain integer at p (an optional "-" and one to seven digits, which
// readInt reads directly too) and the end of its digits; null for another
// form. The eight bytes at the digits are taken at once: their digit values
// (x ^ '0' is below 10 just for a digit), the count of leading digits from
// the first byte that is none, and the value of those digits from the
// eight-digit number that has them at its end (zeros in front) by three
// multiplications, which add neighbouring digits, then pairs, then
// quadruples.
[[gnu::always_inline]] inline const char* plainInt(const char* p, int& out) {
    bool negative = *p == '-';
    p += negative;
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    std::uint64_t d = x ^ 0x3030303030303030ULL;
    std::uint64_t others = ((d & 0x7f7f7f7f7f7f7f7fULL) + 0x7676767676767676ULL) | d;
    others &= 0x8080808080808080ULL;
    unsigned digits = others ? static_cast<unsigned>(std::countr_zero(others)) / 8 : 8;
    if (digits == 0 || digits == 8) return nullptr;
    d <<= 8 * (8 - digits);
    d = d * 10 + (d >> 8);
    d = ((d & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
         ((d >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >> 32;
    auto v = static_cast<int>(d);
    out = negative ? -v : v;
    return p + digits;
}

// plainInt followed by one space, and the byte behind that space.
[[gnu::always_inline]] inline const char* intThenSpace(const char* p, int& out) {
    p = plainInt(p, out);
    return p && *p == ' ' ? p + 1 : nullptr;
}

// "KPX name1 name2 x", single spaces: where the line's words end (the
// caller checks it is the line's end), null for another form.
[[gnu::always_inline]] inline const char* quickPair(const char* p, string_view& n1, string_view& n2, int& x) {
    if (std::memcmp(p, "KPX ", 4) != 0) return nullptr;  // p + 4 is at most the padding
    const char* first = p + 4;
    p = wordEnd(first);
    if (p == first || *p != ' ') return nullptr;
    n1 = string_view(first, static_cast<std::size_t>(p - first));
    const char* second = ++p;
    p = wordEnd(second);
    if (p == second || *p != ' ') return nullptr;
    n2 = string_view(second, static_cast<std::size_t>(p - second));
    return plainInt(p + 1, x);
}

// A character line of the fields C, WX, N and B, each key and value set off
// by single spaces and closed by " ;" ("C 32 ; WX 278 ; N space ; B 0 0 0 0 ;"),
// at most one space behind a ";": read into cm, the first N's name into
// name. Where the fields end (the caller checks it is the line's end), null
// for another form.
const char* quickCharLine(const char* p, CharMetricInfo& cm, string_view& name) {
    for (;;) {
        // The key and its space by their bytes (p[1] is at most the line's
        // end, as p[0] is none); WX counts as 256.
        constexpr int WX = 256;
        int key = byteAt(p);
        if (key == 'W' && p[1] == 'X') key = WX, ++p;
        if (p[1] != ' ') return nullptr;
        p += 2;
        if (key == 'C') {
            p = intThenSpace(p, cm.code);
        } else if (key == WX) {
            p = intThenSpace(p, cm.wx);
        } else if (key == 'N') {
            const char* word = p;
            p = fieldWordEnd(p);
            if (p == word || *p != ' ') return nullptr;
            if (name.empty()) name = string_view(word, static_cast<std::size_t>(p - word));
            ++p;
        } else if (key == 'B') {
            BBox& b = cm.charBBox;
            p = intThenSpace(p, b.llx);
            if (p) p = intThenSpace(p, b.lly);
            if (p) p = intThenSpace(p, b.urx);
            if (p) p = intThenSpace(p, b.ury);
        } else {
            return nullptr;
        }
        if (!p || *p != ';') return nullptr;
        p += 1 + (p[1] == ' ');
        if (byteAt(p) <= ' ') return p;
    }
}

// The keys a character metric line may begin with: its fields come in any
// order.
bool isCharKey(string_view key) {
    static const string_view keys[] = {"C", "CH", "WX", "W0X", "W1X", "WY", "W0Y", "W1Y",
                                       "W", "W0", "W1", "VV", "N", "B", "L"};
    for (string_view k : keys) {
        if (same(key, k)) return true;
    }
    return false;
}

char* copyString(string_view s) {
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p) return nullptr;
    std::memcpy(p, s.data(), s.size());
    p[s.size()] = '\0';
    return p;
}

// The room behind a section's entries in its block, where the names go.
class StringPool {
public:
    StringPool() = default;
    StringPool(char* begin, std::size_t bytes) : m_next(begin), m_end(begin + bytes) {}
    // Null when the room is used up (the measured bound makes that
    // impossible for the lines measured).
    // s is a view into the input buffer, so that ScanPadding bytes behind
    // it may be read; the pool has as many behind its end.
    char* copy(string_view s) {
        if (!m_next || static_cast<std::size_t>(m_end - m_next) < s.size() + 1) return nullptr;
        char* p = m_next;
        if (s.size() <= ScanPadding) std::memcpy(p, s.data(), ScanPadding);  // one move for most names
        else std::memcpy(p, s.data(), s.size());
        p[s.size()] = '\0';
        m_next += s.size() + 1;
        return p;
    }

private:
    char* m_next = nullptr;
    char* m_end = nullptr;
};

// The names of a section whose lines are copied whole into its block: a
// name read from a line is the same bytes in the copy, closed there by a NUL
// over the byte that ends it in the line (a blank, a ";" or the line's end,
// which no name of the section includes). One copy of the section instead of
// one of each name.
class NameCopy {
public:
    NameCopy() = default;
    // Copies the bytes bytes of the text from `from` on to `room`.
    NameCopy(char* room, const char* from, std::size_t bytes) : m_copy(room), m_from(from) {
        std::memcpy(room, from, bytes);
    }
    // s is a view into the copied lines.
    char* name(string_view s) const {
        char* p = m_copy + (s.data() - m_from);
        p[s.size()] = '\0';
        return p;
    }

private:
    char* m_copy = nullptr;
    const char* m_from = nullptr;
};

// One block for count entries of T (set as they are filled: only the
// entries counted in the record are ever read) followed by roomBytes bytes of
// room for their strings (and ScanPadding more), which begins at room; null
// when memory is short or the size overflows.
template <typename T>
T* allocSection(std::size_t count, std::size_t roomBytes, char*& room) {
    if (roomBytes > SIZE_MAX / 2 || count > (SIZE_MAX / 2 - roomBytes) / sizeof(T)) return nullptr;
    std::size_t entryBytes = count * sizeof(T);
    auto* block = static_cast<char*>(std::malloc(entryBytes + roomBytes + ScanPadding));
    if (!block) return nullptr;
    room = block + entryBytes;
    return reinterpret_cast<T*>(block);
}

// A section's block is allocated for the lines it has; when none of them
// was an entry, the record holds no array, as when the section is absent.
template <typename T>
void dropIfEmpty(T*& array, int count) {
    if (count > 0) return;
    std::free(array);
    array = nullptr;
}

void freeLigatures(Ligature* lig) {
    while (lig) {
        Ligature* next = lig->next;
        std::free(lig->succ);
        std::free(lig->lig);
        std::free(lig);
        lig = next;
    }
}

void freeFontInfo(XpFontInfo* fi) {
    if (!fi) return;
    // The global strings always live in the record's block while parsing.
    std::free(fi->gfi);
    std::free(fi->cwi);
    for (int i = 0; fi->cmi && i < fi->numOfChars; ++i) freeLigatures(fi->cmi[i].ligs);
    std::free(fi->cmi);
    std::free(fi->tkd);
    std::free(fi->pkd);
    std::free(fi->ccd);
    std::free(fi);
}

// The lines of a section up to its End line, counted before its block is
// allocated: at most that many entries, whose names fit into the bytes of
// their lines.
struct SectionSize {
    int lines = 0;
    std::size_t lineBytes = 0;   // the bytes of the lines with their ends: room for their names
    std::size_t semicolons = 0;  // when asked for: bounds the parts of the composites
    const char* endLine = nullptr;  // where the End line begins
};

// The global information while the file is read: numbers in place, strings
// as views into the text until the end.
struct Globals {
    GlobalFontInfo numbers{};
    string_view strings[8];
};

// The string keys of the header, in the order of Globals::strings.
struct StringKey {
    string_view key;
    char* GlobalFontInfo::*field;
};
const StringKey stringKeys[] = {
    {"StartFontMetrics", &GlobalFontInfo::afmVersion}, {"FontName", &GlobalFontInfo::fontName},
    {"FullName", &GlobalFontInfo::fullName},           {"FamilyName", &GlobalFontInfo::familyName},
    {"Weight", &GlobalFontInfo::weight},               {"Version", &GlobalFontInfo::version},
    {"Notice", &GlobalFontInfo::notice},               {"EncodingScheme", &GlobalFontInfo::encodingScheme},
};

class Parser {
public:
    Parser(string_view text, int flags) : m_cursor(text), m_flags(flags) {}
    ~Parser() { freeFontInfo(m_info); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    int run();
    XpFontInfo* release() {
        XpFontInfo* fi = m_info;
        m_info = nullptr;
        return fi;
    }

private:
    bool wants(int flag) const { return (m_flags & flag) != 0; }
    int headerLine(string_view key, string_view rest);
    void setString(int index, string_view rest);
    int finishGlobals();
    // Checks the count after a Start line (rest) and measures the lines up
    // to the section's End line; fails when it never comes.
    int openSection(string_view rest, string_view endKey, SectionSize& size, bool countSemicolons = false) const;
    // Goes on behind the section's End line.
    void closeSection(const SectionSize& size);
    int charMetrics(string_view rest);
    // pool null: the line is checked, nothing is kept.
    int charLine(string_view line, CharMetricInfo& cm, const NameCopy* names);
    int trackKerning(string_view rest);
    int growPairs(const SectionSize& size, NameCopy& names);
    int kernPairs(string_view rest);
    int composites(string_view rest);
    int compositeLine(string_view line, CompCharData* cc, CompCharPiece*& pieces, StringPool* pool);

    LineCursor m_cursor;  // at the line after the one being handled
    int m_flags;
    XpFontInfo* m_info = nullptr;
    Globals m_globals;
    bool m_sawChars = false;
    bool m_sawTracks = false;
    bool m_sawComps = false;
};

void Parser::setString(int index, string_view rest) {
    rest = trim(rest);
    string_view& field = m_globals.strings[index];
    if (field.empty()) field = rest;  // the first occurrence counts
}

int Parser::headerLine(string_view key, string_view rest) {
    if (!wants(AfmGlobals)) return AfmOk;
    GlobalFontInfo* g = &m_globals.numbers;
    for (int i = 1; i < 8; ++i) {
        if (same(key, stringKeys[i].key)) {
            setString(i, rest);
            return AfmOk;
        }
    }
    if (same(key, "ItalicAngle")) return toFloat(nextWord(rest), g->italicAngle) ? AfmOk : AfmParseError;
    if (same(key, "IsFixedPitch")) {
        // "true" or "false"; some writers capitalise them.
        string_view v = nextWord(rest);
        auto is = [v](const char* word) {
            if (v.size() != std::strlen(word)) return false;
            for (std::size_t i = 0; i < v.size(); ++i) {
                if ((v[i] | 0x20) != word[i]) return false;
            }
            return true;
        };
        if (is("true")) g->isFixedPitch = 1;
        else if (is("false")) g->isFixedPitch = 0;
        else return AfmParseError;
        return AfmOk;
    }
    if (same(key, "FontBBox")) {
        BBox& b = g->fontBBox;
        bool ok = readInt(rest, b.llx) && readInt(rest, b.lly) &&
                  readInt(rest, b.urx) && readInt(rest, b.ury);
        return ok ? AfmOk : AfmParseError;
    }
    struct IntKey { string_view key; int GlobalFontInfo::*field; };
    static const IntKey intKeys[] = {
        {"UnderlinePosition", &GlobalFontInfo::underlinePosition},
        {"UnderlineThickness", &GlobalFontInfo::underlineThickness},
        {"CapHeight", &GlobalFontInfo::capHeight},
        {"XHeight", &GlobalFontInfo::xHeight},
        {"Ascender", &GlobalFontInfo::ascender},
        {"Descender", &GlobalFontInfo::descender},
        {"CharWidth", &GlobalFontInfo::charWidth},  // "CharWidth x y": x is kept
    };
    for (const IntKey& k : intKeys) {
        if (same(key, k.key)) return readInt(rest, g->*k.field) ? AfmOk : AfmParseError;
    }
    return AfmOk;  // a key this record has no place for
}

// The GlobalFontInfo block: the numbers, then the strings gathered.
int Parser::finishGlobals() {
    if (!wants(AfmGlobals)) return AfmOk;
    std::size_t bytes = 0;
    for (string_view s : m_globals.strings) bytes += s.empty() ? 0 : s.size() + 1;
    char* room = nullptr;
    GlobalFontInfo* g = allocSection<GlobalFontInfo>(1, bytes, room);
    if (!g) return AfmNoMemory;
    StringPool pool(room, bytes);
    *g = m_globals.numbers;
    for (int i = 0; i < 8; ++i) {
        if (!m_globals.strings[i].empty()) g->*stringKeys[i].field = pool.copy(m_globals.strings[i]);
    }
    m_info->gfi = g;
    return AfmOk;
}

// The count after a Start line is a non-negative integer (or left out, as
// some writers do) that cannot exceed the number of lines left in the input.
// The section's lines and its End line are among those, so the rest is
// counted only when the count exceeds them.
int Parser::openSection(string_view rest, string_view endKey, SectionSize& size, bool countSemicolons) const {
    size = SectionSize{};
    string_view word = nextWord(rest);
    int declared = -1;
    if (!word.empty() && (!toInt(word, declared) || declared < 0)) return AfmParseError;
    std::size_t lines = 0;
    const char* from = m_cursor.position();
    bool closed = m_cursor.findLine(endKey, size.endLine, lines);
    // Without the End line the declared count fails the same way, or no
    // check of it comes first.
    if (!closed) return m_cursor.linesLeft() > INT_MAX ? AfmParseError : AfmEarlyEof;
    if (declared >= 0 && static_cast<std::size_t>(declared) > lines + 1 &&
        static_cast<std::size_t>(declared) > m_cursor.linesLeft())
        return AfmEarlyEof;
    if (lines > INT_MAX) return AfmParseError;
    size.lines = static_cast<int>(lines);
    size.lineBytes = static_cast<std::size_t>(size.endLine - from);
    if (countSemicolons) size.semicolons = countByte(from, size.endLine, ';');
    return AfmOk;
}

void Parser::closeSection(const SectionSize& size) {
    m_cursor.seek(size.endLine);
    m_cursor.next();
}

int Parser::charLine(string_view line, CharMetricInfo& cm, const NameCopy* names) {
    while (!line.empty()) {
        string_view field = nextField(line);
        string_view key = nextWord(field);
        if (key.empty()) continue;
        bool ok = true;
        int ignored = 0;
        if (same(key, "C")) ok = readInt(field, cm.code);
        else if (same(key, "WX")) ok = readInt(field, cm.wx);
        else if (same(key, "N")) {
            string_view name = nextWord(field);
            if (name.empty()) return AfmParseError;
            if (!cm.name && names) cm.name = names->name(name);
        } else if (same(key, "B")) {
            BBox& b = cm.charBBox;
            ok = readInt(field, b.llx) && readInt(field, b.lly) &&
                 readInt(field, b.urx) && readInt(field, b.ury);
        } else if (same(key, "L")) {
            string_view succ = nextWord(field);
            string_view lig = nextWord(field);
            if (succ.empty() || lig.empty()) return AfmParseError;
            if (!names) continue;
            auto* l = static_cast<Ligature*>(std::calloc(1, sizeof(Ligature)));
            if (!l) return AfmNoMemory;
            Ligature** tail = &cm.ligs;
            while (*tail) tail = &(*tail)->next;
            *tail = l;  // owned by cm from here on
            l->succ = copyString(succ);
            l->lig = copyString(lig);
            if (!l->succ || !l->lig) return AfmNoMemory;
        }
        else if (same(key, "CH")) ok = toHexCode(nextWord(field), cm.code);
        else if (same(key, "W0X")) ok = readInt(field, cm.w0x);
        else if (same(key, "WY") || same(key, "W0Y")) ok = readInt(field, cm.wy);
        else if (same(key, "W")) ok = readInt(field, cm.wx) && readInt(field, cm.wy);
        else if (same(key, "W0")) ok = readInt(field, cm.w0x) && readInt(field, cm.wy);
        else if (same(key, "W1X") || same(key, "W1Y")) ok = readInt(field, ignored);
        else if (same(key, "W1") || same(key, "VV"))
            ok = readInt(field, ignored) && readInt(field, ignored);
        if (!ok) return AfmParseError;
    }
    return AfmOk;
}

int Parser::charMetrics(string_view rest) {
    if (m_sawChars) return AfmParseError;
    m_sawChars = true;
    SectionSize size;
    int rc = openSection(rest, "EndCharMetrics", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmMetrics) && size.lines > 0;
    if (wants(AfmWidths)) {
        m_info->cwi = static_cast<int*>(std::calloc(256, sizeof(int)));
        if (!m_info->cwi) return AfmNoMemory;
    }
    NameCopy names;
    if (keep) {
        char* room = nullptr;
        m_info->cmi = allocSection<CharMetricInfo>(static_cast<std::size_t>(size.lines), size.lineBytes, room);
        if (!m_info->cmi) return AfmNoMemory;
        names = NameCopy(room, m_cursor.position(), size.lineBytes);
    }
    // The loop's state in locals, which the stores into the block cannot
    // change.
    LineCursor lines = m_cursor;
    CharMetricInfo* chars = m_info->cmi;
    int* widths = m_info->cwi;
    int count = 0;
    while (lines.position() != size.endLine) {
        CharMetricInfo scratch;
        CharMetricInfo& cm = keep ? chars[count] : scratch;
        cm = CharMetricInfo{};
        string_view name;
        const char* end = quickCharLine(lines.position(), cm, name);
        if (end && lines.isLineEnd(end)) {
            lines.skipEnd(end);
            if (keep) {
                ++count;
                if (!name.empty()) cm.name = names.name(name);
            }
        } else {
            string_view line = lines.next();
            // The fields of a character line may come in any order.
            if (!isCharKey(firstWord(line))) continue;
            cm = CharMetricInfo{};
            if (keep) m_info->numOfChars = ++count;  // its ligatures are the record's from here on
            rc = charLine(line, cm, keep ? &names : nullptr);
        }
        if (widths && cm.code >= 0 && cm.code < 256) widths[cm.code] = cm.wx;
        if (rc != AfmOk) return rc;
    }
    m_info->numOfChars = count;
    m_cursor = lines;
    closeSection(size);
    dropIfEmpty(m_info->cmi, m_info->numOfChars);
    return AfmOk;
}

int Parser::trackKerning(string_view rest) {
    if (m_sawTracks) return AfmParseError;
    m_sawTracks = true;
    SectionSize size;
    int rc = openSection(rest, "EndTrackKern", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmTracks) && size.lines > 0;
    if (keep) {
        m_info->tkd = static_cast<TrackKernData*>(std::calloc(size.lines, sizeof(TrackKernData)));
        if (!m_info->tkd) return AfmNoMemory;
    }
    while (m_cursor.position() != size.endLine) {
        string_view line = m_cursor.next();
        if (!same(nextWord(line), "TrackKern")) continue;
        TrackKernData t{};
        bool ok = readInt(line, t.degree) && toFloat(nextWord(line), t.minPtSize) &&
                  toFloat(nextWord(line), t.minKernAmt) && toFloat(nextWord(line), t.maxPtSize) &&
                  toFloat(nextWord(line), t.maxKernAmt);
        if (!ok) return AfmParseError;
        if (keep) m_info->tkd[m_info->numOfTracks++] = t;
    }
    closeSection(size);
    dropIfEmpty(m_info->tkd, m_info->numOfTracks);
    return AfmOk;
}

// A new block for the pairs read so far and those of the section measured:
// the old ones are moved over with their names.
int Parser::growPairs(const SectionSize& size, NameCopy& names) {
    int have = m_info->numOfPairs;
    if (size.lines > INT_MAX - have) return AfmParseError;
    std::size_t oldBytes = 0;
    for (int i = 0; i < have; ++i)
        oldBytes += std::strlen(m_info->pkd[i].name1) + std::strlen(m_info->pkd[i].name2) + 2;
    char* room = nullptr;
    PairKernData* grown =
        allocSection<PairKernData>(static_cast<std::size_t>(have) + size.lines, size.lineBytes + oldBytes, room);
    if (!grown) return AfmNoMemory;
    names = NameCopy(room, m_cursor.position(), size.lineBytes);
    StringPool pool(room + size.lineBytes, oldBytes);
    for (int i = 0; i < have; ++i) {
        const PairKernData& p = m_info->pkd[i];
        grown[i] = PairKernData{pool.copy(p.name1), pool.copy(p.name2), p.xamt, p.yamt};
    }
    std::free(m_info->pkd);
    m_info->pkd = grown;
    return AfmOk;
}

// Reads a pair line in any form: false when it breaks the format; a line
// of another key gives no names.
bool pairLine(string_view line, string_view& n1, string_view& n2, int& x, int& y) {
    string_view key = nextWord(line);
    bool kpx = same(key, "KPX");
    if (!kpx && !same(key, "KP") && !same(key, "KPY")) return true;  // KPH: codes, no names
    n1 = nextWord(line);
    n2 = nextWord(line);
    if (n1.empty() || n2.empty()) return false;
    if (kpx) {
        // A y amount after the x amount is read too: the writer of this
        // library puts one there when it is not 0.
        if (!readInt(line, x)) return false;
        string_view extra = nextWord(line);
        return extra.empty() || toInt(extra, y);
    }
    if (same(key, "KPY")) return readInt(line, y);
    return readInt(line, x) && readInt(line, y);
}

// StartKernPairs, StartKernPairs0 and StartKernPairs1 may each occur; their
// pairs are collected into one array.
int Parser::kernPairs(string_view rest) {
    SectionSize size;
    int rc = openSection(rest, "EndKernPairs", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmPairs) && size.lines > 0;
    NameCopy names;
    if (keep && (rc = growPairs(size, names)) != AfmOk) return rc;
    // The loop's state in locals, which the stores into the block cannot
    // change.
    LineCursor lines = m_cursor;
    PairKernData* pairs = m_info->pkd;
    int count = m_info->numOfPairs;
    while (lines.position() != size.endLine) {
        string_view n1, n2;
        int x = 0, y = 0;
        const char* end = quickPair(lines.position(), n1, n2, x);
        if (end && lines.isLineEnd(end)) {
            lines.skipEnd(end);
        } else {
            n1 = n2 = string_view();
            x = 0;
            if (!pairLine(lines.next(), n1, n2, x, y)) return AfmParseError;
            if (n1.empty()) continue;
        }
        if (keep) pairs[count++] = PairKernData{names.name(n1), names.name(n2), x, y};
    }
    m_info->numOfPairs = count;
    m_cursor = lines;
    closeSection(size);
    dropIfEmpty(m_info->pkd, m_info->numOfPairs);
    return AfmOk;
}

// One "CC name parts ; PCC part dx dy ; ..." line. With a pool, the name
// and parts go into cc, the parts taken from pieces (room the section's
// block holds); without one the line is only checked.
int Parser::compositeLine(string_view line, CompCharData* cc, CompCharPiece*& pieces, StringPool* pool) {
    string_view head = nextField(line);
    nextWord(head);  // "CC"
    string_view name = nextWord(head);
    int parts = 0;
    if (name.empty() || !readInt(head, parts) || parts < 0) return AfmParseError;
    // Every part needs a ";"-terminated field of its own.
    std::size_t fields = 0;
    for (string_view left = line; !left.empty();) {
        if (!trim(nextField(left)).empty()) ++fields;
    }
    if (static_cast<std::size_t>(parts) > fields) return AfmParseError;
    if (pool) {
        cc->ccName = pool->copy(name);
        if (!cc->ccName) return AfmNoMemory;
        if (parts > 0) cc->pieces = pieces;
    }
    for (int done = 0; done < parts;) {
        string_view field = nextField(line);
        string_view key = nextWord(field);
        if (key.empty()) {
            if (line.empty()) return AfmParseError;
            continue;
        }
        if (!same(key, "PCC")) return AfmParseError;
        string_view part = nextWord(field);
        int dx = 0, dy = 0;
        if (part.empty() || !readInt(field, dx) || !readInt(field, dy))
            return AfmParseError;
        ++done;
        if (!pool) continue;
        *pieces = CompCharPiece{pool->copy(part), dx, dy};
        ++cc->numOfPieces;
        if (!(pieces++)->pccName) return AfmNoMemory;
    }
    return AfmOk;
}

int Parser::composites(string_view rest) {
    if (m_sawComps) return AfmParseError;
    m_sawComps = true;
    SectionSize size;
    int rc = openSection(rest, "EndComposites", size, true);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmComposites) && size.lines > 0;
    StringPool pool;
    CompCharPiece* pieces = nullptr;
    char* room = nullptr;
    if (keep) {
        // The entries, then the parts (a part for each ";" at most), then
        // the names.
        static_assert(sizeof(CompCharData) % alignof(CompCharPiece) == 0);
        std::size_t entries = static_cast<std::size_t>(size.lines);
        std::size_t partSlots = (size.semicolons * sizeof(CompCharPiece) + sizeof(CompCharData) - 1) /
                                sizeof(CompCharData);
        if (size.semicolons > SIZE_MAX / sizeof(CompCharPiece) / 2 || partSlots > SIZE_MAX / 2 - entries)
            return AfmNoMemory;
        m_info->ccd = allocSection<CompCharData>(entries + partSlots, size.lineBytes, room);
        if (!m_info->ccd) return AfmNoMemory;
        pool = StringPool(room, size.lineBytes);
        pieces = reinterpret_cast<CompCharPiece*>(m_info->ccd + entries);
    }
    while (m_cursor.position() != size.endLine) {
        string_view line = m_cursor.next();
        if (!same(firstWord(line), "CC")) continue;
        CompCharData* cc = keep ? &m_info->ccd[m_info->numOfComps++] : nullptr;
        if (cc) *cc = CompCharData{};
        rc = compositeLine(line, cc, pieces, keep ? &pool : nullptr);
        if (rc != AfmOk) return rc;
    }
    closeSection(size);
    dropIfEmpty(m_info->ccd, m_info->numOfComps);
    return AfmOk;
}

int Parser::run() {
    string_view first;
    do {
        if (m_cursor.atEnd()) return AfmEarlyEof;
        first = m_cursor.next();
    } while (trim(first).empty());
    if (nextWord(first) != "StartFontMetrics") return AfmParseError;

    m_info = static_cast<XpFontInfo*>(std::calloc(1, sizeof(XpFontInfo)));
    if (!m_info) return AfmNoMemory;
    if (wants(AfmGlobals)) setString(0, first);
    while (!m_cursor.atEnd()) {
        string_view rest = m_cursor.next();
        string_view key = nextWord(rest);
        int rc = AfmOk;
        if (key.empty() || same(key, "Comment")) continue;
        if (same(key, "EndFontMetrics")) return finishGlobals();
        if (same(key, "StartCharMetrics")) rc = charMetrics(rest);
        else if (same(key, "StartTrackKern")) rc = trackKerning(rest);
        else if (same(key, "StartKernPairs") || same(key, "StartKernPairs0") || same(key, "StartKernPairs1"))
            rc = kernPairs(rest);
        else if (same(key, "StartComposites")) rc = composites(rest);
        else rc = headerLine(key, rest);  // also StartKernData, EndKernData, directions
        if (rc != AfmOk) return rc;
    }
    return AfmEarlyEof;
}

// The whole stream in one buffer with ScanPadding bytes behind it: sized
// from the file's status when the stream is a regular file, grown
// otherwise.
class Input {
public:
    bool read(std::FILE* stream) {
        std::size_t capacity = 64 * 1024;
        struct stat st {};
        int fd = ::fileno(stream);
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            static_cast<unsigned long long>(st.st_size) < SIZE_MAX / 2)
            // + 1: the end is seen without growing; whole pages, so that the
            // stream reads it all straight into the buffer in one call (the
            // part of a request below a whole block goes through the
            // stream's own buffer, a read call more).
            capacity = (static_cast<std::size_t>(st.st_size) + 1 + 4095) / 4096 * 4096;
        m_data = std::make_unique_for_overwrite<char[]>(capacity + ScanPadding);
        for (;;) {
            if (m_size == capacity) {
                if (capacity > SIZE_MAX / 4) throw std::bad_alloc();
                auto grown = std::make_unique_for_overwrite<char[]>(capacity * 2 + ScanPadding);
                std::memcpy(grown.get(), m_data.get(), m_size);
                m_data = std::move(grown);
                capacity *= 2;
            }
            std::size_t n = std::fread(m_data.get() + m_size, 1, capacity - m_size, stream);
            if (n == 0) break;
            m_size += n;
        }
        std::memset(m_data.get() + m_size, 0, ScanPadding);
        return !std::ferror(stream);
    }
    string_view text() const { return string_view(m_data.get(), m_size); }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

}  // namespace

int parseFile(std::FILE* stream, XpFontInfo** fontInfo, int flags) {
    if (!stream || !fontInfo || *fontInfo) return AfmBadArgument;
    try {
        Input input;
        if (!input.read(stream)) return AfmParseError;
        string_view text = input.text();
        // AFM files are text; a NUL byte would cut the names copied from them.
        if (std::memchr(text.data(), '\0', text.size())) return AfmParseError;
        Parser parser(text, flags);
        int rc = parser.run();
        if (rc == AfmOk) *fontInfo = parser.release();
        return rc;
    } catch (const std::bad_alloc&) {
        return AfmNoMemory;
    }
}
