/*
 * Checks the X font names (XLFD) that GetXLFDFromFontFile derives from Type 1 font files. A name
 * starts as a template made from the file's base name, and keywords in the readable header then
 * replace family, weight, slant and width. Most cases are small headers written by hand, and the
 * rest are an unreadable file, a FIFO and installed fonts.
 */
#include "fonts/XlfdName.hpp"

#include "fonts/FontsTestSupport.hpp"

using namespace fontstest;

namespace {

// The base name of fileName matters as well as the content: without a /FamilyName, "a.pfa" gives
// the family "a".
struct NamingCase {
    const char* what;
    const char* fileName;
    std::string content;
    const char* xlfd;
};

// A later line overrides an earlier one: after Light and Roman, BOOK gives "book", and an angle of
// -0.5 after -9 is cut to 0 and gives "r" again. A family from the header is put in lower case,
// while one from the file name keeps its case.
TEST(XlfdName, HeadersNameFamilyWeightSlantAndWidth) {
    const NamingCase cases[] = {
        {"no /FontInfo: the template from the base name, blanks for dashes, case kept", "Times-Roman.pfb",
         "%!PS-AdobeFont-1.0: Times-Roman\n/FontName /Times-Roman def\ncurrentfile eexec\n",
         "-misc-Times Roman-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"family, weight and a negative italic angle (its integer part)", "Times-Roman.pfb",
         pfaHeader("/FamilyName (Times) readonly def\n/Weight (Bold) readonly def\n/ItalicAngle -15.5 def\n"),
         "-misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1"},
        {"a positive angle is reverse italic", "a.pfa", pfaHeader("/ItalicAngle 12 def\n"),
         "-misc-a-medium-ri-normal--0-0-0-0-p-0-iso8859-1"},
        {"an angle of less than one degree is upright", "a.pfa",
         pfaHeader("/ItalicAngle -9 def\n/ItalicAngle -0.5 def\n"),
         "-misc-a-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"Demibold is demi", "a.pfa", pfaHeader("/Weight (Demibold) def\n"),
         "-misc-a-demi-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"UltraBold is ultrabold", "a.pfa", pfaHeader("/Weight (UltraBold) def\n"),
         "-misc-a-ultrabold-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"ExtraBold leaves the weight", "a.pfa", pfaHeader("/Weight (ExtraBold) def\n"),
         "-misc-a-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"Roman, Book, Light and Black by their exact words", "a.pfa",
         pfaHeader("/Weight (Light) def\n/Weight (Roman) def\n/Weight (BOOK) def\n"),
         "-misc-a-book-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"Condensed leaves the family with its blank and sets the width", "a.pfa",
         pfaHeader("/FamilyName (Helvetica Condensed) def\n"),
         "-misc-helvetica -medium-r-condensed--0-0-0-0-p-0-iso8859-1"},
        {"SemiCondensed", "a.pfa", pfaHeader("/FamilyName ( Univers SemiCondensed ) def\n"),
         "-misc-univers -medium-r-semicondensed--0-0-0-0-p-0-iso8859-1"},
        {"Heavy in the family is expanded", "a.pfa", pfaHeader("/FamilyName (Gill-Heavy) def\n"),
         "-misc-gill -medium-r-expanded--0-0-0-0-p-0-iso8859-1"},
        {"VPStyle T is bold italic", "a.pfa", pfaHeader("/VPStyle (T) def\n"),
         "-misc-a-bold-i-normal--0-0-0-0-p-0-iso8859-1"},
        {"VPStyle letters act left to right: B then N", "a.pfa",
         pfaHeader("/FamilyName (Arial Condensed) def\n/VPStyle (IBN) def\n"),
         "-misc-arial -medium-i-normal--0-0-0-0-p-0-iso8859-1"},
        {"keywords after the eexec line are ignored", "a.pfa",
         pfaHeader("/Weight (Bold) def\n", "/FamilyName (Late) def\n/ItalicAngle -9 def\n"),
         "-misc-a-bold-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"the first keyword of the fixed order counts on a line holding two, with the line's first value",
         "a.pfa", pfaHeader("/Weight (Bold) /FamilyName (Both) def\n"),
         "-misc-bold-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"lines ended by carriage returns", "a.pfa",
         "%!PS-AdobeFont-1.0: A\r/FontInfo 2 dict dup begin\r/Weight (Bold) def\rend def\rcurrentfile eexec\r",
         "-misc-a-bold-r-normal--0-0-0-0-p-0-iso8859-1"},
    };
    TempDir dir;
    for (const NamingCase& c : cases) {
        // Many cases share the name a.pfa, so the file is removed at the end of each round.
        const std::string path = dir.file(c.fileName);
        writeFile(path, c.content);
        EXPECT_EQ(GetXLFDFromFontFile(path).str(), c.xlfd) << c.what;
        ::unlink(path.c_str());
    }
}

TEST(XlfdName, AFileThatCannotBeReadGivesTheTemplate) {
    TempDir dir;
    // The dash becomes a blank because dashes separate the fields of an XLFD name.
    EXPECT_EQ(GetXLFDFromFontFile(dir.file("Gone-Font.pfb")).str(),
              "-misc-Gone Font-medium-r-normal--0-0-0-0-p-0-iso8859-1");
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo((dir.file("fifo.pfa")).c_str(), 0600), 0);  // not waited on
    EXPECT_EQ(GetXLFDFromFontFile(dir.file("fifo.pfa")).str(), "-misc-fifo-medium-r-normal--0-0-0-0-p-0-iso8859-1");
}

TEST(XlfdName, RealFontsAreNamedFromTheirHeaders) {
    // "Narrow" is not treated as a width word: it stays in the family and the width remains
    // normal.
    const std::pair<const char*, const char*> fonts[] = {
        {"NimbusSans-BoldItalic.pfb", "-misc-nimbus sans-bold-i-normal--0-0-0-0-p-0-iso8859-1"},
        {"NimbusRoman-Regular.pfb", "-misc-nimbus roman-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        {"NimbusSansNarrow-Bold.pfb", "-misc-nimbus sans narrow-bold-r-normal--0-0-0-0-p-0-iso8859-1"},
    };
    for (const auto& [file, xlfd] : fonts) {
        const std::string path = std::string(X11Type1Dir) + "/" + file;
        // The skip leaves the test at the first font that is missing, so the fonts after it are
        // not tried.
        if (!exists(path)) GTEST_SKIP() << path << " is not installed (fonts-urw-base35)";
        EXPECT_EQ(GetXLFDFromFontFile(path).str(), xlfd) << file;
    }
}

}  // namespace
