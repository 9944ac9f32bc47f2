#pragma once

#include <malloc.h>

#include <bit>
#include <cstdint>
#include <cstring>

// The records an AFM file is parsed into. Every string is NUL-terminated and
// every block is allocated with malloc, so that whoever owns a record frees
// it with free (the release functions of the afm module do it field by
// field). Absent strings are null; absent numbers are 0.
//
// The parser allocates once per section: the strings of the global
// information live in the GlobalFontInfo's own block, the names of a
// section's entries (and a composite's parts) in the block of the section's
// array, behind its entries; freeing the record or array frees them. The
// release functions free a string only when it lies outside that block
// (AfmBlock::holds), so strings that callers allocate on their own and
// put into a record are released as before. A string of a parsed record is
// therefore never freed by hand: to replace it, store the new malloc'd
// string over it. Behind the strings of a section's block lie eight more
// bytes of the block, so that a string it holds may be read eight bytes at
// a time up to its NUL (AfmBlock::length).
//
// Ligature records and their names are allocated one by one.

struct BBox {
    int llx;  // lower left x
    int lly;  // lower left y
    int urx;  // upper right x
    int ury;  // upper right y
};

struct GlobalFontInfo {
    char* afmVersion;    // StartFontMetrics
    char* fontName;      // FontName
    char* fullName;      // FullName
    char* familyName;    // FamilyName
    char* weight;        // Weight
    float italicAngle;   // ItalicAngle
    int isFixedPitch;    // IsFixedPitch, non-zero = true
    BBox fontBBox;       // FontBBox
    int underlinePosition;   // UnderlinePosition
    int underlineThickness;  // UnderlineThickness
    char* version;       // Version
    char* notice;        // Notice
    char* encodingScheme;  // EncodingScheme
    int capHeight;       // CapHeight
    int xHeight;         // XHeight
    int ascender;        // Ascender
    int descender;       // Descender
    int charWidth;       // CharWidth (its x value)
};

// One "L successor ligature" entry of a character metric line.
struct _t_ligature {
    char* succ;
    char* lig;
    _t_ligature* next;  // null ends the list
};
using Ligature = _t_ligature;

struct CharMetricInfo {
    int code;      // C (or CH); -1 for an unencoded character
    int wx;        // WX
    int w0x;       // W0X
    int wy;        // WY
    char* name;    // N
    BBox charBBox; // B
    Ligature* ligs;
};

struct TrackKernData {
    int degree;
    float minPtSize;
    float minKernAmt;
    float maxPtSize;
    float maxKernAmt;
};

struct PairKernData {
    char* name1;
    char* name2;
    int xamt;
    int yamt;
};

// One "PCC name dx dy" part of a composite character.
struct CompCharPiece {
    char* pccName;
    int deltax;
    int deltay;
};

struct CompCharData {
    char* ccName;
    int numOfPieces;
    CompCharPiece* pieces;
};

struct XpFontInfo {
    GlobalFontInfo* gfi;
    int* cwi;             // 256 widths indexed by code (only when asked for)
    int numOfChars;
    CharMetricInfo* cmi;
    int numOfTracks;
    TrackKernData* tkd;
    int numOfPairs;
    PairKernData* pkd;
    int numOfComps;
    CompCharData* ccd;
};

// The span of one live malloc'd block, to tell the strings it holds from
// those allocated on their own (no two live blocks overlap).
class AfmBlock {
public:
    explicit AfmBlock(const void* block)
        : m_begin(reinterpret_cast<std::uintptr_t>(block)),
          m_end(block ? m_begin + malloc_usable_size(const_cast<void*>(block)) : m_begin) {}
    bool holds(const void* p) const {
        auto at = reinterpret_cast<std::uintptr_t>(p);
        return at >= m_begin && at < m_end;
    }
    // The bytes of the block from p on; 0 for a p outside it.
    std::size_t bytesFrom(const void* p) const {
        return holds(p) ? m_end - reinterpret_cast<std::uintptr_t>(p) : 0;
    }
    // strlen(s) of a string the block holds, found eight bytes at a time
    // (a zero byte b turns the high bit of b - 1 on, and the lowest such
    // mark is exact); strlen for any other, and for one whose NUL is not
    // found before the block's end.
    std::size_t length(const char* s) const {
        if (!holds(s)) return std::strlen(s);
        auto at = reinterpret_cast<std::uintptr_t>(s);
        std::size_t n = 0;
        for (; m_end - at - n >= 8; n += 8) {
            std::uint64_t x;
            std::memcpy(&x, s + n, sizeof x);
            if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
            std::uint64_t zeros = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
            if (zeros) return n + static_cast<std::size_t>(std::countr_zero(zeros)) / 8;
        }
        return n + std::strlen(s + n);
    }

private:
    std::uintptr_t m_begin;
    std::uintptr_t m_end;
};
