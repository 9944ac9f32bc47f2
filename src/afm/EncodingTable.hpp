#pragma once

#include <cstdio>

#include "platform/tools/Export.hpp"

// An encoding table: exactly 256 glyph name pointers indexed by character
// code; null where no glyph stands. Every non-null entry is a malloc'd copy
// owned by the table.
namespace kestrel {

constexpr int EncodingSize = 256;

// A new zeroed table; null when memory is short.
KESTREL_EXPORT char** createEncodingTable();
// Frees the entries and the table; null is accepted.
KESTREL_EXPORT void releaseEncodingTable(char** table);
// Lists the non-null entries on standard error, for diagnosis.
KESTREL_EXPORT void printEncodingTable(char* const* table);
// True when no code of the table holds a name.
KESTREL_EXPORT bool isEncodingTableEmpty(char* const* table);

// Reads the encoding of a Type 1 font file (.pfa, .t1 or .pfb) from its
// "/Encoding" definition: the "dup <code> /<name> put" entries up to the
// first " def" after it. Codes may be decimal, octal (leading 0) or
// hexadecimal (0x). Reading stops at the first entry that does not have that
// form, whose code is outside 0-255 or whose code is already filled. An
// encoding given by name ("StandardEncoding def") gives an empty table.
// Null when the file holds no "/Encoding" at all or cannot be read. The
// caller owns the table.
KESTREL_EXPORT char** getEncodingTable(std::FILE* fontFile);

}  // namespace kestrel
