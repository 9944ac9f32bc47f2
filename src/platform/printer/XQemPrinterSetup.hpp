#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <cstdint>

// The setup of one printer or one print job as the print layer and the setup
// dialog exchange it: one contiguous block made of this fixed part (584
// bytes) and, right after it, nDataLength bytes of PPD option state in the
// form PPDContext::getStreamableBuffer makes. A block is always 584 +
// nDataLength bytes long and is copied whole; blocks are allocated as plain
// byte arrays (new char[]) and freed with XQemFreeSetup.
//
// Integers are in the machine's byte order. The offsets of the fields the
// setup dialog reads directly are fixed (checked below); the rest of the
// fixed part belongs to the printer layer and is reached through the
// accessors further down:
//
//   0  nLanguageLevel  PostScript level in use
//   2  nLowestLevel    lowest level the printer accepts
//   4  nHighestLevel   highest level the printer accepts (its PPD's
//                      *LanguageLevel)
//   6  nDepth          colour depth in bits
//   8  nColorSpace     1 colour, 0 grey
//  10  nBmpCompression 1 when bitmaps are sent compressed
//  11  nReserved1      zero
//  26  nReserved2      zero
//  32  aReserved       zero, for later fields of the printer layer
struct XQemPrinterSetup {
    std::uint16_t nLanguageLevel;
    std::uint16_t nLowestLevel;
    std::uint16_t nHighestLevel;
    std::uint16_t nDepth;
    std::uint16_t nColorSpace;
    std::uint8_t nBmpCompression;
    std::uint8_t nReserved1;
    std::uint16_t nInputSlot;   // position of the chosen "InputSlot" value
    std::uint16_t nPaper;       // paper code, XQEM_PAPER_USER: given by width and height
    std::uint32_t nPaperWidth;  // hundredths of a millimetre
    std::uint32_t nPaperHeight; // hundredths of a millimetre
    std::uint16_t nOrientation; // XQEM_ORIENTATION_PORTRAIT or _LANDSCAPE
    std::uint16_t nReserved2;
    std::int32_t nScale;        // percent
    char aReserved[260];
    char aPortName[256];        // queue name, NUL-terminated
    char aPPDName[32];          // driver (PPD base name), NUL-terminated
    std::uint32_t nDataLength;  // bytes of option data after the fixed part
};

inline constexpr std::size_t XQEM_SETUP_FIXED_SIZE = 584;

static_assert(sizeof(XQemPrinterSetup) == XQEM_SETUP_FIXED_SIZE);
static_assert(offsetof(XQemPrinterSetup, nInputSlot) == 12);
static_assert(offsetof(XQemPrinterSetup, nPaper) == 14);
static_assert(offsetof(XQemPrinterSetup, nPaperWidth) == 16);
static_assert(offsetof(XQemPrinterSetup, nPaperHeight) == 20);
static_assert(offsetof(XQemPrinterSetup, nOrientation) == 24);
static_assert(offsetof(XQemPrinterSetup, nScale) == 28);
static_assert(offsetof(XQemPrinterSetup, aPortName) == 292);
static_assert(offsetof(XQemPrinterSetup, aPPDName) == 548);
static_assert(offsetof(XQemPrinterSetup, nDataLength) == 580);

// The paper code meaning "the paper is given by the width and height".
inline constexpr std::uint16_t XQEM_PAPER_USER = 8;
inline constexpr std::uint16_t XQEM_ORIENTATION_PORTRAIT = 0;
inline constexpr std::uint16_t XQEM_ORIENTATION_LANDSCAPE = 1;

// One PostScript point in hundredths of a millimetre.
inline constexpr double XQEM_POINT_IN_MM100 = 35.277778;

// Points to hundredths of a millimetre and back; both truncate toward zero.
KESTREL_EXPORT std::uint32_t XQemPointsToMM100(int points);
KESTREL_EXPORT int XQemMM100ToPoints(std::uint32_t mm100);

