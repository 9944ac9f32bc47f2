#pragma once

#include "platform/tools/String.hpp"

// A shell-style name pattern ("*" any run, "?" one byte). With a separator
// character the pattern holds alternatives ("*.afm;*.AFM").
class WildCard {
public:
    explicit WildCard(const String& pattern, char separator = '\0')
        : m_pattern(pattern), m_sep(separator) {}

    bool Matches(const String& name) const;
    const String& GetPattern() const { return m_pattern; }

    static bool MatchOne(std::string_view pattern, std::string_view name);

private:
    String m_pattern;
    char m_sep;
};
