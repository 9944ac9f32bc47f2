/*
 * Cuts a text into consecutive views that together cover it without copying, so the text's storage
 * must outlive the returned pieces.
 */
#include "platform/tools/LinePieces.hpp"

#include <algorithm>

std::vector<std::string_view> SplitLinePieces(std::string_view text, std::size_t maxLength) {
    std::vector<std::string_view> pieces;
    // A zero limit would cut empty pieces and never shorten text, so the loop would not end.
    if (maxLength == 0) return pieces;
    while (!text.empty()) {
        std::size_t len = std::min(text.size(), maxLength);
        std::size_t nl = text.substr(0, len).find('\n');
        if (nl != std::string_view::npos) len = nl + 1;
        pieces.push_back(text.substr(0, len));
        text.remove_prefix(len);
    }
    return pieces;
}
