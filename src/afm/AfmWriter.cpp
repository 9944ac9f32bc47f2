#include "afm/AfmWriter.hpp"

namespace kestrel {

namespace {

// Records built by hand may lack a name the format needs; write nothing for it.
const char* orEmpty(const char* s) {
    return s ? s : "";
}

}  // namespace

void printFontInfo(const XpFontInfo* fi, std::FILE* out) {
    if (!fi || !fi->gfi) return;
    std::fprintf(out, "StartFontMetrics %s\n", fi->gfi->afmVersion ? fi->gfi->afmVersion : "2.0");
    printGlobalFontInfo(fi->gfi, out);
    printCharMetricInfo(fi->cmi, fi->numOfChars, out);
    printTrackKernData(fi->tkd, fi->numOfTracks, out);
    printPairKernData(fi->pkd, fi->numOfPairs, out);
    printCompCharData(fi->ccd, fi->numOfComps, out);
    std::fputs("EndFontMetrics\n", out);
}

void printGlobalFontInfo(const GlobalFontInfo* g, std::FILE* out) {
    if (!g) return;
    if (g->fontName) std::fprintf(out, "FontName %s\n", g->fontName);
    if (g->fullName) std::fprintf(out, "FullName %s\n", g->fullName);
    if (g->familyName) std::fprintf(out, "FamilyName %s\n", g->familyName);
    if (g->weight) std::fprintf(out, "Weight %s\n", g->weight);
    std::fprintf(out, "ItalicAngle %g\n", static_cast<double>(g->italicAngle));
    std::fprintf(out, "IsFixedPitch %s\n", g->isFixedPitch ? "true" : "false");
    const BBox& b = g->fontBBox;
    if (b.llx || b.lly || b.urx || b.ury)
        std::fprintf(out, "FontBBox %i %i %i %i\n", b.llx, b.lly, b.urx, b.ury);
    std::fprintf(out, "UnderlinePosition %i\n", g->underlinePosition);
    std::fprintf(out, "UnderlineThickness %i\n", g->underlineThickness);
    std::fprintf(out, "Version %s\n", g->version ? g->version : "001.001");
    std::fprintf(out, "Notice %s\n", g->notice ? g->notice : "Created by afm2afm");
    std::fprintf(out, "EncodingScheme %s\n", g->encodingScheme ? g->encodingScheme : "FontSpecific");
    if (g->capHeight) std::fprintf(out, "CapHeight %i\n", g->capHeight);
    if (g->xHeight) std::fprintf(out, "XHeight %i\n", g->xHeight);
    if (g->ascender) std::fprintf(out, "Ascender %i\n", g->ascender);
    if (g->descender) std::fprintf(out, "Descender %i\n", g->descender);
    if (g->charWidth) std::fprintf(out, "CharWidth %i\n", g->charWidth);
}

void printCharMetricInfo(const CharMetricInfo* cmi, int count, std::FILE* out) {
    if (!cmi || count == 0) return;
    std::fprintf(out, "StartCharMetrics %i\n", count);
    for (int i = 0; i < count; ++i) {
        const CharMetricInfo& c = cmi[i];
        std::fprintf(out, "C %i ;", c.code);
        if (c.wx) std::fprintf(out, " WX %i ;", c.wx);
        if (c.name) std::fprintf(out, " N %s ;", c.name);
        if (c.w0x) std::fprintf(out, " W0X %i ;", c.w0x);
        if (c.wy) std::fprintf(out, " WY %i ;", c.wy);
        const BBox& b = c.charBBox;
        if (b.llx || b.lly || b.urx || b.ury)
            std::fprintf(out, " B %i %i %i %i ;", b.llx, b.lly, b.urx, b.ury);
        for (const Ligature* l = c.ligs; l; l = l->next)
            std::fprintf(out, " L %s %s ;", orEmpty(l->succ), orEmpty(l->lig));
        std::fputc('\n', out);
    }
    std::fputs("EndCharMetrics\n", out);
}

void printTrackKernData(const TrackKernData* tkd, int count, std::FILE* out) {
    if (!tkd || count == 0) return;
    std::fprintf(out, "StartTrackKern %i\n", count);
    for (int i = 0; i < count; ++i) {
        const TrackKernData& t = tkd[i];
        std::fprintf(out, "TrackKern %i %f %f %f %f\n", t.degree, static_cast<double>(t.minPtSize),
                     static_cast<double>(t.minKernAmt), static_cast<double>(t.maxPtSize),
                     static_cast<double>(t.maxKernAmt));
    }
    std::fputs("EndTrackKern\n", out);
}

void printPairKernData(const PairKernData* pkd, int count, std::FILE* out) {
    if (!pkd || count == 0) return;
    std::fprintf(out, "StartKernData\nStartKernPairs %i\n", count);
    for (int i = 0; i < count; ++i) {
        const PairKernData& p = pkd[i];
        std::fprintf(out, "KPX %s %s %i", orEmpty(p.name1), orEmpty(p.name2), p.xamt);
        if (p.yamt) std::fprintf(out, " %i", p.yamt);
        std::fputc('\n', out);
    }
    std::fputs("EndKernPairs\nEndKernData\n", out);
}

void printCompCharData(const CompCharData* ccd, int count, std::FILE* out) {
    if (!ccd || count == 0) return;
    std::fprintf(out, "StartComposites %i\n", count);
    for (int i = 0; i < count; ++i) {
        const CompCharData& c = ccd[i];
        std::fprintf(out, "CC %s %i ;", orEmpty(c.ccName), c.numOfPieces);
        for (int j = 0; c.pieces && j < c.numOfPieces; ++j)
            std::fprintf(out, " PCC %s %i %i ;", orEmpty(c.pieces[j].pccName), c.pieces[j].deltax,
                         c.pieces[j].deltay);
        std::fputc('\n', out);
    }
    std::fputs("EndComposites\n", out);
}

}  // namespace kestrel
