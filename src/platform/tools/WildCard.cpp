/*
 * Matches whole names against a wildcard pattern, or against each alternative of a list until one
 * fits, comparing bytes with case counting.
 */
#include "platform/tools/WildCard.hpp"

bool WildCard::MatchOne(std::string_view pattern, std::string_view name) {
    // Iterative matcher with one back-tracking point per "*": linear in
    // practice and never recursive, whatever the pattern.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // Lets the last star take one more byte and retries behind it: for "*ab" and "aab", b
            // fails at byte 1, so matching restarts there and succeeds.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool WildCard::Matches(const String& name) const {
    if (!m_sep) return MatchOne(m_pattern.view(), name.view());
    // With a separator, an empty pattern has no tokens and matches nothing, not even an empty
    // name.
    std::size_t count = m_pattern.GetTokenCount(m_sep);
    for (std::size_t i = 0; i < count; ++i) {
        if (MatchOne(m_pattern.GetToken(i, m_sep).view(), name.view())) return true;
    }
    return false;
}
