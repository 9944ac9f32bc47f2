#pragma once

#include <string>
#include <string_view>

// The text as a JSON string literal, quotes included. Control characters
// and the quote and backslash are escaped; bytes that are not UTF-8 (the
// profile and PPD files may hold Latin-1) are taken as Latin-1 characters,
// so the output is always valid UTF-8.
std::string JsonString(std::string_view text);
