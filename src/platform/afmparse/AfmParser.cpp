#include "platform/afmparse/AfmParser.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// A reader of Adobe Font Metrics files as Adobe's published AFM file format
// (versions 2.0 to 4.1) describes them: a header of "Key value"
// lines, then the sections StartCharMetrics, StartKernData (with
// StartTrackKern and StartKernPairs), StartComposites, each closed by its End
// line, and EndFontMetrics. Keys are case-sensitive. Unknown keys and Comment
// lines are skipped anywhere.
//
// The whole input is split into lines before anything is allocated for the
// result. Each section is measured (its entries counted up to its End line)
// before its array is allocated, so a declared count never decides how much
// memory is taken, and a section that is not closed is a truncated file.

namespace {

using std::string_view;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n';
}

string_view trim(string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Takes the next blank-separated word off the front of s.
string_view nextWord(string_view& s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && !isSpace(s[n])) ++n;
    string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

string_view firstWord(string_view line) {
    return nextWord(line);
}

// A decimal number, optionally with a fraction or exponent ("600", "-12.5").
bool toDouble(string_view word, double& out) {
    char buf[64];
    if (word.empty() || word.size() >= sizeof buf) return false;
    for (char c : word) {
        if (!std::strchr("+-.0123456789eE", c)) return false;
    }
    std::memcpy(buf, word.data(), word.size());
    buf[word.size()] = '\0';
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(buf, &end);
    if (end != buf + word.size() || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// AFM 4.1 allows reals where most readers expect integers; the fraction is
// dropped.
bool toInt(string_view word, int& out) {
    double v = 0;
    if (!toDouble(word, v) || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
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
        if (key == k) return true;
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

void freeLigatures(Ligature* lig) {
    while (lig) {
        Ligature* next = lig->next;
        std::free(lig->succ);
        std::free(lig->lig);
        std::free(lig);
        lig = next;
    }
}

void freeGlobals(GlobalFontInfo* g) {
    if (!g) return;
    for (char* s : {g->afmVersion, g->fontName, g->fullName, g->familyName, g->weight,
                    g->version, g->notice, g->encodingScheme})
        std::free(s);
    std::free(g);
}

void freeFontInfo(XpFontInfo* fi) {
    if (!fi) return;
    freeGlobals(fi->gfi);
    std::free(fi->cwi);
    for (int i = 0; fi->cmi && i < fi->numOfChars; ++i) {
        std::free(fi->cmi[i].name);
        freeLigatures(fi->cmi[i].ligs);
    }
    std::free(fi->cmi);
    std::free(fi->tkd);
    for (int i = 0; fi->pkd && i < fi->numOfPairs; ++i) {
        std::free(fi->pkd[i].name1);
        std::free(fi->pkd[i].name2);
    }
    std::free(fi->pkd);
    for (int i = 0; fi->ccd && i < fi->numOfComps; ++i) {
        std::free(fi->ccd[i].ccName);
        for (int j = 0; fi->ccd[i].pieces && j < fi->ccd[i].numOfPieces; ++j)
            std::free(fi->ccd[i].pieces[j].pccName);
        std::free(fi->ccd[i].pieces);
    }
    std::free(fi->ccd);
    std::free(fi);
}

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
    int setString(char*& field, string_view rest);
    // Counts the lines up to the section's End line whose first word is one
    // of the entry keys (any key of a character line when none are given);
    // fails when the End line never comes.
    int measure(string_view endKey, std::initializer_list<string_view> entryKeys, int& entries) const;
    static bool isEntry(string_view key, std::initializer_list<string_view> entryKeys);
    int declaredCount(string_view rest) const;
    int charMetrics(string_view rest);
    int charLine(string_view line, CharMetricInfo& cm);
    int trackKerning(string_view rest);
    int kernPairs(string_view rest);
    int composites(string_view rest);
    int compositeLine(string_view line, CompCharData& cc);

    const std::vector<string_view>& m_lines;
    std::size_t m_pos = 0;  // index of the line being handled
    int m_flags;
    XpFontInfo* m_info = nullptr;
    bool m_sawChars = false;
    bool m_sawTracks = false;
    bool m_sawComps = false;
};

int Parser::setString(char*& field, string_view rest) {
    rest = trim(rest);
    if (field || rest.empty()) return AfmOk;  // the first occurrence counts
    field = copyString(rest);
    return field ? AfmOk : AfmNoMemory;
}

int Parser::headerLine(string_view key, string_view rest) {
    GlobalFontInfo* g = m_info->gfi;
    if (!g) return AfmOk;
    if (key == "FontName") return setString(g->fontName, rest);
    if (key == "FullName") return setString(g->fullName, rest);
    if (key == "FamilyName") return setString(g->familyName, rest);
    if (key == "Weight") return setString(g->weight, rest);
    if (key == "Version") return setString(g->version, rest);
    if (key == "Notice") return setString(g->notice, rest);
    if (key == "EncodingScheme") return setString(g->encodingScheme, rest);
    if (key == "ItalicAngle") return toFloat(nextWord(rest), g->italicAngle) ? AfmOk : AfmParseError;
    if (key == "IsFixedPitch") {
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
    if (key == "FontBBox") {
        BBox& b = g->fontBBox;
        bool ok = toInt(nextWord(rest), b.llx) && toInt(nextWord(rest), b.lly) &&
                  toInt(nextWord(rest), b.urx) && toInt(nextWord(rest), b.ury);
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
        if (key == k.key) return toInt(nextWord(rest), g->*k.field) ? AfmOk : AfmParseError;
    }
    return AfmOk;  // a key this record has no place for
}

bool Parser::isEntry(string_view key, std::initializer_list<string_view> entryKeys) {
    if (entryKeys.size() == 0) return isCharKey(key);
    for (string_view k : entryKeys) {
        if (key == k) return true;
    }
    return false;
}

int Parser::measure(string_view endKey, std::initializer_list<string_view> entryKeys,
                    int& entries) const {
    entries = 0;
    for (std::size_t i = m_pos + 1; i < m_lines.size(); ++i) {
        string_view key = firstWord(m_lines[i]);
        if (key == endKey) return AfmOk;
        if (isEntry(key, entryKeys)) {
            if (entries == INT_MAX) return AfmParseError;
            ++entries;
        }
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

int Parser::charLine(string_view line, CharMetricInfo& cm) {
    while (!line.empty()) {
        std::size_t semi = line.find(';');
        string_view field = line.substr(0, semi);
        line.remove_prefix(semi == string_view::npos ? line.size() : semi + 1);
        string_view key = nextWord(field);
        if (key.empty()) continue;
        bool ok = true;
        int ignored = 0;
        if (key == "C") ok = toInt(nextWord(field), cm.code);
        else if (key == "CH") ok = toHexCode(nextWord(field), cm.code);
        else if (key == "WX") ok = toInt(nextWord(field), cm.wx);
        else if (key == "W0X") ok = toInt(nextWord(field), cm.w0x);
        else if (key == "WY" || key == "W0Y") ok = toInt(nextWord(field), cm.wy);
        else if (key == "W") ok = toInt(nextWord(field), cm.wx) && toInt(nextWord(field), cm.wy);
        else if (key == "W0") ok = toInt(nextWord(field), cm.w0x) && toInt(nextWord(field), cm.wy);
        else if (key == "W1X" || key == "W1Y") ok = toInt(nextWord(field), ignored);
        else if (key == "W1" || key == "VV")
            ok = toInt(nextWord(field), ignored) && toInt(nextWord(field), ignored);
        else if (key == "N") {
            string_view name = nextWord(field);
            if (name.empty()) return AfmParseError;
            if (!cm.name) {
                cm.name = copyString(name);
                if (!cm.name) return AfmNoMemory;
            }
        } else if (key == "B") {
            BBox& b = cm.charBBox;
            ok = toInt(nextWord(field), b.llx) && toInt(nextWord(field), b.lly) &&
                 toInt(nextWord(field), b.urx) && toInt(nextWord(field), b.ury);
        } else if (key == "L") {
            string_view succ = nextWord(field);
            string_view lig = nextWord(field);
            if (succ.empty() || lig.empty()) return AfmParseError;
            auto* l = static_cast<Ligature*>(std::calloc(1, sizeof(Ligature)));
            if (!l) return AfmNoMemory;
            Ligature** tail = &cm.ligs;
            while (*tail) tail = &(*tail)->next;
            *tail = l;  // owned by cm from here on
            l->succ = copyString(succ);
            l->lig = copyString(lig);
            if (!l->succ || !l->lig) return AfmNoMemory;
        }
        if (!ok) return AfmParseError;
    }
    return AfmOk;
}

int Parser::charMetrics(string_view rest) {
    if (m_sawChars) return AfmParseError;
    m_sawChars = true;
    int rc = declaredCount(rest);
    int entries = 0;
    if (rc == AfmOk) rc = measure("EndCharMetrics", {}, entries);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmMetrics) && entries > 0;
    if (wants(AfmWidths)) {
        m_info->cwi = static_cast<int*>(std::calloc(256, sizeof(int)));
        if (!m_info->cwi) return AfmNoMemory;
    }
    if (keep) {
        m_info->cmi = static_cast<CharMetricInfo*>(std::calloc(entries, sizeof(CharMetricInfo)));
        if (!m_info->cmi) return AfmNoMemory;
    }
    for (++m_pos; firstWord(m_lines[m_pos]) != "EndCharMetrics"; ++m_pos) {
        // The fields of a character line may come in any order.
        if (!isEntry(firstWord(m_lines[m_pos]), {})) continue;
        CharMetricInfo scratch{};
        CharMetricInfo& cm = keep ? m_info->cmi[m_info->numOfChars++] : scratch;
        rc = charLine(m_lines[m_pos], cm);
        if (m_info->cwi && cm.code >= 0 && cm.code < 256) m_info->cwi[cm.code] = cm.wx;
        if (!keep) {
            std::free(scratch.name);
            freeLigatures(scratch.ligs);
        }
        if (rc != AfmOk) return rc;
    }
    return AfmOk;
}

int Parser::trackKerning(string_view rest) {
    if (m_sawTracks) return AfmParseError;
    m_sawTracks = true;
    int rc = declaredCount(rest);
    int entries = 0;
    if (rc == AfmOk) rc = measure("EndTrackKern", {"TrackKern"}, entries);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmTracks) && entries > 0;
    if (keep) {
        m_info->tkd = static_cast<TrackKernData*>(std::calloc(entries, sizeof(TrackKernData)));
        if (!m_info->tkd) return AfmNoMemory;
    }
    for (++m_pos; firstWord(m_lines[m_pos]) != "EndTrackKern"; ++m_pos) {
        string_view line = m_lines[m_pos];
        if (nextWord(line) != "TrackKern") continue;
        TrackKernData t{};
        bool ok = toInt(nextWord(line), t.degree) && toFloat(nextWord(line), t.minPtSize) &&
                  toFloat(nextWord(line), t.minKernAmt) && toFloat(nextWord(line), t.maxPtSize) &&
                  toFloat(nextWord(line), t.maxKernAmt);
        if (!ok) return AfmParseError;
        if (keep) m_info->tkd[m_info->numOfTracks++] = t;
    }
    return AfmOk;
}

// StartKernPairs, StartKernPairs0 and StartKernPairs1 may each occur; their
// pairs are collected into one array.
int Parser::kernPairs(string_view rest) {
    int rc = declaredCount(rest);
    int entries = 0;
    if (rc == AfmOk) rc = measure("EndKernPairs", {"KPX", "KP", "KPY"}, entries);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmPairs) && entries > 0;
    if (keep) {
        if (entries > INT_MAX - m_info->numOfPairs) return AfmParseError;
        std::size_t total = static_cast<std::size_t>(m_info->numOfPairs) + entries;
        auto* grown = static_cast<PairKernData*>(std::realloc(m_info->pkd, total * sizeof(PairKernData)));
        if (!grown) return AfmNoMemory;
        m_info->pkd = grown;
    }
    for (++m_pos; firstWord(m_lines[m_pos]) != "EndKernPairs"; ++m_pos) {
        string_view line = m_lines[m_pos];
        string_view key = nextWord(line);
        if (key != "KPX" && key != "KP" && key != "KPY") continue;  // KPH: codes, no names
        string_view n1 = nextWord(line);
        string_view n2 = nextWord(line);
        int x = 0, y = 0;
        bool ok = !n1.empty() && !n2.empty();
        if (key == "KPX") {
            // A y amount after the x amount is read too: the writer of this
            // library puts one there when it is not 0.
            ok = ok && toInt(nextWord(line), x);
            string_view extra = nextWord(line);
            if (!extra.empty()) ok = ok && toInt(extra, y);
        }
        else if (key == "KPY") ok = ok && toInt(nextWord(line), y);
        else ok = ok && toInt(nextWord(line), x) && toInt(nextWord(line), y);
        if (!ok) return AfmParseError;
        if (!keep) continue;
        PairKernData& p = m_info->pkd[m_info->numOfPairs++];
        p = PairKernData{copyString(n1), copyString(n2), x, y};
        if (!p.name1 || !p.name2) return AfmNoMemory;
    }
    return AfmOk;
}

int Parser::compositeLine(string_view line, CompCharData& cc) {
    std::size_t semi = line.find(';');
    string_view head = line.substr(0, semi);
    line.remove_prefix(semi == string_view::npos ? line.size() : semi + 1);
    nextWord(head);  // "CC"
    string_view name = nextWord(head);
    int parts = 0;
    if (name.empty() || !toInt(nextWord(head), parts) || parts < 0) return AfmParseError;
    // Every part needs a ";"-terminated field of its own.
    std::size_t fields = 0;
    for (string_view left = line; !left.empty();) {
        std::size_t end = left.find(';');
        if (!trim(left.substr(0, end)).empty()) ++fields;
        left.remove_prefix(end == string_view::npos ? left.size() : end + 1);
    }
    if (static_cast<std::size_t>(parts) > fields) return AfmParseError;
    cc.ccName = copyString(name);
    if (!cc.ccName) return AfmNoMemory;
    if (parts > 0) {
        cc.pieces = static_cast<CompCharPiece*>(std::calloc(parts, sizeof(CompCharPiece)));
        if (!cc.pieces) return AfmNoMemory;
    }
    while (cc.numOfPieces < parts) {
        semi = line.find(';');
        string_view field = line.substr(0, semi);
        line.remove_prefix(semi == string_view::npos ? line.size() : semi + 1);
        string_view key = nextWord(field);
        if (key.empty()) {
            if (line.empty()) return AfmParseError;
            continue;
        }
        if (key != "PCC") return AfmParseError;
        string_view part = nextWord(field);
        int dx = 0, dy = 0;
        if (part.empty() || !toInt(nextWord(field), dx) || !toInt(nextWord(field), dy))
            return AfmParseError;
        CompCharPiece& piece = cc.pieces[cc.numOfPieces++];
        piece = CompCharPiece{copyString(part), dx, dy};
        if (!piece.pccName) return AfmNoMemory;
    }
    return AfmOk;
}

int Parser::composites(string_view rest) {
    if (m_sawComps) return AfmParseError;
    m_sawComps = true;
    int rc = declaredCount(rest);
    int entries = 0;
    if (rc == AfmOk) rc = measure("EndComposites", {"CC"}, entries);
    if (rc != AfmOk) return rc;
    bool keep = wants(AfmComposites) && entries > 0;
    if (keep) {
        m_info->ccd = static_cast<CompCharData*>(std::calloc(entries, sizeof(CompCharData)));
        if (!m_info->ccd) return AfmNoMemory;
    }
    for (++m_pos; firstWord(m_lines[m_pos]) != "EndComposites"; ++m_pos) {
        if (firstWord(m_lines[m_pos]) != "CC") continue;
        CompCharData scratch{};
        CompCharData& cc = keep ? m_info->ccd[m_info->numOfComps++] : scratch;
        rc = compositeLine(m_lines[m_pos], cc);
        if (!keep) {
            std::free(scratch.ccName);
            for (int j = 0; j < scratch.numOfPieces; ++j) std::free(scratch.pieces[j].pccName);
            std::free(scratch.pieces);
        }
        if (rc != AfmOk) return rc;
    }
    return AfmOk;
}

int Parser::run() {
    while (m_pos < m_lines.size() && trim(m_lines[m_pos]).empty()) ++m_pos;
    if (m_pos == m_lines.size()) return AfmEarlyEof;
    string_view first = m_lines[m_pos];
    if (nextWord(first) != "StartFontMetrics") return AfmParseError;

    m_info = static_cast<XpFontInfo*>(std::calloc(1, sizeof(XpFontInfo)));
    if (!m_info) return AfmNoMemory;
    if (wants(AfmGlobals)) {
        m_info->gfi = static_cast<GlobalFontInfo*>(std::calloc(1, sizeof(GlobalFontInfo)));
        if (!m_info->gfi) return AfmNoMemory;
        int rc = setString(m_info->gfi->afmVersion, first);
        if (rc != AfmOk) return rc;
    }
    for (++m_pos; m_pos < m_lines.size(); ++m_pos) {
        string_view rest = m_lines[m_pos];
        string_view key = nextWord(rest);
        int rc = AfmOk;
        if (key.empty() || key == "Comment") continue;
        if (key == "EndFontMetrics") return AfmOk;
        if (key == "StartCharMetrics") rc = charMetrics(rest);
        else if (key == "StartTrackKern") rc = trackKerning(rest);
        else if (key == "StartKernPairs" || key == "StartKernPairs0" || key == "StartKernPairs1")
            rc = kernPairs(rest);
        else if (key == "StartComposites") rc = composites(rest);
        else rc = headerLine(key, rest);  // also StartKernData, EndKernData, directions
        if (rc != AfmOk) return rc;
    }
    return AfmEarlyEof;
}

// Reads the stream to its end and cuts the text into lines at LF, CR-LF or
// CR; false on a read error or a NUL byte.
bool readLines(std::FILE* stream, std::string& text, std::vector<string_view>& lines) {
    char buf[8192];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, stream)) > 0) text.append(buf, n);
    if (std::ferror(stream)) return false;
    // AFM files are text; a NUL byte would cut the names copied from them.
    if (text.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        lines.emplace_back(text.data() + start, i - start);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.emplace_back(text.data() + start, text.size() - start);
    return true;
}

}  // namespace

int parseFile(std::FILE* stream, XpFontInfo** fontInfo, int flags) {
    if (!stream || !fontInfo || *fontInfo) return AfmBadArgument;
    try {
        std::string text;
        std::vector<string_view> lines;
        if (!readLines(stream, text, lines)) return AfmParseError;
        Parser parser(lines, flags);
        int rc = parser.run();
        if (rc == AfmOk) *fontInfo = parser.release();
        return rc;
    } catch (const std::bad_alloc&) {
        return AfmNoMemory;
    }
}
