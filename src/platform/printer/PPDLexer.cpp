#include "platform/printer/PPDLexer.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ppd {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// Where the scans of a statement's head stop: the keyword at a blank, the
// colon or the line end; the option text at the colon or the line end, and
// at its first slash (where the translation starts).
enum : unsigned char { kEndsKeyword = 1, kEndsOption = 2, kSlash = 4 };
constexpr auto kStops = [] {
    std::array<unsigned char, 256> t{};
    t[' '] = t['\t'] = kEndsKeyword;
    t[':'] = t['\n'] = t['\r'] = kEndsKeyword | kEndsOption;
    t['/'] = kSlash;
    return t;
}();
unsigned char stops(char c) { return kStops[static_cast<unsigned char>(c)]; }

// The first byte at or after p of one of the classes in what, or e; sixteen
// bytes at a time where the processor has SSE2.
template <unsigned char what>
const char* scanTo(const char* p, const char* e) {
#ifdef __SSE2__
    for (; e - p >= 16; p += 16) {
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto is = [&w](char c) { return _mm_cmpeq_epi8(w, _mm_set1_epi8(c)); };
        __m128i hit = _mm_or_si128(_mm_or_si128(is(':'), is('\n')), is('\r'));
        if constexpr ((what & kEndsKeyword) != 0)
            hit = _mm_or_si128(hit, _mm_or_si128(is(' '), is('\t')));
        if constexpr ((what & kSlash) != 0)
            hit = _mm_or_si128(hit, is('/'));
        if (int bits = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    while (p < e && !(stops(*p) & what))
        ++p;
    return p;
}

// The first CR or LF at or after p, or e: sixteen bytes at a time where the
// processor has SSE2, then eight. Lines between quoted values are mostly
// comments and short statements, and a file with CR-only line ends (old
// Mac files) costs what any other does.
const char* lineEnd(const char* p, const char* e) {
#ifdef __SSE2__
    const __m128i lfs = _mm_set1_epi8('\n');
    const __m128i crs = _mm_set1_epi8('\r');
    for (; e - p >= 16; p += 16) {
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(w, lfs), _mm_cmpeq_epi8(w, crs)));
        if (hits)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    for (; e - p >= 8; p += 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        std::uint64_t lf = w ^ (kOnes * '\n');
        std::uint64_t cr = w ^ (kOnes * '\r');
        // A byte of lf or cr is zero where w holds that byte.
        if ((((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHigh)
            break;
    }
    while (p < e && !isLineEnd(*p))
        ++p;
    return p;
}

// The start of the line after the line end at p: CR, LF or CR LF.
const char* nextLine(const char* p, const char* e) {
    if (p < e && *p == '\r')
        ++p;
    if (p < e && *p == '\n')
        ++p;
    return p;
}

// TrimBlanks of [s, e). Written out: TrimBlanks searches a set per byte,
// which on every statement of a file cost a tenth of the whole parse.
std::string_view trimmed(const char* s, const char* e) {
    while (s < e && isBlank(*s))
        ++s;
    while (e > s && isBlank(e[-1]))
        --e;
    return {s, static_cast<std::size_t>(e - s)};
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            n = 1;
        else if (c >= 0xE0 && c <= 0xEF)
            n = 2;
        else if (c >= 0xF0 && c <= 0xF4)
            n = 3;
        else
            return false;
        if (i + n >= s.size())
            return false;
        for (std::size_t k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n + 1;
    }
    return true;
}

void appendLatin1(std::string& out, unsigned char c) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

const char* iconvName(std::string_view encoding) {
    if (encoding == "ISOLatin2")
        return "ISO-8859-2";
    if (encoding == "ISOLatin5")
        return "ISO-8859-9";
    if (encoding == "WindowsANSI")
        return "CP1252";
    if (encoding == "JIS83-RKSJ")
        return "SHIFT_JIS";
    if (encoding == "MacStandard")
        return "MACINTOSH";
    return nullptr;
}

bool convertIconv(std::string_view text, const char* from, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.assign(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return false;
    out.resize(out.size() - outLeft);
    return true;
}

}  // namespace

bool hasControlByte(std::string_view text) {
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            return true;
    }
    return false;
}

namespace {

// Whether the skipped line [s, end) is one the format allows: blank, a
// comment ("*%"), "*End" or the head of a statement (a keyword and a colon;
// the lexer skips those only when they are "*End" or lack a keyword).
bool allowedSkip(const char* s, const char* end) {
    const char* p = s;
    while (p < end && isBlank(*p))
        ++p;
    if (p == end)
        return true;
    if (s[0] != '*')
        return false;
    if (end - s >= 2 && s[1] == '%')
        return true;
    std::string_view head = trimmed(s + 1, end);
    return head == "End" || head.starts_with("End ") || head.starts_with("End\t");
}

void noteFault(Fault* fault, const char* at, Fault::Kind kind) {
    if (fault && !fault->at) {
        fault->at = at;
        fault->kind = kind;
    }
}

}  // namespace

std::size_t lineNumberAt(std::string_view buf, std::size_t offset) {
    std::size_t line = 1;
    const std::size_t end = std::min(offset, buf.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (buf[i] == '\n' || (buf[i] == '\r' && (i + 1 >= buf.size() || buf[i + 1] != '\n')))
            ++line;
    }
    return line;
}

LexResult nextStatement(std::string_view buf, std::size_t& pos, Statement& st, bool atEof, Fault* fault) {
    // One pass over each line: the head byte by byte, a quoted value by one
    // search for its closing quote, anything else up to its line end.
    const char* const b = buf.data();
    const char* const e = b + buf.size();
    const char* p = b + pos;
    while (p < e) {
        const char* const start = p;
        // The head: '*', the keyword (up to a blank or the colon), then the
        // option text up to the colon, its first '/' starting the
        // translation. A line that has no such head is skipped.
        const char* end = nullptr;  // the line end, once it is known
        const char* v = nullptr;    // the value's first byte, for a statement
        if (*p == '*' && p + 1 < e && p[1] != '%') {
            const char* k = ++p;
            p = scanTo<kEndsKeyword>(p, e);
            std::string_view keyword(k, static_cast<std::size_t>(p - k));
            const char* optionStart = p;
            const char* slash = nullptr;
            p = scanTo<kEndsOption | kSlash>(p, e);
            if (p < e && *p == '/') {
                slash = p++;
                p = scanTo<kEndsOption>(p, e);
            }
            if (p < e && *p == ':' && !keyword.empty() && keyword != "End") {
                st.keyword = keyword;
                st.option = trimmed(optionStart, slash ? slash : p);
                st.translation = slash ? trimmed(slash + 1, p) : std::string_view();
                v = p + 1;
                while (v < e && isBlank(*v))
                    ++v;
                if (v < e && *v == '"') {
                    // A quoted value may run over many lines; its line
                    // end is needed only when nothing may follow the buffer.
                    if (!atEof)
                        end = lineEnd(v, e);
                } else {
                    end = lineEnd(v, e);
                }
            } else {
                end = lineEnd(p, e);
            }
        } else {
            end = lineEnd(p, e);
        }
        if (end == e && !atEof) {
            // The line may go on: tell what is known so far.
            pos = static_cast<std::size_t>(start - b);
            st.quoted = false;
            if (!v)
                st = Statement();
            else if ((st.quoted = v < e && *v == '"'))
                st.value = std::string_view(v + 1, static_cast<std::size_t>(e - v - 1));
            else
                st.value = std::string_view(v, static_cast<std::size_t>(e - v));
            return LexResult::Incomplete;
        }
        if (!v) {
            // Skipped lines are rare apart from comments and blank ones:
            // telling a fault from them costs a look at those lines only.
            if (fault && !fault->at && !allowedSkip(start, end))
                noteFault(fault, start, Fault::Kind::NoStatement);
            p = nextLine(end, e);
            continue;
        }
        if (v < e && *v == '"') {
            st.quoted = true;
            const char* close = static_cast<const char*>(std::memchr(v + 1, '"', static_cast<std::size_t>(e - v - 1)));
            if (!close) {
                st.value = std::string_view(v + 1, static_cast<std::size_t>(e - v - 1));
                if (!atEof) {
                    pos = static_cast<std::size_t>(start - b);
                    return LexResult::Incomplete;  // st holds the value so far
                }
                noteFault(fault, start, Fault::Kind::OpenQuote);
                p = e;
            } else {
                st.value = std::string_view(v + 1, static_cast<std::size_t>(close - v - 1));
                p = nextLine(lineEnd(close, e), e);
            }
        } else {
            st.value = trimmed(v, end);
            st.quoted = false;
            p = nextLine(end, e);
        }
        pos = static_cast<std::size_t>(p - b);
        return LexResult::Statement;
    }
    pos = buf.size();
    return LexResult::End;
}

std::string decodeHex(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        std::size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        // Pairs of hex digits, white space allowed between them.
        std::string bytes;
        int hi = -1;
        bool ok = true;
        for (std::size_t j = i + 1; j < close && ok; ++j) {
            char d = text[j];
            if (d == ' ' || d == '\t' || d == '\n' || d == '\r')
                continue;
            int h = hexDigit(d);
            if (h < 0)
                ok = false;
            else if (hi < 0)
                hi = h;
            else {
                bytes += static_cast<char>(hi * 16 + h);
                hi = -1;
            }
        }
        if (!ok || hi >= 0) {
            out.append(text.substr(i, close - i + 1));  // not a hex substring
        } else {
            out += bytes;
        }
        i = close + 1;
    }
    return out;
}

std::string toUtf8(std::string_view text, std::string_view encoding) {
    bool ascii = true;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii || isUtf8(text))
        return std::string(text);
    if (const char* name = iconvName(encoding)) {
        std::string out;
        if (convertIconv(text, name, out))
            return out;
    }
    // ISOLatin1, StandardEncoding (as the format's default) and anything we
    // cannot convert: read the bytes as ISO 8859-1.
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80)
            out += c;
        else
            appendLatin1(out, u);
    }
    return out;
}

}  // namespace ppd
