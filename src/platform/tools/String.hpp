#pragma once

#include "platform/tools/Export.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A byte string with the token, search, replace and compare operations the
// whole system is written in terms of. Positions count bytes from 0; a search
// that finds nothing answers String::NotFound. Tokens are the pieces between
// single separator characters, counted from 0; a token that is not there
// reads as the empty string.
class KESTREL_EXPORT String {
public:
    static constexpr std::size_t NotFound = std::string::npos;

    String() = default;
    String(const char* text) : m_s(text ? text : "") {}  // NOLINT: implicit by design
    String(const char* text, std::size_t len) : m_s(text, len) {}
    String(std::string text) : m_s(std::move(text)) {}  // NOLINT
    String(std::string_view text) : m_s(text) {}  // NOLINT
    explicit String(char c) : m_s(1, c) {}

    static String CreateFromInt(long long value);

    // Access
    std::size_t Len() const { return m_s.size(); }
    bool IsEmpty() const { return m_s.empty(); }
    const char* GetBuffer() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    std::string& str() { return m_s; }
    std::string_view view() const { return m_s; }
    char GetChar(std::size_t pos) const { return pos < m_s.size() ? m_s[pos] : '\0'; }

    // Tokens
    String GetToken(std::size_t n, char sep = ';') const;
    std::size_t GetTokenCount(char sep = ';') const;

    // Search and replace
    std::size_t Search(const String& what, std::size_t start = 0) const;
    std::size_t Search(char c, std::size_t start = 0) const;
    std::size_t SearchBackward(char c) const;
    // Replaces the first occurrence at or after start; answers its position
    // or NotFound.
    std::size_t SearchAndReplace(const String& what, const String& with, std::size_t start = 0);
    // Replaces every occurrence, left to right; inserted text is not searched.
    std::size_t SearchAndReplaceAll(const String& what, const String& with);

    // Pieces
    String Copy(std::size_t start, std::size_t len = NotFound) const;
    String& Erase(std::size_t start = 0, std::size_t len = NotFound);
    String& Insert(const String& text, std::size_t pos = NotFound);
    String& EraseLeadingChars(char c = ' ');
    String& EraseTrailingChars(char c = ' ');
    String& EraseLeadingAndTrailingChars(char c = ' ');
    String& EraseAllChars(char c);
    String& Append(const String& text) { m_s += text.m_s; return *this; }
    String& Append(char c) { m_s += c; return *this; }
    String& ToUpper();
    String& ToLower();
    String Upper() const { String s(*this); return s.ToUpper(); }
    String Lower() const { String s(*this); return s.ToLower(); }

    // Comparison. Compare and ICompare look at the first n bytes of both (the
    // whole strings when n is NotFound) and answer <0, 0 or >0.
    int Compare(const String& other, std::size_t n = NotFound) const;
    int ICompare(const String& other, std::size_t n = NotFound) const;
    bool Equals(const String& other) const { return m_s == other.m_s; }
    bool EqualsIgnoreCase(const String& other) const;
    // True when the string begins with prefix (case counts / ignored).
    bool StartsWith(const String& prefix) const;
    bool StartsWithIgnoreCase(const String& prefix) const;
    // An ASCII control character: below 0x20, or DEL.
    static bool IsControlChar(char c) {
        auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F;
    }
    bool HasControlChar() const;

    // Numbers: leading blanks, an optional sign and decimal digits, as atoi;
    // anything else reads as 0. A number beyond the type's range reads as
    // the nearest limit.
    long long ToInt64() const;
    int ToInt32() const;
    double ToDouble() const;

    // Turns tabs, line ends and runs of white space into single blanks;
    // with trimLeading the line keeps no white space at its start.
    String& WhitespaceToSpace(bool trimLeading = true);

    // Replaces each "%s" in turn with the next argument (first occurrence
    // first, one replacement each; inserted text is not searched again).
    String Format(const std::vector<String>& args) const;

    String& operator+=(const String& o) { m_s += o.m_s; return *this; }
    String& operator+=(const char* o) { m_s += o; return *this; }
    String& operator+=(char c) { m_s += c; return *this; }
    friend String operator+(String a, const String& b) { a += b; return a; }
    friend String operator+(String a, const char* b) { a += b; return a; }
    friend String operator+(const char* a, const String& b) { String s(a); s += b; return s; }
    friend bool operator==(const String& a, const String& b) { return a.m_s == b.m_s; }
    friend bool operator==(const String& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend auto operator<=>(const String& a, const String& b) { return a.m_s <=> b.m_s; }

private:
    std::string m_s;
};

using StringList = std::vector<String>;

// Strings as keys of hashed containers.
template <>
struct std::hash<String> {
    std::size_t operator()(const String& s) const noexcept { return std::hash<std::string_view>()(s.view()); }
};

// The text without the blanks and tabs at its start and end.
inline std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Makes a shell word of text: text made only of characters that no shell
// treats specially stays as it is, anything else is single-quoted.
KESTREL_EXPORT String ShellQuote(const String& text);
