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
#include <vector>

// A reader of Adobe Font Metrics files as Adobe's published AFM file format
// (versions 2.0 to 4.1) describes them: a header of "Key value"
// lines, then the sections StartCharMetrics, StartKernData (with
// StartTrackKern and StartKernPairs), StartComposites, each closed by its End
// line, and EndFontMetrics. Keys are case-sensitive. Unknown keys and Comment
// lines are skipped anywhere.
//
// The whole input is read into one buffer and split into lines (views into
// it) before anything is allocated for the result. Each section is measured
// (its lines counted up to its End line, and their bytes, which bound the
// names copied from them) before one block is allocated for its array and
// names, so a declared count never decides how much memory is taken, and a
// section that is not closed is a truncated file. The global
// strings are gathered as views and copied into the GlobalFontInfo's block
// at the end. Numbers are read with std::from_chars: the same in every
// locale.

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

// One block for count entries of T (set as they are filled: only the
// entries counted in the record are ever read) followed by poolBytes bytes of
// room for their strings (and ScanPadding more); null when memory is short
// or the size overflows.
template <typename T>
T* allocSection(std::size_t count, std::size_t poolBytes, StringPool& pool) {
    if (poolBytes > SIZE_MAX / 2 || count > (SIZE_MAX / 2 - poolBytes) / sizeof(T)) return nullptr;
    std::size_t entryBytes = count * sizeof(T);
    auto* block = static_cast<char*>(std::malloc(entryBytes + poolBytes + ScanPadding));
    if (!block) return nullptr;
    pool = StringPool(block + entryBytes, poolBytes);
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
    std::size_t lineBytes = 0;   // each line's length plus one: room for its names
    std::size_t semicolons = 0;  // when asked for: bounds the parts of the composites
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
    Parser(const std::vector<string_view>& lines, int flags) : m_lines(lines), m_flags(flags) {}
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
    // Measures the lines up to the section's End line; fails when it never
    // comes.
    int measure(string_view endKey, SectionSize& size, bool countSemicolons = false) const;
    int declaredCount(string_view rest) const;
    int charMetrics(string_view rest);
    // pool null: the line is checked, nothing is kept.
    int charLine(string_view line, CharMetricInfo& cm, StringPool* pool);
    int trackKerning(string_view rest);
    int growPairs(const SectionSize& size, StringPool& pool);
    int kernPairs(string_view rest);
    int composites(string_view rest);
    int compositeLine(string_view line, CompCharData* cc, CompCharPiece*& pieces, StringPool* pool);

    const std::vector<string_view>& m_lines;
    std::size_t m_pos = 0;  // index of the line being handled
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
    StringPool pool;
    GlobalFontInfo* g = allocSection<GlobalFontInfo>(1, bytes, pool);
    if (!g) return AfmNoMemory;
    *g = m_globals.numbers;
    for (int i = 0; i < 8; ++i) {
        if (!m_globals.strings[i].empty()) g->*stringKeys[i].field = pool.copy(m_globals.strings[i]);
    }
    m_info->gfi = g;
    return AfmOk;
}

int Parser::measure(string_view endKey, SectionSize& size, bool countSemicolons) const {
    size = SectionSize{};
    for (std::size_t i = m_pos + 1; i < m_lines.size(); ++i) {
        string_view line = m_lines[i];
        // Only a line that begins like the End key (or with white space)
        // needs its first word taken.
        if (!line.empty() && (line[0] == endKey[0] || isSpace(line[0])) && same(firstWord(line), endKey))
            return AfmOk;
        if (size.lines == INT_MAX) return AfmParseError;
        ++size.lines;
        size.lineBytes += line.size() + 1;
        if (countSemicolons) size.semicolons += static_cast<std::size_t>(std::count(line.begin(), line.end(), ';'));
    }
    return AfmEarlyEof;
}

// The count after a Start line: a non-negative integer that cannot exceed the
// number of lines left in the input.
int Parser::declaredCount(string_view rest) const {
    string_view word = nextWord(rest);
    if (word.empty()) return AfmOk;  // some writers leave it out
    int n = 0;
    if (!toInt(word, n) || n < 0) return AfmParseError;
    if (static_cast<std::size_t>(n) > m_lines.size() - m_pos - 1) return AfmEarlyEof;
    return AfmOk;
}