// Size of the whole block (fixed part and option data).
inline std::size_t XQemGetSetupSize(const XQemPrinterSetup* setup) {
    return XQEM_SETUP_FIXED_SIZE + setup->nDataLength;
}
// The option data right after the fixed part.
inline const char* XQemGetSetupData(const XQemPrinterSetup* setup) {
    return reinterpret_cast<const char*>(setup) + XQEM_SETUP_FIXED_SIZE;
}
inline char* XQemGetSetupData(XQemPrinterSetup* setup) {
    return reinterpret_cast<char*>(setup) + XQEM_SETUP_FIXED_SIZE;
}

// A new zeroed block with room for dataLength bytes of option data (its
// length field set); the caller owns it (XQemFreeSetup).
KESTREL_EXPORT XQemPrinterSetup* XQemNewSetup(std::uint32_t dataLength);
// A new block holding the fixed part of setup and then dataLength bytes
// from data; the caller owns it.
KESTREL_EXPORT XQemPrinterSetup* XQemNewSetup(const XQemPrinterSetup& fixed, const char* data,
                                              std::uint32_t dataLength);
// A copy of the whole block; null for null.
KESTREL_EXPORT XQemPrinterSetup* XQemCopySetup(const XQemPrinterSetup* setup);
// Frees a block made by any of the functions above, by
// createSetupFromPrinterName or by the setup dialog; null is ignored.
KESTREL_EXPORT void XQemFreeSetup(XQemPrinterSetup* setup);

// Sets a NUL-terminated name field, cutting the text to the field.
KESTREL_EXPORT void XQemSetName(char* field, std::size_t size, const String& text);

// The driver a setup names. The driver field holds 31 bytes, and real driver
// base names can be longer; a full field is a cut name, so when no driver
// file has that exact name, the one file of the driver directory
// ($XPPATH/ppds) whose base name begins with it is the driver. With none or
// several such files the field's text is returned as it stands.
KESTREL_EXPORT String XQemGetDriverName(const XQemPrinterSetup& setup);

// The PPD paper name of a paper code ("A4"); empty for XQEM_PAPER_USER and
// for codes the table does not know.
KESTREL_EXPORT String XQemGetPaperName(std::uint16_t code);
// The code of a PPD paper name (compared exactly); XQEM_PAPER_USER for a
// paper the table does not know.
KESTREL_EXPORT std::uint16_t XQemGetPaperCode(const String& name);

// "Portrait" for code 0, "Landscape" for code 1; empty for other codes.
KESTREL_EXPORT String XQemGetOrientationName(std::uint16_t code);
// The code of such a name; portrait for any other text.
KESTREL_EXPORT std::uint16_t XQemGetOrientation(const String& name);

// The range of PostScript levels the printer accepts.
KESTREL_EXPORT void XQemGetLanguageLevels(const XQemPrinterSetup* setup, std::uint16_t* lowest,
                                          std::uint16_t* highest);
KESTREL_EXPORT std::uint16_t XQemGetLanguageLevel(const XQemPrinterSetup* setup);
// Sets the level, kept within the printer's range.
KESTREL_EXPORT void XQemSetLanguageLevel(XQemPrinterSetup* setup, std::uint16_t level);
KESTREL_EXPORT std::uint16_t XQemGetDepth(const XQemPrinterSetup* setup);
KESTREL_EXPORT void XQemSetDepth(XQemPrinterSetup* setup, std::uint16_t depth);
// 1 for colour, 0 for grey.
KESTREL_EXPORT std::uint16_t XQemGetColorSpace(const XQemPrinterSetup* setup);
KESTREL_EXPORT void XQemSetColorSpace(XQemPrinterSetup* setup, std::uint16_t colorSpace);
KESTREL_EXPORT bool XQemGetBmpCompression(const XQemPrinterSetup* setup);
KESTREL_EXPORT void XQemSetBmpCompression(XQemPrinterSetup* setup, bool compress);
