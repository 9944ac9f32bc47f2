/*
 * Frees the records of a parsed font metrics file. A record's strings may lie inside the record's
 * own block or be separate allocations, so they go through a block test before being freed.
 * releaseFontInfo releases a whole font through the other functions, which accept null.
 */
#include "afm/AfmRelease.hpp"

#include <cstdlib>
#include <initializer_list>

namespace kestrel {

namespace {

// Frees p unless it lives in the block (a parsed record's strings do).
void xfreeOutside(const AfmBlock& block, void* p) {
    if (!block.holds(p)) xfree(p);
}

}  // namespace

void xfree(void* block) {
    if (block) std::free(block);
}

void releaseBBox(BBox* box) {
    xfree(box);
}

void releaseGlobalFontInfo(GlobalFontInfo* g) {
    if (!g) return;
    // Strings go first and the record last, because their pointers are read from it.
    AfmBlock block(g);
    for (char* s : {g->afmVersion, g->fontName, g->fullName, g->familyName, g->weight, g->version, g->notice,
                    g->encodingScheme})
        xfreeOutside(block, s);
    xfree(g);
}

// Nodes and their strings are freed without a block test, so each must be its own allocation.
void releaseLigatures(Ligature* list) {
    while (list) {
        Ligature* next = list->next;
        xfree(list->succ);
        xfree(list->lig);
        xfree(list);
        list = next;
    }
}

// The count must match the array, as it bounds the entries visited.
void releaseCharMetricInfo(CharMetricInfo* cmi, int count) {
    if (!cmi) return;
    AfmBlock block(cmi);
    for (int i = 0; i < count; ++i) {
        xfreeOutside(block, cmi[i].name);
        releaseLigatures(cmi[i].ligs);
    }
    xfree(cmi);
}

void releaseTrackKernData(TrackKernData* tkd, int /*count*/) {
    xfree(tkd);
}

void releasePairKernData(PairKernData* pkd, int count) {
    if (!pkd) return;
    AfmBlock block(pkd);
    for (int i = 0; i < count; ++i) {
        xfreeOutside(block, pkd[i].name1);
        xfreeOutside(block, pkd[i].name2);
    }
    xfree(pkd);
}

void releaseCompCharData(CompCharData* ccd, int count) {
    if (!ccd) return;
    AfmBlock block(ccd);
    for (int i = 0; i < count; ++i) {
        xfreeOutside(block, ccd[i].ccName);
        // Piece names are released before the array that holds them; a null array skips the loop.
        for (int j = 0; ccd[i].pieces && j < ccd[i].numOfPieces; ++j) xfreeOutside(block, ccd[i].pieces[j].pccName);
        xfreeOutside(block, ccd[i].pieces);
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
    // Freed last, since the counts and pointers above are read from it.
    xfree(fi);
}

}  // namespace kestrel
