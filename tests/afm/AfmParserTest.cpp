/*
 * Feeds font metrics text to the parser and checks the record it builds, or the error code it
 * returns in place of one. Most tests go through parsePath or parseText, which store the result
 * code in rc and hand back a FontInfoPtr that releases the record. A failed parse gives a null
 * record, so the code is asserted before any field is read. The flags choose which sections are
 * kept, and a section left out has a null pointer. The texts cover the full fixture, cut and
 * malformed input, the different ways of writing a line or number, and who owns the names.
 */
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/AfmWriter.hpp"

using namespace afmtest;

namespace {

// Reads the fixture that holds each kind of section and compares fields from all of them. The
// counts are asserted before the arrays are indexed, so a short array ends the test instead of
// being read past its end.
TEST(AfmParser, ReadsEveryPartOfTheFormat) {
    int rc = -1;
    FontInfoPtr fi = parsePath(fixture("features.afm"), rc);
    ASSERT_EQ(rc, AfmOk);
    // The record and its global section are separate blocks, so both pointers are checked before
    // the reference below is taken.
    ASSERT_TRUE(fi && fi->gfi);

    const GlobalFontInfo& g = *fi->gfi;
    EXPECT_STREQ(g.afmVersion, "4.1");
    EXPECT_STREQ(g.fontName, "Fixture-Regular");
    EXPECT_STREQ(g.fullName, "Fixture Regular");
    EXPECT_STREQ(g.familyName, "Fixture");
    EXPECT_STREQ(g.weight, "Medium");
    EXPECT_FLOAT_EQ(g.italicAngle, -9.5f);
    EXPECT_EQ(g.isFixedPitch, 1);
    EXPECT_EQ(g.fontBBox.llx, -50);
    EXPECT_EQ(g.fontBBox.ury, 950);
    EXPECT_EQ(g.underlinePosition, -120);
    EXPECT_EQ(g.underlineThickness, 60);
    EXPECT_STREQ(g.version, "001.002");
    EXPECT_STREQ(g.notice, "Free for testing");
    EXPECT_STREQ(g.encodingScheme, "AdobeStandardEncoding");
    EXPECT_EQ(g.capHeight, 720);
    EXPECT_EQ(g.xHeight, 510);
    EXPECT_EQ(g.ascender, 760);
    EXPECT_EQ(g.descender, -240);
    EXPECT_EQ(g.charWidth, 600);  // inside StartDirection

    ASSERT_EQ(fi->numOfChars, 5);
    const CharMetricInfo* c = fi->cmi;
    // Fields in any order, with a ligature list in file order.
    EXPECT_EQ(c[1].code, 102);
    EXPECT_STREQ(c[1].name, "f");
    EXPECT_EQ(c[1].wx, 300);
    EXPECT_EQ(c[1].charBBox.urx, 320);
    // Both links are needed before next->lig is read. The list has exactly two entries, fi and
    // then fl, and ends with a null pointer.
    ASSERT_TRUE(c[1].ligs && c[1].ligs->next);
    EXPECT_STREQ(c[1].ligs->succ, "i");
    EXPECT_STREQ(c[1].ligs->lig, "fi");
    EXPECT_STREQ(c[1].ligs->next->lig, "fl");
    EXPECT_EQ(c[1].ligs->next->next, nullptr);
    // CH hex code and W with both components.
    EXPECT_EQ(c[2].code, 0x41);
    EXPECT_EQ(c[2].wx, 600);
    EXPECT_EQ(c[2].wy, 10);
    // W0X, WY and an unencoded character.
    EXPECT_EQ(c[3].code, -1);
    EXPECT_EQ(c[3].w0x, 520);
    // A W0X width has a field of its own and is not copied to wx, which stays 0.
    EXPECT_EQ(c[3].wx, 0);
    EXPECT_EQ(c[3].wy, 3);
    EXPECT_EQ(c[4].w0x, 280);

    ASSERT_EQ(fi->numOfTracks, 2);
    EXPECT_EQ(fi->tkd[1].degree, -2);
    EXPECT_FLOAT_EQ(fi->tkd[0].minKernAmt, -0.1f);
    EXPECT_FLOAT_EQ(fi->tkd[1].maxKernAmt, -4.0f);

    // KPX, KP and KPY; KPH names codes, not glyphs, and is left out.
    ASSERT_EQ(fi->numOfPairs, 3);
    EXPECT_STREQ(fi->pkd[0].name2, "space");
    EXPECT_EQ(fi->pkd[0].xamt, -40);
    // KP carries both amounts. KPX sets x and KPY sets y, and the amount that a line does not give
    // is 0.
    EXPECT_EQ(fi->pkd[1].xamt, -20);
    EXPECT_EQ(fi->pkd[1].yamt, 5);
    EXPECT_EQ(fi->pkd[2].xamt, 0);
    EXPECT_EQ(fi->pkd[2].yamt, 7);

    ASSERT_EQ(fi->numOfComps, 1);
    ASSERT_EQ(fi->ccd[0].numOfPieces, 2);
    EXPECT_STREQ(fi->ccd[0].ccName, "Aacute");
    EXPECT_STREQ(fi->ccd[0].pieces[1].pccName, "acute");
    EXPECT_EQ(fi->ccd[0].pieces[1].deltax, 160);
    EXPECT_EQ(fi->ccd[0].pieces[1].deltay, 200);

    // The width table, filled because the flags ask for it.
    ASSERT_NE(fi->cwi, nullptr);
    // The table is indexed by character code: slot 0x41, which is 65, repeats the wx of 600 read
    // for c[2] above.
    EXPECT_EQ(fi->cwi[32], 250);
    EXPECT_EQ(fi->cwi[0x41], 600);
}

TEST(AfmParser, CrLfLineEndsReadLikeLf) {
    std::string lf = readFile(fixture("features.afm"));
    std::string crlf;
    for (char ch : lf) {
        // Puts a CR in front of each LF. A parser that kept it would leave the CR on the last word
        // of a line, which the notice and the name acute below would show.
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    int rc1 = -1, rc2 = -1;
    FontInfoPtr a = parseText(lf, rc1);
    FontInfoPtr b = parseText(crlf, rc2);
    ASSERT_EQ(rc1, AfmOk);
    ASSERT_EQ(rc2, AfmOk);
    EXPECT_STREQ(b->gfi->notice, a->gfi->notice);
    ASSERT_EQ(b->numOfChars, a->numOfChars);
    EXPECT_STREQ(b->cmi[4].name, "i");
    EXPECT_EQ(b->numOfPairs, a->numOfPairs);
    EXPECT_STREQ(b->ccd[0].pieces[1].pccName, "acute");
}

TEST(AfmParser, FlagsSelectTheSections) {
    std::string text = readFile(fixture("features.afm"));
    int rc = -1;
    // With only the globals asked for, even the width table stays null, although the same text
    // holds the character widths.
    FontInfoPtr globals = parseText(text, rc, AfmGlobals);
    ASSERT_EQ(rc, AfmOk);
    EXPECT_STREQ(globals->gfi->fontName, "Fixture-Regular");
    EXPECT_EQ(globals->cmi, nullptr);
    EXPECT_EQ(globals->cwi, nullptr);
    EXPECT_EQ(globals->pkd, nullptr);
    EXPECT_EQ(globals->tkd, nullptr);
    EXPECT_EQ(globals->ccd, nullptr);

    FontInfoPtr pairs = parseText(text, rc, AfmPairs | AfmComposites);
    ASSERT_EQ(rc, AfmOk);
    // The reverse case: the global section is null and the character count is 0, while pairs and
    // composites are read in full from the same text.
    EXPECT_EQ(pairs->gfi, nullptr);
    EXPECT_EQ(pairs->numOfChars, 0);
    EXPECT_EQ(pairs->numOfPairs, 3);
    EXPECT_EQ(pairs->numOfComps, 1);
}

// Every cut of a valid file before its EndFontMetrics line is a truncated
// file: a failure with no record (and, under AddressSanitizer, no leak).
TEST(AfmParser, EveryTruncationFails) {
    std::string text = readFile(fixture("features.afm"));
    // The search runs from the back to find the closing line itself.
    std::size_t end = text.rfind("EndFontMetrics");
    ASSERT_NE(end, std::string::npos);
    // Starts with the empty text and includes cut == end, where only the closing keyword is
    // missing. The checks are EXPECTs, so one run reports each cut that fails.
    for (std::size_t cut = 0; cut <= end; ++cut) {
        int rc = -1;
        FontInfoPtr fi = parseText(text.substr(0, cut), rc);
        EXPECT_NE(rc, AfmOk) << "cut at " << cut;
        EXPECT_EQ(fi, nullptr) << "cut at " << cut;
    }
}

TEST(AfmParser, MalformedInputFails) {
    // A valid opening, so that in the cases built on it the fault lies in the lines that follow.
    const std::string head = "StartFontMetrics 2.0\nFontName X\n";
    struct Case { const char* what; std::string text; int rc; };
    // Two failures are told apart. Text that ends before what it announced or opened is complete
    // gives AfmEarlyEof, as with a count of 2000000000 and a single character line. A line that is
    // present but wrong gives AfmParseError. The NUL case passes its length, 11, because the
    // string would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"no StartFontMetrics", "FontName X\nEndFontMetrics\n", AfmParseError},
        {"empty input", "", AfmEarlyEof},
        {"bad number", head + "StartCharMetrics 1\nC 65 ; WX 6x0 ; N A ;\nEndCharMetrics\nEndFontMetrics\n",
         AfmParseError},
        {"count beyond the input", head + "StartCharMetrics 2000000000\nC 65 ;\nEndCharMetrics\nEndFontMetrics\n",
         AfmEarlyEof},
        {"negative count", head + "StartKernPairs -3\nEndKernPairs\nEndFontMetrics\n", AfmParseError},
        {"section never closed", head + "StartKernPairs 1\nKPX A B -1\nEndFontMetrics\n", AfmEarlyEof},
        {"pair without amount", head + "StartKernPairs 1\nKPX A B\nEndKernPairs\nEndFontMetrics\n",
         AfmParseError},
        {"more parts than given", head + "StartComposites 1\nCC A 5 ; PCC B 0 0 ;\nEndComposites\nEndFontMetrics\n",
         AfmParseError},
        {"part not PCC", head + "StartComposites 1\nCC A 1 ; XX B 0 0 ;\nEndComposites\nEndFontMetrics\n",
         AfmParseError},
        {"two character sections",
         head + "StartCharMetrics 0\nEndCharMetrics\nStartCharMetrics 0\nEndCharMetrics\nEndFontMetrics\n",
         AfmParseError},
        {"not a boolean", head + "IsFixedPitch yes\nEndFontMetrics\n", AfmParseError},
        {"number out of int range", head + "CapHeight 1e12\nEndFontMetrics\n", AfmParseError},
        {"NUL byte in a name", head + std::string("Notice a\0b\n", 11) + "EndFontMetrics\n", AfmParseError},
        {"ligature without name", head + "StartCharMetrics 1\nC 1 ; N f ; L i ;\nEndCharMetrics\nEndFontMetrics\n",
         AfmParseError},
    };
    for (const Case& c : cases) {
        int rc = -1;
        FontInfoPtr fi = parseText(c.text, rc);
        EXPECT_EQ(rc, c.rc) << c.what;
        // Whatever was read before the error must not reach the caller: each failure yields a null
        // record.
        EXPECT_EQ(fi, nullptr) << c.what;
    }
}

TEST(AfmParser, SkipsUnknownKeysAndComments) {
    int rc = -1;
    // FontName inside a comment must not set the name, True counts as true despite its capital,
    // and the misspelt StartCharMeTrics line is passed over without opening a second section. The
    // unknown XY field is skipped up to its semicolon, and the character around it is kept.
    FontInfoPtr fi = parseText(
        "StartFontMetrics 3.0\nComment FontName Wrong\nMetricsSets 0\nFontName Right\nIsBaseFont true\n"
        "IsFixedPitch True\n"
        "StartCharMetrics 1\nComment inside\nStartCharMeTrics 2\nC 65 ; WX 500 ; N A ; XY 1 2 ;\nEndCharMetrics\n"
        "EndFontMetrics\n",
        rc);
    ASSERT_EQ(rc, AfmOk);
    EXPECT_STREQ(fi->gfi->fontName, "Right");
    EXPECT_EQ(fi->gfi->isFixedPitch, 1);
    ASSERT_EQ(fi->numOfChars, 1);
    EXPECT_EQ(fi->cmi[0].wx, 500);
}

// Character and pair lines in the usual single-spaced form are read by a
// quicker path than the others: every other form of the same line gives the
// same record, and a ";" ends a name of a character line but not of a pair.
TEST(AfmParser, OtherFormsOfLinesReadLikeTheUsualOne) {
    struct Case { const char* what; const char* chars; const char* pair; };
    // The first row is the reference and each other row changes the form but not the meaning.
    // Fractions are dropped, so 600.7 reads as 600 and -80.9 as -80, and 7e2 is 700. With two N
    // fields the first one, A, is kept. In "N A;X" the semicolon ends the name and X is taken as
    // an unknown key.
    const Case cases[] = {
        {"the usual form", "C 65 ; WX 600 ; N A ; B -10 0 610 700 ;", "KPX A V -80"},
        {"tabs", "C\t65 ;\tWX 600 ; N\tA ; B -10 0 610\t700 ;", "KPX\tA V\t-80"},
        {"two blanks", "C  65 ; WX 600  ;  N A ; B -10  0 610 700 ;", "KPX  A V  -80"},
        {"leading and trailing blanks", "  C 65 ; WX 600 ; N A ; B -10 0 610 700 ;  ", " KPX A V -80 "},
        {"no blank before a ;", "C 65; WX 600; N A; B -10 0 610 700;", "KPX A V -80"},
        {"no ; at the end", "C 65 ; WX 600 ; N A ; B -10 0 610 700", "KPX A V -80"},
        {"a ; right behind a name", "C 65 ; WX 600 ; N A;X ; B -10 0 610 700 ;", "KPX A V -80"},
        {"numbers in other forms", "C +65 ; WX 600.7 ; N A ; B -10 0 610 7e2 ;", "KPX A V -80.9"},
        {"eight and nine digits", "C 00000065 ; WX 000000600 ; N A ; B -10 0 610 700 ;", "KPX A V -00000080"},
        {"another order, a second N", "N A ; B -10 0 610 700 ; WX 600 ; C 65 ; N Z ;", "KP A V -80 0"},
        {"a y amount of 0", "C 65 ; WX 600 ; N A ; B -10 0 610 700 ;", "KPX A V -80 0"},
        {"an unknown key X", "C 65 ; WX 600 ; X 5 ; N A ; B -10 0 610 700 ;", "KPX A V -80"},
        {"keys of other fields", "C 65 ; W 600 0 ; N A ; CC 1 ; B -10 0 610 700 ;", "KPX A V -80"},
    };
    for (const Case& c : cases) {
        int rc = -1;
        // Wraps the two lines of a case in a minimal file, so each form is read once as a
        // character and once as a pair.
        FontInfoPtr fi = parseText(std::string("StartFontMetrics 2.0\nStartCharMetrics 1\n") + c.chars +
                                       "\nEndCharMetrics\nStartKernPairs 1\n" + c.pair +
                                       "\nEndKernPairs\nEndFontMetrics\n",
                                   rc);
        ASSERT_EQ(rc, AfmOk) << c.what;
        ASSERT_EQ(fi->numOfChars, 1) << c.what;
        const CharMetricInfo& cm = fi->cmi[0];
        // The expected values are the same for each case, and c.what tells which form went wrong.
        EXPECT_EQ(cm.code, 65) << c.what;
        EXPECT_EQ(cm.wx, 600) << c.what;
        EXPECT_STREQ(cm.name, "A") << c.what;
        EXPECT_EQ(cm.charBBox.llx, -10) << c.what;
        EXPECT_EQ(cm.charBBox.ury, 700) << c.what;
        // The width table must agree with the character record, whichever path read the line.
        EXPECT_EQ(fi->cwi[65], 600) << c.what;
        ASSERT_EQ(fi->numOfPairs, 1) << c.what;
        EXPECT_STREQ(fi->pkd[0].name1, "A") << c.what;
        EXPECT_STREQ(fi->pkd[0].name2, "V") << c.what;
        EXPECT_EQ(fi->pkd[0].xamt, -80) << c.what;
        EXPECT_EQ(fi->pkd[0].yamt, 0) << c.what;
    }
    int rc = -1;
    // The pair side of the semicolon rule: blanks separate the names here, so A;B is one name.
    FontInfoPtr fi = parseText("StartFontMetrics 2.0\nStartKernPairs 1\nKPX A;B V -80\nEndKernPairs\nEndFontMetrics\n", rc);
    ASSERT_EQ(rc, AfmOk);
    EXPECT_STREQ(fi->pkd[0].name1, "A;B");
}

// The pairs of several pair sections are collected into one array: those
// read before a section keep their names when it is added.
TEST(AfmParser, CollectsThePairsOfSeveralSections) {
    int rc = -1;
    // Two sections, numbered 0 and 1 and nested in the kerning data, hold two pairs and one pair.
    // They end up as entries 0, 1 and 2 in file order.
    FontInfoPtr fi = parseText("StartFontMetrics 2.0\nStartKernData\n"
                               "StartKernPairs0 2\nKPX Aring quoteright -30\nKPX T o -90\nEndKernPairs\n"
                               "StartKernPairs1 1\nKPY f i 7\nEndKernPairs\nEndKernData\nEndFontMetrics\n",
                               rc);
    ASSERT_EQ(rc, AfmOk);
    ASSERT_EQ(fi->numOfPairs, 3);
    // Entry 0 comes from the first section and is read after the second was added, so a name
    // pointer left behind by the growing array would show here.
    EXPECT_STREQ(fi->pkd[0].name1, "Aring");
    EXPECT_STREQ(fi->pkd[0].name2, "quoteright");
    EXPECT_STREQ(fi->pkd[1].name2, "o");
    EXPECT_EQ(fi->pkd[1].xamt, -90);
    EXPECT_STREQ(fi->pkd[2].name1, "f");
    EXPECT_EQ(fi->pkd[2].yamt, 7);
}

// Numbers are read the same whatever locale the process runs in; integers
// may come with a fraction or exponent, which is dropped.
TEST(AfmParser, ReadsNumberForms) {
    struct Case { const char* what; const char* text; bool ok; int value; };
    // The limits lie side by side: 2147483647 is the largest int and passes, one more fails.
    // Dropping the fraction rounds towards zero, so -12.9 gives -12 and not -13. The exponent is
    // applied first, so .5e1 is 5 and not 0. The value 1e-310 lies below the normal range of a
    // double and is refused, not read as 0.
    const Case cases[] = {
        {"plain", "600", true, 600},
        {"negative", "-240", true, -240},
        {"leading plus", "+5", true, 5},
        {"fraction dropped", "-12.9", true, -12},
        {"trailing point", "5.", true, 5},
        {"leading point and exponent", ".5e1", true, 5},
        {"exponent with sign", "1e+3", true, 1000},
        {"leading zeros", "0007", true, 7},
        {"ten digits", "2147483647", true, INT_MAX},
        {"beyond int", "2147483648", false, 0},
        {"two signs", "+-5", false, 0},
        {"sign alone", "-", false, 0},
        {"too small to hold", "1e-310", false, 0},
        {"letters", "12pt", false, 0},
    };
    for (const Case& c : cases) {
        int rc = -1;
        FontInfoPtr fi = parseText(std::string("StartFontMetrics 2.0\nCapHeight ") + c.text + "\nEndFontMetrics\n", rc);
        // Compares success with what the case expects and stops on a mismatch. The record is then
        // read only for cases marked ok; the 0 in the others is a filler.
        ASSERT_EQ(rc == AfmOk, c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(fi->gfi->capHeight, c.value) << c.what;
        }
    }
    int rc = -1;
    FontInfoPtr fi = parseText("StartFontMetrics 2.0\nItalicAngle -12.5\nEndFontMetrics\n", rc);
    ASSERT_EQ(rc, AfmOk);
    // The angle is a float field, so here the fraction is kept, unlike in the integer fields
    // above.
    EXPECT_FLOAT_EQ(fi->gfi->italicAngle, -12.5f);
}

// A parsed record keeps its names in its sections' blocks; a caller that
// stores a string of its own over one (without freeing the old) still
// releases the record with the release functions, and the AddressSanitizer
// build sees neither a bad free nor a leak.
TEST(AfmParser, NamesStoredByTheCallerAreReleasedWithTheRecord) {
    int rc = -1;
    FontInfoPtr fi = parsePath(fixture("features.afm"), rc);
    ASSERT_EQ(rc, AfmOk);
    // Each strdup() result is a separate heap string, while the parsed names lie inside a
    // section's block. Releasing the record must free the first kind on its own and the second
    // only with its block. One name is replaced in each of four sections.
    fi->gfi->notice = strdup("replaced");
    fi->cmi[0].name = strdup("renamed");
    fi->pkd[1].name2 = strdup("other");
    fi->ccd[0].pieces[0].pccName = strdup("part");
    // Printing runs through the changed record before it is released, so the output shows that the
    // new strings are the ones in use.
    std::string out = capture([&](std::FILE* f) { kestrel::printFontInfo(fi.get(), f); });
    for (const char* text : {"Notice replaced\n", " N renamed ;", " other ", " PCC part "})
        EXPECT_NE(out.find(text), std::string::npos) << text;
    EXPECT_STREQ(fi->cmi[1].name, "f");  // the neighbours are untouched
}

TEST(AfmParser, RejectsBadArguments) {
    XpFontInfo* fi = nullptr;
    EXPECT_EQ(parseFile(nullptr, &fi, AfmAll), AfmBadArgument);
    // A real open file, so that the null result pointer is the only bad argument in the second
    // call.
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(parseFile(f, nullptr, AfmAll), AfmBadArgument);
    std::fclose(f);
}

}  // namespace
