/*
 * Runs the parser, the writer and the converter on the AFM files of fonts installed on the
 * machine. One test parses a file, writes the records out, parses that text again and compares the
 * two sets of records. Another normalises a copy in a temporary directory and compares it with the
 * untouched original. The last starts from metrics that Ghostscript makes and follows them through
 * ConvertAFM and then ConvertEncoding, which must run in that order on the same file. The tests
 * need the font package and the gs command, and fail without them.
 */
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/AfmWriter.hpp"
#include "afm/MetricConverter.hpp"

using namespace afmtest;

namespace {

// Null strings come back as the writer's defaults.
void expectSameString(const char* original, const char* reread, const char* writerDefault,
                      const std::string& what) {
    // EXPECT_STREQ would treat null and a default text as different, so the expected side is
    // replaced first: a null afmVersion in the original must come back as "2.0".
    EXPECT_STREQ(reread, original ? original : writerDefault) << what;
}

// a is the original and b the copy read back. The ASSERT lines need a void function and leave only
// this one when they fail, so the caller goes on with its next file.
void expectSameRecords(const XpFontInfo& a, const XpFontInfo& b, const std::string& file) {
    const GlobalFontInfo& g = *a.gfi;
    const GlobalFontInfo& h = *b.gfi;
    expectSameString(g.afmVersion, h.afmVersion, "2.0", file);
    // These names have no default in the writer. EXPECT_STREQ takes two nulls as equal, but not a
    // null and an empty string.
    EXPECT_STREQ(h.fontName, g.fontName) << file;
    EXPECT_STREQ(h.fullName, g.fullName) << file;
    EXPECT_STREQ(h.familyName, g.familyName) << file;
    EXPECT_STREQ(h.weight, g.weight) << file;
    expectSameString(g.version, h.version, "001.001", file);
    expectSameString(g.notice, h.notice, "Created by afm2afm", file);
    expectSameString(g.encodingScheme, h.encodingScheme, "FontSpecific", file);
    // The angle has been through decimal text, so a few units in the last place are allowed; the
    // integer fields must match exactly.
    EXPECT_FLOAT_EQ(h.italicAngle, g.italicAngle) << file;
    EXPECT_EQ(h.isFixedPitch, g.isFixedPitch) << file;
    EXPECT_EQ(0, std::memcmp(&h.fontBBox, &g.fontBBox, sizeof(BBox))) << file;
    EXPECT_EQ(h.underlinePosition, g.underlinePosition) << file;
    EXPECT_EQ(h.underlineThickness, g.underlineThickness) << file;
    EXPECT_EQ(h.capHeight, g.capHeight) << file;
    EXPECT_EQ(h.xHeight, g.xHeight) << file;
    EXPECT_EQ(h.ascender, g.ascender) << file;
    EXPECT_EQ(h.descender, g.descender) << file;

    // Stops here if the counts differ, because the loop indexes both arrays with the count of a.
    ASSERT_EQ(b.numOfChars, a.numOfChars) << file;
    for (int i = 0; i < a.numOfChars; ++i) {
        const CharMetricInfo& c = a.cmi[i];
        const CharMetricInfo& d = b.cmi[i];
        EXPECT_EQ(d.code, c.code) << file << " char " << i;
        EXPECT_EQ(d.wx, c.wx) << file << " char " << i;
        EXPECT_EQ(d.wy, c.wy) << file << " char " << i;
        EXPECT_EQ(d.w0x, c.w0x) << file << " char " << i;
        EXPECT_STREQ(d.name, c.name) << file << " char " << i;
        EXPECT_EQ(0, std::memcmp(&d.charBBox, &c.charBBox, sizeof(BBox))) << file << " char " << i;
        const Ligature* l = c.ligs;
        const Ligature* m = d.ligs;
        // Walks both lists in step and stops at the end of the shorter one. The order of the
        // ligatures must therefore match too.
        for (; l && m; l = l->next, m = m->next) {
            EXPECT_STREQ(m->succ, l->succ) << file;
            EXPECT_STREQ(m->lig, l->lig) << file;
        }
        // Finds lists of different length: with three ligatures against two, l still points at the
        // third while m is null.
        EXPECT_EQ(l == nullptr, m == nullptr) << file << " ligatures of char " << i;
    }
    ASSERT_EQ(b.numOfPairs, a.numOfPairs) << file;
    for (int i = 0; i < a.numOfPairs; ++i) {
        EXPECT_STREQ(b.pkd[i].name1, a.pkd[i].name1) << file;
        EXPECT_STREQ(b.pkd[i].name2, a.pkd[i].name2) << file;
        EXPECT_EQ(b.pkd[i].xamt, a.pkd[i].xamt) << file;
        EXPECT_EQ(b.pkd[i].yamt, a.pkd[i].yamt) << file;
    }
    // For track kerning and composites the counts are compared, not the entries.
    EXPECT_EQ(b.numOfTracks, a.numOfTracks) << file;
    EXPECT_EQ(b.numOfComps, a.numOfComps) << file;
}

TEST(RealFonts, EveryInstalledAfmFileSurvivesWritingAndReading) {
    std::vector<std::string> files = installedAfmFiles();
    // Without this check an empty directory would let the loop below pass without testing a single
    // font.
    ASSERT_EQ(files.size(), 35u) << "fonts-urw-base35 is expected in " << UrwDir;
    // These depend on what else the machine has installed, so their number is not checked.
    for (const std::string& other : otherInstalledAfmFiles()) files.push_back(other);
    for (const std::string& file : files) {
        int rc = -1;
        FontInfoPtr original = parsePath(file, rc);
        ASSERT_EQ(rc, AfmOk) << file;
        // A parse can succeed and still yield almost nothing; two nearly empty record sets would
        // then compare as equal.
        ASSERT_GT(original->numOfChars, 10) << file;  // groff's euro font has 16
        // The writer prints to a FILE, and capture returns what it printed as a string. The
        // records stay owned by original, which is still needed for the comparison.
        std::string written = capture([&](std::FILE* f) { kestrel::printFontInfo(original.get(), f); });
        FontInfoPtr reread = parseText(written, rc);
        ASSERT_EQ(rc, AfmOk) << file;
        expectSameRecords(*original, *reread, file);
    }
}

TEST(RealFonts, EveryInstalledAfmFileNormalisesKeepingNamesCharactersAndPairs) {
    TempDir dir;
    for (const std::string& file : installedAfmFiles()) {
        std::string copy = dir.file("font.afm");
        // Works on a copy, since ConvertAFM rewrites its file in place. The same name is used for
        // each font, so each copy replaces the result of the one before.
        writeFile(copy, readFile(file));
        ASSERT_EQ(MetricConverter::ConvertAFM(DirEntry(String(copy))), MetricOk) << file;
        EXPECT_EQ(listDir(dir.path()).size(), 1u) << "tmp or tp2 file left beside " << file;

        int rc = -1;
        FontInfoPtr original = parsePath(file, rc);
        FontInfoPtr converted = parsePath(copy, rc);
        ASSERT_EQ(rc, AfmOk) << file;
        // The converter writes its own format version, whatever the source file declared.
        EXPECT_STREQ(converted->gfi->afmVersion, "2.0");
        EXPECT_STREQ(converted->gfi->fontName, original->gfi->fontName) << file;
        EXPECT_STREQ(converted->gfi->fullName, original->gfi->fullName) << file;
        EXPECT_STREQ(converted->gfi->familyName, original->gfi->familyName) << file;
        // A fixed value, not the original's version; it is the same text that a header without a
        // Version line gets.
        EXPECT_STREQ(converted->gfi->version, "001.000") << file;
        // The converter writes the angle as an integer and cuts toward zero: -9.5 becomes -9, not
        // -10.
        EXPECT_EQ(converted->gfi->italicAngle, static_cast<int>(original->gfi->italicAngle)) << file;
        ASSERT_EQ(converted->numOfChars, original->numOfChars) << file;
        for (int i = 0; i < original->numOfChars; ++i) {
            EXPECT_STREQ(converted->cmi[i].name, original->cmi[i].name) << file;
            EXPECT_EQ(converted->cmi[i].wx, original->cmi[i].wx) << file;
        }
        // The loop below compares pairs by index, so the converter must keep their order as well
        // as their number.
        ASSERT_EQ(converted->numOfPairs, original->numOfPairs) << file;
        for (int i = 0; i < original->numOfPairs; ++i) {
            EXPECT_STREQ(converted->pkd[i].name1, original->pkd[i].name1) << file;
            EXPECT_STREQ(converted->pkd[i].name2, original->pkd[i].name2) << file;
            EXPECT_EQ(converted->pkd[i].xamt, original->pkd[i].xamt) << file;
        }
    }
}

// The whole road of a font that comes without metrics: Ghostscript's
// printafm writes the AFM file, ConvertAFM normalises it and
// ConvertEncoding renumbers it by the font's encoding. The codes must then
// be those of the AFM file that the font package ships.
TEST(RealFonts, GhostscriptMetricsNormaliseAndFollowTheFontsEncoding) {
    TempDir dir;
    for (const char* font : {"NimbusSans-Regular", "D050000L"}) {
        std::string afm = dir.file(std::string(font) + ".afm");
        // The double dash ends gs's own options: printafm.ps is the program to run and the font
        // name its argument. The metrics arrive on standard output and are redirected into the
        // file; messages on standard error are thrown away.
        std::string command = "gs -q -dNODISPLAY -- printafm.ps " + std::string(font) + " > '" + afm + "' 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Must be read now: ConvertAFM below overwrites the file, and this raw text is needed
        // later to count its character lines.
        std::string made = readFile(afm);
        // A zero exit status does not prove that metrics were printed, so the end of the character
        // section is looked for as well.
        ASSERT_NE(made.find("EndCharMetrics"), std::string::npos) << font;

        ASSERT_EQ(MetricConverter::ConvertAFM(DirEntry(String(afm))), MetricOk) << font;
        int rc = -1;
        FontInfoPtr normalised = parsePath(afm, rc);
        ASSERT_EQ(rc, AfmOk) << font;
        EXPECT_STREQ(normalised->gfi->fontName, font);
        std::size_t charLines = 0;
        // The leading LF ties the match to the start of a line, and the blank after C keeps "CC "
        // lines out of the count. Starting again at at + 1 steps past the match just found. Each
        // such line must become one character record.
        for (std::size_t at = made.find("\nC "); at != std::string::npos; at = made.find("\nC ", at + 1)) ++charLines;
        EXPECT_EQ(static_cast<std::size_t>(normalised->numOfChars), charLines) << font;

        std::string t1 = std::string(UrwDir) + "/" + font + ".t1";
        // Rewrites the codes in the normalised file from the encoding in the font program, so the
        // AFM file is parsed again afterwards.
        ASSERT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(afm)), DirEntry(String(t1))), MetricOk) << font;
        FontInfoPtr encoded = parsePath(afm, rc);
        ASSERT_EQ(rc, AfmOk) << font;
        FontInfoPtr shipped = parsePath(std::string(UrwDir) + "/" + font + ".afm", rc);
        std::map<int, std::string> expected, got;
        for (int i = 0; i < shipped->numOfChars; ++i) {
            // A negative code marks a character outside the encoding. It is left out here, as such
            // characters would all share one key.
            if (shipped->cmi[i].code >= 0) expected[shipped->cmi[i].code] = shipped->cmi[i].name;
        }
        // Not filtered: a character still carrying a negative code would add a key that expected
        // lacks, and the comparison would fail.
        for (int i = 0; i < encoded->numOfChars; ++i) got[encoded->cmi[i].code] = encoded->cmi[i].name;
        // Keeps two small or empty maps from passing as equal.
        EXPECT_GT(got.size(), 140u) << font;
        EXPECT_EQ(got, expected) << font;
    }
}

}  // namespace
