#include "afm/AfmRelease.hpp"

#include <cstdlib>

namespace kestrel {

void xfree(void* block) {
    if (block) std::free(block);
}

void releaseBBox(BBox* box) {
    xfree(box);
}

void releaseGlobalFontInfo(GlobalFontInfo* g) {
    if (!g) return;
    xfree(g->afmVersion);
    xfree(g->fontName);
    xfree(g->fullName);
    xfree(g->familyName);
    xfree(g->weight);
    xfree(g->version);
    xfree(g->notice);
    xfree(g->encodingScheme);
    xfree(g);
}

void releaseLigatures(Ligature* list) {
    while (list) {
        Ligature* next = list->next;
        xfree(list->succ);
        xfree(list->lig);
        xfree(list);
        list = next;
    }
}

void releaseCharMetricInfo(CharMetricInfo* cmi, int count) {
    if (!cmi) return;
    for (int i = 0; i < count; ++i) {
        xfree(cmi[i].name);
        releaseLigatures(cmi[i].ligs);
    }
    xfree(cmi);
}

void releaseTrackKernData(TrackKernData* tkd, int /*count*/) {
    xfree(tkd);
}

void releasePairKernData(PairKernData* pkd, int count) {
    if (!pkd) return;
    for (int i = 0; i < count; ++i) {
        xfree(pkd[i].name1);
        xfree(pkd[i].name2);
    }
    xfree(pkd);
}

void releaseCompCharData(CompCharData* ccd, int count) {
    if (!ccd) return;
    for (int i = 0; i < count; ++i) {
        xfree(ccd[i].ccName);
        for (int j = 0; ccd[i].pieces && j < ccd[i].numOfPieces; ++j) xfree(ccd[i].pieces[j].pccName);
        xfree(ccd[i].pieces);
    }
    xfree(ccd);
}

void releaseFontInfo(XpFontInfo* fi) {
    if (!fi) return;
    releaseGlobalFontInfo(fi->gfi);
    xfree(fi->cwi);
    releaseCharMetricInfo(fi->cmi, fi->numOfChars);
    releaseTrackKernData(fi->tkd, fi->numOfTracks);
    releasePairKernData(fi->pkd, fi->numOfPairs);
    releaseCompCharData(fi->ccd, fi->numOfComps);
    xfree(fi);
}

}  // namespace kestrel