int Parser::charLine(string_view line, CharMetricInfo& cm, StringPool* pool) {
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
            if (!cm.name && pool) {
                cm.name = pool->copy(name);
                if (!cm.name) return AfmNoMemory;
            }
        } else if (same(key, "B")) {
            BBox& b = cm.charBBox;
            ok = readInt(field, b.llx) && readInt(field, b.lly) &&
                 readInt(field, b.urx) && readInt(field, b.ury);
        } else if (same(key, "L")) {
            string_view succ = nextWord(field);
            string_view lig = nextWord(field);
            if (succ.empty() || lig.empty()) return AfmParseError;
            if (!pool) continue;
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
    int rc = declaredCount(rest);
    SectionSize size;
    if (rc == AfmOk) rc = measure("EndCharMetrics", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmMetrics) && size.lines > 0;
    if (wants(AfmWidths)) {
        m_info->cwi = static_cast<int*>(std::calloc(256, sizeof(int)));
        if (!m_info->cwi) return AfmNoMemory;
    }
    StringPool pool;
    if (keep) {
        m_info->cmi = allocSection<CharMetricInfo>(static_cast<std::size_t>(size.lines), size.lineBytes, pool);
        if (!m_info->cmi) return AfmNoMemory;
    }
    for (++m_pos;; ++m_pos) {
        string_view key = firstWord(m_lines[m_pos]);
        if (same(key, "EndCharMetrics")) break;
        // The fields of a character line may come in any order.
        if (!isCharKey(key)) continue;
        CharMetricInfo scratch{};
        CharMetricInfo& cm = keep ? m_info->cmi[m_info->numOfChars++] : scratch;
        cm = CharMetricInfo{};
        rc = charLine(m_lines[m_pos], cm, keep ? &pool : nullptr);
        if (m_info->cwi && cm.code >= 0 && cm.code < 256) m_info->cwi[cm.code] = cm.wx;
        if (rc != AfmOk) return rc;
    }
    dropIfEmpty(m_info->cmi, m_info->numOfChars);
    return AfmOk;
}

int Parser::trackKerning(string_view rest) {
    if (m_sawTracks) return AfmParseError;
    m_sawTracks = true;
    int rc = declaredCount(rest);
    SectionSize size;
    if (rc == AfmOk) rc = measure("EndTrackKern", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmTracks) && size.lines > 0;
    if (keep) {
        m_info->tkd = static_cast<TrackKernData*>(std::calloc(size.lines, sizeof(TrackKernData)));
        if (!m_info->tkd) return AfmNoMemory;
    }
    for (++m_pos;; ++m_pos) {
        string_view line = m_lines[m_pos];
        string_view key = nextWord(line);
        if (same(key, "EndTrackKern")) break;
        if (!same(key, "TrackKern")) continue;
        TrackKernData t{};
        bool ok = readInt(line, t.degree) && toFloat(nextWord(line), t.minPtSize) &&
                  toFloat(nextWord(line), t.minKernAmt) && toFloat(nextWord(line), t.maxPtSize) &&
                  toFloat(nextWord(line), t.maxKernAmt);
        if (!ok) return AfmParseError;
        if (keep) m_info->tkd[m_info->numOfTracks++] = t;
    }
    dropIfEmpty(m_info->tkd, m_info->numOfTracks);
    return AfmOk;
}

// A new block for the pairs read so far and those of the section measured:
// the old ones are moved over with their names.
int Parser::growPairs(const SectionSize& size, StringPool& pool) {
    int have = m_info->numOfPairs;
    if (size.lines > INT_MAX - have) return AfmParseError;
    std::size_t bytes = size.lineBytes;
    for (int i = 0; i < have; ++i)
        bytes += std::strlen(m_info->pkd[i].name1) + std::strlen(m_info->pkd[i].name2) + 2;
    PairKernData* grown = allocSection<PairKernData>(static_cast<std::size_t>(have) + size.lines, bytes, pool);
    if (!grown) return AfmNoMemory;
    for (int i = 0; i < have; ++i) {
        const PairKernData& p = m_info->pkd[i];
        grown[i] = PairKernData{pool.copy(p.name1), pool.copy(p.name2), p.xamt, p.yamt};
    }
    std::free(m_info->pkd);
    m_info->pkd = grown;
    return AfmOk;
}

