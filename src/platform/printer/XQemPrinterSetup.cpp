/*
 * Allocates, copies and frees setup blocks and converts between their numeric codes and PPD names.
 * The block-making functions go through the zeroing XQemNewSetup, so fixed part and option data
 * share one char array that XQemFreeSetup can release. Names that were cut to fit the driver field
 * are completed again by XQemGetDriverName from the files in the driver directory.
 */
#include "platform/printer/XQemPrinterSetup.hpp"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>

namespace {

// The printer layer's paper codes, with the PPD paper names they stand for.
// Code XQEM_PAPER_USER (8) follows the table: the paper is given by the
// block's width and height.
constexpr const char* kPaperNames[] = {
    "A3",      // 0
    "A4",      // 1
    "A5",      // 2
    "B4",      // 3
    "B5",      // 4
    "Letter",  // 5
    "Legal",   // 6
    "Tabloid", // 7
};
// A ninth name would take index 8, which is reserved for the user paper.
static_assert(std::size(kPaperNames) == XQEM_PAPER_USER);

// The index is the orientation code.
constexpr const char* kOrientationNames[] = {"Portrait", "Landscape"};

}  // namespace

std::uint32_t XQemPointsToMM100(int points) {
    if (points <= 0)
        return 0;
    // 595 points give 20990.28, stored as 20990.
    return static_cast<std::uint32_t>(points * XQEM_POINT_IN_MM100);
}

// As both directions truncate, a round trip can lose a point: 20990 gives 594.99 and so 594.
int XQemMM100ToPoints(std::uint32_t mm100) { return static_cast<int>(mm100 / XQEM_POINT_IN_MM100); }

XQemPrinterSetup* XQemNewSetup(std::uint32_t dataLength) {
    // The trailing () zeroes the block, reserved fields and option data included.
    char* block = new char[XQEM_SETUP_FIXED_SIZE + dataLength]();
    auto* setup = reinterpret_cast<XQemPrinterSetup*>(block);
    setup->nDataLength = dataLength;
    return setup;
}

XQemPrinterSetup* XQemNewSetup(const XQemPrinterSetup& fixed, const char* data, std::uint32_t dataLength) {
    XQemPrinterSetup* setup = XQemNewSetup(dataLength);
    std::memcpy(setup, &fixed, XQEM_SETUP_FIXED_SIZE);
    // The copy above has overwritten the length with the one in fixed, which may differ from
    // dataLength, so it is set again.
    setup->nDataLength = dataLength;
    if (dataLength && data)
        std::memcpy(XQemGetSetupData(setup), data, dataLength);
    return setup;
}

XQemPrinterSetup* XQemCopySetup(const XQemPrinterSetup* setup) {
    if (!setup)
        return nullptr;
    return XQemNewSetup(*setup, XQemGetSetupData(setup), setup->nDataLength);
}

// The type must go back to char, because the block was allocated as a char array.
void XQemFreeSetup(XQemPrinterSetup* setup) { delete[] reinterpret_cast<char*>(setup); }

void XQemSetName(char* field, std::size_t size, const String& text) {
    std::memset(field, 0, size);
    // The field is zeroed first, so the byte left over is the terminator: a 40-byte name in a
    // 32-byte field keeps 31 bytes.
    std::memcpy(field, text.GetBuffer(), text.Len() < size ? text.Len() : size - 1);
}

namespace {

// The base name of a driver file (NAME.PPD or NAME.PS), empty for any other
// file.
std::string_view driverBaseName(std::string_view file) {
    // The match is case-sensitive, and a file named only ".PPD" has no base name.
    for (std::string_view ext : {std::string_view(".PPD"), std::string_view(".PS")})
        if (file.size() > ext.size() && file.substr(file.size() - ext.size()) == ext)
            return file.substr(0, file.size() - ext.size());
    return {};
}

}  // namespace

