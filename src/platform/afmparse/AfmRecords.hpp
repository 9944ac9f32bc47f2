#pragma once

// The records an AFM file is parsed into. Every string is NUL-terminated and
// every string and array is allocated with malloc, so that whoever owns a
// record frees it with free (the release functions of the afm module do it
// field by field). Absent strings are null; absent numbers are 0.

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