// StartKernPairs, StartKernPairs0 and StartKernPairs1 may each occur; their
// pairs are collected into one array.
int Parser::kernPairs(string_view rest) {
    int rc = declaredCount(rest);
    SectionSize size;
    if (rc == AfmOk) rc = measure("EndKernPairs", size);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmPairs) && size.lines > 0;
    StringPool pool;
    if (keep && (rc = growPairs(size, pool)) != AfmOk) return rc;
    for (++m_pos;; ++m_pos) {
        string_view line = m_lines[m_pos];
        string_view key = nextWord(line);
        if (same(key, "EndKernPairs")) break;
        bool kpx = same(key, "KPX");
        if (!kpx && !same(key, "KP") && !same(key, "KPY")) continue;  // KPH: codes, no names
        string_view n1 = nextWord(line);
        string_view n2 = nextWord(line);
        int x = 0, y = 0;
        bool ok = !n1.empty() && !n2.empty();
        if (kpx) {
            // A y amount after the x amount is read too: the writer of this
            // library puts one there when it is not 0.
            ok = ok && readInt(line, x);
            string_view extra = nextWord(line);
            if (!extra.empty()) ok = ok && toInt(extra, y);
        }
        else if (same(key, "KPY")) ok = ok && readInt(line, y);
        else ok = ok && readInt(line, x) && readInt(line, y);
        if (!ok) return AfmParseError;
        if (!keep) continue;
        PairKernData& p = m_info->pkd[m_info->numOfPairs++];
        p = PairKernData{pool.copy(n1), pool.copy(n2), x, y};
        if (!p.name1 || !p.name2) return AfmNoMemory;
    }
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
    int rc = declaredCount(rest);
    SectionSize size;
    if (rc == AfmOk) rc = measure("EndComposites", size, true);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmComposites) && size.lines > 0;
    StringPool pool;
    CompCharPiece* pieces = nullptr;
    if (keep) {
        // The entries, then the parts (a part for each ";" at most), then
        // the names.
        static_assert(sizeof(CompCharData) % alignof(CompCharPiece) == 0);
        std::size_t entries = static_cast<std::size_t>(size.lines);
        std::size_t partSlots = (size.semicolons * sizeof(CompCharPiece) + sizeof(CompCharData) - 1) /
                                sizeof(CompCharData);
        if (size.semicolons > SIZE_MAX / sizeof(CompCharPiece) / 2 || partSlots > SIZE_MAX / 2 - entries)
            return AfmNoMemory;
        m_info->ccd = allocSection<CompCharData>(entries + partSlots, size.lineBytes, pool);
        if (!m_info->ccd) return AfmNoMemory;
        pieces = reinterpret_cast<CompCharPiece*>(m_info->ccd + entries);
    }
    for (++m_pos;; ++m_pos) {
        string_view key = firstWord(m_lines[m_pos]);
        if (same(key, "EndComposites")) break;
        if (!same(key, "CC")) continue;
        CompCharData* cc = keep ? &m_info->ccd[m_info->numOfComps++] : nullptr;
        if (cc) *cc = CompCharData{};
        rc = compositeLine(m_lines[m_pos], cc, pieces, keep ? &pool : nullptr);
        if (rc != AfmOk) return rc;
    }
    dropIfEmpty(m_info->ccd, m_info->numOfComps);
    return AfmOk;
}

int Parser::run() {
    while (m_pos < m_lines.size() && trim(m_lines[m_pos]).empty()) ++m_pos;
    if (m_pos == m_lines.size()) return AfmEarlyEof;
    string_view first = m_lines[m_pos];
    if (nextWord(first) != "StartFontMetrics") return AfmParseError;

    m_info = static_cast<XpFontInfo*>(std::calloc(1, sizeof(XpFontInfo)));
    if (!m_info) return AfmNoMemory;
    if (wants(AfmGlobals)) setString(0, first);
    for (++m_pos; m_pos < m_lines.size(); ++m_pos) {
        string_view rest = m_lines[m_pos];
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
            capacity = static_cast<std::size_t>(st.st_size) + 1;  // + 1: the end is seen without growing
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

// Cuts the text into lines at LF, CR-LF or CR.
void splitLines(string_view text, std::vector<string_view>& lines) {
    const char* p = text.data();
    const char* end = p + text.size();
    // About a line for every 24 bytes in AFM files; more make the vector grow.
    lines.reserve(text.size() / 24 + 16);
    if (!std::memchr(p, '\r', text.size())) {
        while (p != end) {
            const char* nl = p;
            while (nl < end && *nl != '\n') nl += firstByteOf('\n', nl);
            const char* stop = nl < end ? nl : end;
            lines.emplace_back(p, static_cast<std::size_t>(stop - p));
            p = nl < end ? nl + 1 : end;
        }
        return;
    }
    const char* start = p;
    for (; p != end; ++p) {
        if (*p != '\n' && *p != '\r') continue;
        lines.emplace_back(start, static_cast<std::size_t>(p - start));
        if (*p == '\r' && p + 1 != end && p[1] == '\n') ++p;
        start = p + 1;
    }
    if (start != end) lines.emplace_back(start, static_cast<std::size_t>(end - start));
}

}  // namespace

int parseFile(std::FILE* stream, XpFontInfo** fontInfo, int flags) {
    if (!stream || !fontInfo || *fontInfo) return AfmBadArgument;
    try {
        Input input;
        if (!input.read(stream)) return AfmParseError;
        string_view text = input.text();
        // AFM files are text; a NUL byte would cut the names copied from them.
        if (std::memchr(text.data(), '\0', text.size())) return AfmParseError;
        std::vector<string_view> lines;
        splitLines(text, lines);
        Parser parser(lines, flags);
        int rc = parser.run();
        if (rc == AfmOk) *fontInfo = parser.release();
        return rc;
    } catch (const std::bad_alloc&) {
        return AfmNoMemory;
    }
}