String XQemGetDriverName(const XQemPrinterSetup& setup) {
    // strnlen keeps the read inside the field even when no terminator is there.
    const std::string field(setup.aPPDName, strnlen(setup.aPPDName, sizeof setup.aPPDName));
    const char* xppath = std::getenv("XPPATH");
    // A name shorter than 31 bytes cannot have been cut, so the directory is not searched.
    if (field.size() < sizeof setup.aPPDName - 1 || !xppath || !*xppath)
        return String(field);
    const std::filesystem::path dir = std::filesystem::path(xppath) / "ppds";
    std::error_code ec;
    for (const char* ext : {".PPD", ".PS"})
        if (std::filesystem::exists(dir / (field + ext), ec))
            return String(field);
    std::string found;
    // The error_code forms make a missing or unreadable directory end the loop instead of
    // throwing.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        const std::string_view base = driverBaseName(file);
        // The last test lets one driver be present as both .PPD and .PS without counting as two.
        if (base.size() <= field.size() || base.substr(0, field.size()) != field || base == found)
            continue;
        if (!found.empty())
            return String(field);  // two drivers begin alike: no guess
        // Copied into a string because base points into file, which ends with this pass.
        found = base;
    }
    return String(found.empty() ? field : found);
}

String XQemGetPaperName(std::uint16_t code) {
    return code < std::size(kPaperNames) ? String(kPaperNames[code]) : String();
}

std::uint16_t XQemGetPaperCode(const String& name) {
    for (std::uint16_t code = 0; code < std::size(kPaperNames); ++code)
        if (name == kPaperNames[code])
            return code;
    // Callers that must tell an unknown name from the user paper have to check the name
    // themselves.
    return XQEM_PAPER_USER;
}

String XQemGetOrientationName(std::uint16_t code) {
    return code < std::size(kOrientationNames) ? String(kOrientationNames[code]) : String();
}

std::uint16_t XQemGetOrientation(const String& name) {
    return name == kOrientationNames[XQEM_ORIENTATION_LANDSCAPE] ? XQEM_ORIENTATION_LANDSCAPE
                                                                 : XQEM_ORIENTATION_PORTRAIT;
}

void XQemGetLanguageLevels(const XQemPrinterSetup* setup, std::uint16_t* lowest, std::uint16_t* highest) {
    // Either pointer may be null when that bound is not wanted.
    if (lowest)
        *lowest = setup->nLowestLevel;
    if (highest)
        *highest = setup->nHighestLevel;
}

std::uint16_t XQemGetLanguageLevel(const XQemPrinterSetup* setup) { return setup->nLanguageLevel; }

void XQemSetLanguageLevel(XQemPrinterSetup* setup, std::uint16_t level) {
    // A block without a range (all zero) takes any level.
    if (setup->nHighestLevel == 0 || setup->nHighestLevel < setup->nLowestLevel) {
        setup->nLanguageLevel = level;
        return;
    }
    // With a range of 1 to 2, a request for 3 becomes 2 and a request for 0 becomes 1.
    if (level < setup->nLowestLevel)
        level = setup->nLowestLevel;
    if (level > setup->nHighestLevel)
        level = setup->nHighestLevel;
    setup->nLanguageLevel = level;
}

std::uint16_t XQemGetDepth(const XQemPrinterSetup* setup) { return setup->nDepth; }
void XQemSetDepth(XQemPrinterSetup* setup, std::uint16_t depth) { setup->nDepth = depth; }

std::uint16_t XQemGetColorSpace(const XQemPrinterSetup* setup) { return setup->nColorSpace; }
void XQemSetColorSpace(XQemPrinterSetup* setup, std::uint16_t colorSpace) {
    // Any non-zero value is stored as 1, so comparing the field with 1 is enough to detect colour.
    setup->nColorSpace = colorSpace ? 1 : 0;
}

bool XQemGetBmpCompression(const XQemPrinterSetup* setup) { return setup->nBmpCompression != 0; }
void XQemSetBmpCompression(XQemPrinterSetup* setup, bool compress) { setup->nBmpCompression = compress ? 1 : 0; }
