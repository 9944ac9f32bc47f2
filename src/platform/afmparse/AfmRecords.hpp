#pragma once

#include <malloc.h>

#include <cstdint>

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
// string over it.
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

private:
    std::uintptr_t m_begin;
    std::uintptr_t m_end;
};
