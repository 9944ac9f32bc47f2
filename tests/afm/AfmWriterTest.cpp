/*
 * Drives the AFM printing functions into an in-memory stream with capture and compares the text
 * with fixture files, literals or lines built by snprintf. Records come from parsing, in which
 * case FontInfoPtr releases them, or are built on the stack around borrowed strings and are not
 * handed to the release functions. Two further tests check how AfmBlock measures names and that
 * the release functions take null and partly filled records. The expected numbers rely on the C
 * locale, so the test that changes LC_NUMERIC restores it on leaving its scope.
 */
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/AfmWriter.hpp"

using namespace afmtest;

namespace {

// The write-back of parsed fixtures, byte for byte.
TEST(AfmWriter, WritesParsedFixturesByteForByte) {
    struct Case { const char* what; const char* file; const char* expected; };
    const Case cases[] = {
        // Zero widths and boxes, a y amount of 0 and an empty composite
        // section are left out as the writer's rules say.
        {"zeros and empty sections left out", "zeros.afm", "zeros.expected.afm"},
        // The file written by this writer before its entries were put
        // straight into its buffer.
        {"every part of the format", "features.afm", "features.expected.afm"},
    };
    for (const Case& c : cases) {
        int rc = -1;
        FontInfoPtr fi = parsePath(fixture(c.file), rc);
        ASSERT_EQ(rc, AfmOk) << c.what;
        std::string out = capture([&](std::FILE* f) { kestrel::printFontInfo(fi.get(), f); });
        EXPECT_EQ(out, readFile(fixture(c.expected))) << c.what;
    }
}

// Null pointer and zero count are tried apart: a null array comes with a count of 2 or 3, which
// must not start a loop over it, and a real array comes with a count of 0, which must not leave
// even an empty Start and End pair behind.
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

// Value initialisation leaves the strings null and the numbers 0. The expected text then shows two
// treatments: version, notice and encoding scheme get a default text, while a missing font name
// gets no line; the underline values are written even at 0, while a cap height of 0 is left out.
TEST(AfmWriter, WritesDefaultsForMissingStrings) {
    GlobalFontInfo g{};
    XpFontInfo fi{};
    fi.gfi = &g;
    g.italicAngle = -12.5f;
    g.isFixedPitch = 1;
    // One side other than 0 is enough to have the box written.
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
    // WX stands before the name, whereas W0X and WY in the next check follow it.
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

// ItalicAngle as "%g" and the track kerning values as "%f" print them in
// the C locale, and integers as "%i", whatever the locale of the process.
TEST(AfmWriter, FormatsNumbersAsPrintfInTheCLocale) {
    // The values reach the turning points of "%g": 123456 prints in full, 1234567 becomes
    // 1.23457e+06, 0.000123456 stays in fixed form and 1e-5 becomes 1e-05. Negative zero must keep
    // its sign, and doubling -3.4e38 leaves the range of float, so the last track value is -inf.
    const float floats[] = {0.0f, -0.0f, -12.5f, 0.1f, 1e-5f, 123456.0f, 1234567.0f, -3.4e38f, 0.000123456f, 7.0f};
    for (float v : floats) {
        GlobalFontInfo g{};
        g.italicAngle = v;
        // INT_MIN has no positive counterpart in int, so digits taken from a plain negation would
        // overflow.
        g.underlinePosition = INT_MIN;
        g.capHeight = INT_MAX;
        TrackKernData t{-7, v, v, -v, 2 * v};
        char want[512];
        std::snprintf(want, sizeof want, "ItalicAngle %g\n", static_cast<double>(v));
        std::string globals = capture([&](std::FILE* f) { kestrel::printGlobalFontInfo(&g, f); });
        EXPECT_NE(globals.find(want), std::string::npos) << want;
        EXPECT_NE(globals.find("UnderlinePosition -2147483648\nUnderlineThickness 0\n"), std::string::npos);
        EXPECT_NE(globals.find("CapHeight 2147483647\n"), std::string::npos);
        std::snprintf(want, sizeof want, "StartTrackKern 1\nTrackKern -7 %f %f %f %f\nEndTrackKern\n",
                      static_cast<double>(v), static_cast<double>(v), static_cast<double>(-v), static_cast<double>(2 * v));
        EXPECT_EQ(capture([&](std::FILE* f) { kestrel::printTrackKernData(&t, 1, f); }), want);
    }
}

// Integers of every number of digits, as "%i" has them.
TEST(AfmWriter, WritesIntegersAsPrintf) {
    // These 8 values and the 2201 from -1100 to 1100 give 2209 pairs; the range crosses 9 to 10,
    // 99 to 100 and 999 to 1000 on both sides of zero.
    std::vector<int> values = {INT_MIN, INT_MIN + 1, -1000000000, -123456, INT_MAX, 1000000000, 99999, 100000};
    for (int v = -1100; v <= 1100; ++v) values.push_back(v);
    std::vector<PairKernData> pairs;
    std::string want = "StartKernData\nStartKernPairs " + std::to_string(values.size()) + "\n";
    for (int v : values) {
        pairs.push_back(PairKernData{const_cast<char*>("A"), const_cast<char*>("V"), v, v});
        char line[64];
        // A second amount of 0 is left out, so 0 gives "KPX A V 0" while -5 gives "KPX A V -5 -5";
        // the shorter format ignores the surplus argument.
        std::snprintf(line, sizeof line, v ? "KPX A V %i %i\n" : "KPX A V %i\n", v, v);
        want += line;
    }
    want += "EndKernPairs\nEndKernData\n";
    EXPECT_EQ(capture([&](std::FILE* f) { kestrel::printPairKernData(pairs.data(), static_cast<int>(pairs.size()), f); }),
              want);
}

// Sets LC_NUMERIC for a scope and puts "C" back after it.
class NumericLocale {
public:
    explicit NumericLocale(const char* name) : m_ok(std::setlocale(LC_NUMERIC, name) != nullptr) {}
    // The locale goes back to "C", not to an earlier setting, so nesting two of these would end
    // the outer one's effect early.
    ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
    NumericLocale(const NumericLocale&) = delete;
    NumericLocale& operator=(const NumericLocale&) = delete;
    bool ok() const { return m_ok; }

private:
    bool m_ok;
};

// A process in a locale with a decimal comma (a GUI program takes the
// user's) reads and writes the same AFM text as one in the C locale.
TEST(AfmWriter, DecimalCommaLocaleChangesNothing) {
    // Declared first and so destroyed last: the locale is reset, then LOCPATH, before the
    // directory with the compiled locale goes.
    TempDir dir;
    std::string make = "localedef -i de_DE -f UTF-8 '" + dir.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make de_DE.UTF-8 here";
    // glibc looks for locales in LOCPATH when setlocale runs, so this must precede the next line.
    ScopedEnv path("LOCPATH", dir.path());
    NumericLocale comma("de_DE.UTF-8");
    ASSERT_TRUE(comma.ok());
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale must have a decimal comma for this test";

    int rc = -1;
    // A reader using the locale's rules would stop at the point and take -12 for -12.5 and 6 for
    // 6.5.
    FontInfoPtr fi = parseText("StartFontMetrics 2.0\nItalicAngle -12.5\nStartTrackKern 1\n"
                               "TrackKern -1 6.5 -0.25 72 -2.5\nEndTrackKern\nEndFontMetrics\n", rc);
    ASSERT_EQ(rc, AfmOk);
    EXPECT_FLOAT_EQ(fi->gfi->italicAngle, -12.5f);
    std::string out = capture([&](std::FILE* f) { kestrel::printFontInfo(fi.get(), f); });
    EXPECT_NE(out.find("ItalicAngle -12.5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TrackKern -1 6.500000 -0.250000 72.000000 -2.500000\n"), std::string::npos) << out;
}

// Texts longer than the writer's buffer, and many entries, come out whole.
TEST(AfmWriter, LongNamesAndManyEntriesAreWrittenWhole) {
    std::string longName(40000, 'n');
    std::vector<PairKernData> pairs(5000, PairKernData{const_cast<char*>("A"), const_cast<char*>("V"), -80, 0});
    // The long name sits in the middle, with 2500 short entries before it and 2499 after, so text
    // lost or reordered around it would show. longName owns the characters and must outlive the
    // capture.
    pairs[2500].name2 = longName.data();
    std::string out = capture([&](std::FILE* f) { kestrel::printPairKernData(pairs.data(), 5000, f); });
    std::string want = "StartKernData\nStartKernPairs 5000\n";
    for (int i = 0; i < 5000; ++i) want += i == 2500 ? "KPX A " + longName + " -80\n" : "KPX A V -80\n";
    want += "EndKernPairs\nEndKernData\n";
    EXPECT_EQ(out, want);
}

// The names of a parsed block, of every length up to past two words, and a
// string outside it measure as strlen has them.
TEST(AfmBlock, LengthIsStrlen) {
    std::string text = "StartFontMetrics 2.0\nStartKernPairs 18\n";
    // Entry n has a first name of n + 1 letters and a second of 18 - n: 1 and 18 for n = 0, 18 and
    // 1 for n = 17. Both names thus run through the lengths 1 to 18, starting at shifting offsets
    // in the text.
    for (int n = 0; n <= 17; ++n) text += "KPX " + std::string(n + 1, 'a') + " " + std::string(18 - n, 'b') + " 1\n";
    int rc = -1;
    FontInfoPtr fi = parseText(text + "EndKernPairs\nEndFontMetrics\n", rc);
    ASSERT_EQ(rc, AfmOk);
    ASSERT_EQ(fi->numOfPairs, 18);
    AfmBlock block(fi->pkd);
    for (int i = 0; i < fi->numOfPairs; ++i) {
        for (const char* name : {fi->pkd[i].name1, fi->pkd[i].name2}) {
            EXPECT_TRUE(block.holds(name)) << name;
            EXPECT_EQ(block.length(name), std::strlen(name)) << name;
        }
    }
    std::string outside = "outside";
    EXPECT_FALSE(block.holds(outside.c_str()));
    EXPECT_EQ(block.length(outside.c_str()), outside.size());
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
    // calloc leaves the other pointers null and the counts 0, as with name2 of the pair below, and
    // the release has to pass over those.
    fi->gfi = static_cast<GlobalFontInfo*>(std::calloc(1, sizeof(GlobalFontInfo)));
    fi->gfi->notice = strdup("n");
    fi->pkd = static_cast<PairKernData*>(std::calloc(1, sizeof(PairKernData)));
    fi->pkd[0].name1 = strdup("A");
    fi->numOfPairs = 1;
    kestrel::releaseFontInfo(fi);
}

}  // namespace
