#pragma once

#include "platform/tools/String.hpp"

// The X logical font description (XLFD) of a Type 1 font file (".pfa" or
// ".pfb", given by its full path), made from the file's base name and the
// public part of its header: the /FontInfo dictionary up to the line with
// "eexec". Starts from
//   -misc-<base name, '-' as blank>-medium-r-normal--0-0-0-0-p-0-iso8859-1
// and takes family and set width from /FamilyName, the weight from
// /Weight, the slant from /ItalicAngle, and weight, slant and set width
// from /VPStyle. A file that cannot be read, or has no /FontInfo, gives
// that first name.
String GetXLFDFromFontFile(const String& fullPath);
