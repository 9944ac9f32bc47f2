#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/AfmWriter.hpp"

using namespace afmtest;

namespace {

// Zero widths and boxes, a y amount of 0 and an empty composite section
// are left out as the writer's rules say.
TEST(AfmWriter, LeavesOutZerosAndEmptySections) {
    int rc = -1;
    FontInfoPtr fi = parsePath(fixture("zeros.afm"), rc);
    ASSERT_EQ(rc, AfmOk);
    std::string out = capture([&](std::FILE* f) { kestrel::printFontInfo(fi.get(), f); });
    EXPECT_EQ(out, readFile(fixture("zeros.expected.afm")));
}

TEST(AfmWriter, NullRecordsAndEmptyArraysWriteNothing) {
    CharMetricInfo cm{};
    PairKernData pk{};
    TrackKernData tk{};
    CompCharData cc{};
    auto nothing = [](auto&& write) { return capture(write).empty(); };
    EXPECT_TRUE(nothing([](std::FILE* f) { kestrel::printFontInfo(nullptr, f); }));
    EXPECT_TRUE(nothing([](std::FILE* f) { kestrel::printGlobalFontInfo(nullptr, f); }));
    EXPECT_TRUE(nothing([](std::FILE* f) { kestrel::printCharMetricInfo(nullptr, 3, f); }));
    EXPECT_TRUE(nothing([&](std::FILE* f) { kestrel::printCharMetricInfo(&cm, 0, f); }));
    EXPECT_TRUE(nothing([&](std::FILE* f) { kestrel::printPairKernData(&pk, 0, f); }));
    EXPECT_TRUE(nothing([&](std::FILE* f) { kestrel::printTrackKernData(&tk, 0, f); }));
    EXPECT_TRUE(nothing([&](std::FILE* f) { kestrel::printCompCharData(&cc, 0, f); }));
    EXPECT_TRUE(nothing([](std::FILE* f) { kestrel::printCompCharData(nullptr, 2, f); }));
    // A record without global information is not written at all.
    XpFontInfo bare{};
    bare.cmi = &cm;
    bare.numOfChars = 1;
    EXPECT_TRUE(nothing([&](std::FILE* f) { kestrel::printFontInfo(&bare, f); }));
}

TEST(AfmWriter, WritesDefaultsForMissingStrings) {
    GlobalFontInfo g{};
    XpFontInfo fi{};
    fi.gfi = &g;
    g.italicAngle = -12.5f;
    g.isFixedPitch = 1;
    g.fontBBox = {0, 0, 0, 7};
    g.charWidth = 600;
    EXPECT_EQ(capture([&](std::FILE* f) { kestrel::printFontInfo(&fi, f); }),
              "StartFontMetrics 2.0\n"
              "ItalicAngle -12.5\n"
              "IsFixedPitch true\n"
              "FontBBox 0 0 0 7\n"
              "UnderlinePosition 0\n"
              "UnderlineThickness 0\n"
              "Version 001.001\n"
              "Notice Created by afm2afm\n"
              "EncodingScheme FontSpecific\n"
              "CharWidth 600\n"
              "EndFontMetrics\n");
}

TEST(AfmWriter, WritesTracksCompositesAndCharacterFieldsInOrder) {
    int rc = -1;
    FontInfoPtr fi = parsePath(fixture("features.afm"), rc);
    ASSERT_EQ(rc, AfmOk);
    std::string chars = capture([&](std::FILE* f) { kestrel::printCharMetricInfo(fi->cmi, fi->numOfChars, f); });
    EXPECT_NE(chars.find("StartCharMetrics 5\n"), std::string::npos);
    EXPECT_NE(chars.find("C 102 ; WX 300 ; N f ; B 10 0 320 700 ; L i fi ; L l fl ;\n"), std::string::npos);
    EXPECT_NE(chars.find("C -1 ; N Aacute ; W0X 520 ; WY 3 ; B 0 0 600 900 ;\n"), std::string::npos);
    EXPECT_EQ(chars.substr(chars.size() - 15), "EndCharMetrics\n");
    EXPECT_EQ(capture([&](std::FILE* f) { kestrel::printTrackKernData(fi->tkd, fi->numOfTracks, f); }),
              "StartTrackKern 2\n"
              "TrackKern -1 6.000000 -0.100000 72.000000 -2.500000\n"
              "TrackKern -2 6.000000 -0.200000 72.000000 -4.000000\n"
              "EndTrackKern\n");
    EXPECT_EQ(capture([&](std::FILE* f) { kestrel::printCompCharData(fi->ccd, fi->numOfComps, f); }),
              "StartComposites 1\nCC Aacute 2 ; PCC A 0 0 ; PCC acute 160 200 ;\nEndComposites\n");
}

TEST(AfmRelease, AcceptsNullAndPartialRecords) {
    kestrel::xfree(nullptr);
    kestrel::releaseBBox(nullptr);
    kestrel::releaseGlobalFontInfo(nullptr);
    kestrel::releaseLigatures(nullptr);
    kestrel::releaseCharMetricInfo(nullptr, 4);
    kestrel::releaseTrackKernData(nullptr, 4);
    kestrel::releasePairKernData(nullptr, 4);
    kestrel::releaseCompCharData(nullptr, 4);
    kestrel::releaseFontInfo(nullptr);
    // A record with only some blocks, as a caller may build one: the
    // AddressSanitizer build reports any block left behind.
    auto* fi = static_cast<XpFontInfo*>(std::calloc(1, sizeof(XpFontInfo)));
    fi->gfi = static_cast<GlobalFontInfo*>(std::calloc(1, sizeof(GlobalFontInfo)));
    fi->gfi->notice = strdup("n");
    fi->pkd = static_cast<PairKernData*>(std::calloc(1, sizeof(PairKernData)));
    fi->pkd[0].name1 = strdup("A");
    fi->numOfPairs = 1;
    kestrel::releaseFontInfo(fi);
}

}  // namespace
