#include "platform/printer/PPDLexer.hpp"

#include "platform/tools/String.hpp"

#include <algorithm>
#include <cstring>
#include <iconv.h>

namespace ppd {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The end of the line starting at pos: the first CR or LF, or the end of
// buf. The search for LF is done in growing windows, so that a file with
// CR-only line ends (old Mac files), which has no LF at all, is not searched
// to its end for every line.
std::size_t lineEnd(std::string_view buf, std::size_t pos) {
    const char* base = buf.data();
    std::size_t window = 256;
    for (std::size_t from = pos; from < buf.size(); from += window, window *= 2) {
        std::size_t n = std::min(window, buf.size() - from);
        const void* lf = std::memchr(base + from, '\n', n);
        std::size_t end = lf ? static_cast<const char*>(lf) - base : from + n;
        const void* cr = std::memchr(base + from, '\r', end - from);
        if (cr)
            return static_cast<const char*>(cr) - base;
        if (lf)
            return end;
    }
    return buf.size();
}

std::size_t nextLine(std::string_view buf, std::size_t end) {
    if (end < buf.size() && buf[end] == '\r')
        ++end;
    if (end < buf.size() && buf[end] == '\n')
        ++end;
    return end;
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

// Reads the head of the statement line [start, end): keyword, option and
// translation into st. Answers the position of the value's first byte, or
// npos when the line is no statement (a comment, "*End", no colon).
std::size_t readHead(std::string_view buf, std::size_t start, std::size_t end, Statement& st) {
    if (buf[start] != '*' || end - start < 2 || buf[start + 1] == '%')
        return std::string_view::npos;
    std::string_view line = buf.substr(start + 1, end - start - 1);
    std::size_t k = 0;
    while (k < line.size() && !isBlank(line[k]) && line[k] != ':')
        ++k;
    std::string_view keyword = line.substr(0, k);
    std::size_t colon = line.find(':', k);
    if (keyword.empty() || keyword == "End" || colon == std::string_view::npos)
        return std::string_view::npos;
    std::string_view optionText = TrimBlanks(line.substr(k, colon - k));
    std::size_t slash = optionText.find('/');
    st.keyword = keyword;
    st.option = TrimBlanks(optionText.substr(0, slash));
    st.translation = slash == std::string_view::npos ? std::string_view() : TrimBlanks(optionText.substr(slash + 1));
    std::size_t v = start + 1 + colon + 1;
    while (v < end && isBlank(buf[v]))
        ++v;
    return v;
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

LexResult nextStatement(std::string_view buf, std::size_t& pos, Statement& st, bool atEof) {
    while (pos < buf.size()) {
        std::size_t start = pos;
        std::size_t end = lineEnd(buf, start);
        std::size_t v = readHead(buf, start, end, st);
        if (end == buf.size() && !atEof) {
            // The line may go on: tell what is known so far.
            st.quoted = false;
            if (v == std::string_view::npos)
                st = Statement();
            else if ((st.quoted = v < end && buf[v] == '"'))
                st.value = buf.substr(v + 1);
            else
                st.value = buf.substr(v);
            return LexResult::Incomplete;
        }
        if (v == std::string_view::npos) {
            pos = nextLine(buf, end);
            continue;
        }
        if (v < end && buf[v] == '"') {
            st.quoted = true;
            std::size_t close = buf.find('"', v + 1);
            if (close == std::string_view::npos) {
                st.value = buf.substr(v + 1);
                if (!atEof)
                    return LexResult::Incomplete;  // st holds the value so far
                pos = buf.size();
            } else {
                st.value = buf.substr(v + 1, close - v - 1);
                pos = nextLine(buf, lineEnd(buf, close));
            }
        } else {
            st.value = TrimBlanks(buf.substr(v, end - v));
            st.quoted = false;
            pos = nextLine(buf, end);
        }
        return LexResult::Statement;
    }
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
