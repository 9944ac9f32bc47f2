#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Splits text as a line reader with a buffer of maxLength + 1 bytes reads
// it (fgets): each piece is a whole line with its newline when it fits in
// maxLength bytes, else the next maxLength bytes of a longer line. The
// pieces point into text.
std::vector<std::string_view> SplitLinePieces(std::string_view text, std::size_t maxLength);
