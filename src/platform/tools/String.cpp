/*
 * Implements a byte string over std::string, and the quoting of shell words. Out-of-range
 * positions are absorbed: searches answer NotFound, pieces read as empty, and erasing does
 * nothing. The editing methods change the string in place and return it, so that calls can be
 * chained, while GetToken, Copy and Format return new strings. Case folding goes byte by byte
 * through the C library, so it follows the current C locale and does not fold multi-byte
 * characters.
 */
#include "platform/tools/String.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

namespace {

char lowerByte(char c) {
    // tolower is defined only for unsigned char values and EOF, so a negative char must be
    // converted first.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

String String::CreateFromInt(long long value) {
    return String(std::to_string(value));
}

String String::GetToken(std::size_t n, char sep) const {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t p = m_s.find(sep, start);
        // Fewer than n separators means that there is no token n. Otherwise start is at most the
        // length, which keeps substr below from throwing: in "a;b;" token 2 starts at 4, the end,
        // and is empty.
        if (p == std::string::npos) return String();
        start = p + 1;
    }
    std::size_t end = m_s.find(sep, start);
    return String(m_s.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::size_t String::GetTokenCount(char sep) const {
    // An empty string has no tokens, but a separator at the end counts one more, empty token:
    // "a;b;" has 3.
    if (m_s.empty()) return 0;
    return static_cast<std::size_t>(std::count(m_s.begin(), m_s.end(), sep)) + 1;
}

std::size_t String::Search(const String& what, std::size_t start) const {
    // start may equal the length here, so an empty text is still found at the very end.
    if (start > m_s.size()) return NotFound;
    return m_s.find(what.m_s, start);
}

std::size_t String::Search(char c, std::size_t start) const {
    return start >= m_s.size() ? NotFound : m_s.find(c, start);
}

std::size_t String::SearchBackward(char c) const {
    return m_s.rfind(c);
}

std::size_t String::SearchAndReplace(const String& what, const String& with, std::size_t start) {
    if (what.IsEmpty()) return NotFound;
    std::size_t p = Search(what, start);
    if (p != NotFound) m_s.replace(p, what.Len(), with.m_s);
    return p;
}

std::size_t String::SearchAndReplaceAll(const String& what, const String& with) {
    if (what.IsEmpty()) return 0;
    std::size_t count = 0;
    std::size_t p = 0;
    while ((p = m_s.find(what.m_s, p)) != std::string::npos) {
        m_s.replace(p, what.Len(), with.m_s);
        // Continues behind the inserted text, so a replacement that contains the searched text
        // cannot loop: "a" to "aa" turns "aba" into "aabaa" with a count of 2.
        p += with.Len();
        ++count;
    }
    return count;
}

String String::Copy(std::size_t start, std::size_t len) const {
    if (start >= m_s.size()) return String();
    return String(m_s.substr(start, len));
}

String& String::Erase(std::size_t start, std::size_t len) {
    if (start < m_s.size()) m_s.erase(start, len);
    return *this;
}

String& String::Insert(const String& text, std::size_t pos) {
    // A position past the end, including the default NotFound, appends.
    m_s.insert(std::min(pos, m_s.size()), text.m_s);
    return *this;
}

String& String::EraseLeadingChars(char c) {
    std::size_t p = m_s.find_first_not_of(c);
    // A string made of nothing but c has no first other character and is erased whole.
    m_s.erase(0, p == std::string::npos ? m_s.size() : p);
    return *this;
}

String& String::EraseTrailingChars(char c) {
    std::size_t p = m_s.find_last_not_of(c);
    m_s.erase(p == std::string::npos ? 0 : p + 1);
    return *this;
}

String& String::EraseLeadingAndTrailingChars(char c) {
    EraseTrailingChars(c);
    return EraseLeadingChars(c);
}

String& String::EraseAllChars(char c) {
    m_s.erase(std::remove(m_s.begin(), m_s.end(), c), m_s.end());
    return *this;
}

String& String::ToUpper() {
    for (char& c : m_s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

String& String::ToLower() {
    for (char& c : m_s) c = lowerByte(c);
    return *this;
}

int String::Compare(const String& other, std::size_t n) const {
    std::string_view a(m_s), b(other.m_s);
    if (n != NotFound) {
        a = a.substr(0, std::min(n, a.size()));
        b = b.substr(0, std::min(n, b.size()));
    }
    int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int String::ICompare(const String& other, std::size_t n) const {
    std::size_t la = m_s.size(), lb = other.m_s.size();
    if (n != NotFound) {
        la = std::min(la, n);
        lb = std::min(lb, n);
    }
    std::size_t common = std::min(la, lb);
    for (std::size_t i = 0; i < common; ++i) {
        // Compares as unsigned bytes, so bytes from 0x80 up sort after ASCII whether or not char
        // is signed.
        unsigned char ca = static_cast<unsigned char>(lowerByte(m_s[i]));
        unsigned char cb = static_cast<unsigned char>(lowerByte(other.m_s[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With equal common parts the shorter one sorts first, after both lengths were cut to n.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

bool String::EqualsIgnoreCase(const String& other) const {
    return m_s.size() == other.m_s.size() && ICompare(other) == 0;
}

bool String::StartsWith(const String& prefix) const {
    return m_s.size() >= prefix.Len() && m_s.compare(0, prefix.Len(), prefix.m_s) == 0;
}

bool String::StartsWithIgnoreCase(const String& prefix) const {
    return m_s.size() >= prefix.Len() && ICompare(prefix, prefix.Len()) == 0;
}

long long String::ToInt64() const {
    // strtoll itself stops at the limits of long long on overflow, which ToInt32 then narrows to
    // those of int.
    return std::strtoll(m_s.c_str(), nullptr, 10);
}

int String::ToInt32() const {
    return static_cast<int>(std::clamp<long long>(ToInt64(), std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

bool String::HasControlChar() const {
    return std::any_of(m_s.begin(), m_s.end(), IsControlChar);
}

double String::ToDouble() const {
    return std::strtod(m_s.c_str(), nullptr);
}

String& String::WhitespaceToSpace(bool trimLeading) {
    std::string out;
    out.reserve(m_s.size());
    bool pendingBlank = false;
    for (char c : m_s) {
        if (isBlank(c)) {
            pendingBlank = true;
            continue;
        }
        // A run of blanks is written only once the next other character arrives. While out is
        // empty the run is a leading one, which trimLeading drops.
        if (pendingBlank && (!out.empty() || !trimLeading)) out += ' ';
        pendingBlank = false;
        out += c;
    }
    // A run at the end still leaves one blank, so "a \t b\n" becomes "a b ". An all-blank string
    // becomes empty with trimLeading, else one blank.
    if (pendingBlank && (!out.empty() || !trimLeading)) out += ' ';
    m_s = std::move(out);
    return *this;
}

String String::Format(const std::vector<String>& args) const {
    String out(*this);
    std::size_t pos = 0;
    for (const String& arg : args) {
        std::size_t p = out.m_s.find("%s", pos);
        if (p == std::string::npos) break;
        out.m_s.replace(p, 2, arg.m_s);
        // Skips the inserted argument: "%s-%s" with "a%s" and "b" gives "a%s-b". Arguments left
        // over are ignored, and a "%s" without an argument stays.
        pos = p + arg.Len();
    }
    return out;
}

String ShellQuote(const String& text) {
    static const std::string_view safe =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.@+,:/";
    // An empty text must not pass unquoted, since the shell would drop the word; it becomes ''.
    if (!text.IsEmpty() && text.view().find_first_not_of(safe) == std::string_view::npos)
        return text;
    std::string out = "'";
    for (char c : text.view()) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return String(std::move(out));
}
