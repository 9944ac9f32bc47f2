#include "platform/printer/PPDLexer.hpp"

#include "platform/tools/String.hpp"

#include <cstring>
#include <iconv.h>

namespace ppd {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t lineEnd(std::string_view buf, std::size_t pos) {
    const char* base = buf.data();
    std::size_t n = buf.size() - pos;
    const void* lf = std::memchr(base + pos, '\n', n);
    std::size_t end = lf ? static_cast<const char*>(lf) - base : buf.size();
    // Old Mac files end lines with CR alone.
    const void* cr = std::memchr(base + pos, '\r', end - pos);
    return cr ? static_cast<const char*>(cr) - base : end;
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

}  // namespace

LexResult nextStatement(std::string_view buf, std::size_t& pos, Statement& st, bool atEof) {
    while (pos < buf.size()) {
        std::size_t start = pos;
        std::size_t end = lineEnd(buf, start);
        std::size_t next = nextLine(buf, end);
        if (end == buf.size() && !atEof)
            return LexResult::Incomplete;  // the line may go on
        if (buf[start] != '*' || end - start < 2 || buf[start + 1] == '%') {
            pos = next;
            continue;
        }
        std::string_view line = buf.substr(start + 1, end - start - 1);
        std::size_t k = 0;
        while (k < line.size() && !isBlank(line[k]) && line[k] != ':')
            ++k;
        std::string_view keyword = line.substr(0, k);
        std::size_t colon = line.find(':', k);
        if (keyword.empty() || keyword == "End" || colon == std::string_view::npos) {
            pos = next;
            continue;
        }
        std::string_view optionText = TrimBlanks(line.substr(k, colon - k));
        std::size_t slash = optionText.find('/');
        st.keyword = keyword;
        st.option = TrimBlanks(optionText.substr(0, slash));
        st.translation = slash == std::string_view::npos ? std::string_view() : TrimBlanks(optionText.substr(slash + 1));
        std::size_t v = start + 1 + colon + 1;
        while (v < end && isBlank(buf[v]))
            ++v;
        if (v < end && buf[v] == '"') {
            std::size_t close = buf.find('"', v + 1);
            if (close == std::string_view::npos) {
                if (!atEof)
                    return LexResult::Incomplete;
                st.value = buf.substr(v + 1);
                st.quoted = true;
                pos = buf.size();
                return LexResult::Statement;
            }
            st.value = buf.substr(v + 1, close - v - 1);
            st.quoted = true;
            pos = nextLine(buf, lineEnd(buf, close));
            return LexResult::Statement;
        }
        st.value = TrimBlanks(buf.substr(v, end - v));
        st.quoted = false;
        pos = next;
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
