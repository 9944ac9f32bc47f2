/*
 * Makes AFM metrics from Type 1 fonts with MakeAFMFromFont in a temporary directory and judges the
 * run by the files it leaves there. The font name is read from the AFM text, the widths come
 * through the AFM parser, and they are compared with the metrics shipped beside the installed
 * fonts. A font that cannot be loaded, or that runs past the time limit, must yield no .afm file,
 * and one made earlier must survive.
 */
#include "fonts/MakeAFM.hpp"

#include "fonts/FontsTestSupport.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

using namespace fontstest;

namespace {

// Widths of some characters by name, from an AFM file.
std::map<std::string, int> widths(const std::string& afmPath) {
    // The parser's code in rc is not looked at: a null fi stands for failure and gives an empty
    // map.
    int rc = 0;
    afmtest::FontInfoPtr fi = afmtest::parsePath(afmPath, rc);
    std::map<std::string, int> w;
    if (!fi) return w;
    for (int i = 0; i < fi->numOfChars; ++i) {
        const CharMetricInfo& c = fi->cmi[i];
        for (const char* name : {"A", "W", "i", "m", "period", "space"})
            if (c.name && std::strcmp(c.name, name) == 0) w[name] = c.wx;
    }
    return w;
}

std::string fontNameLine(const std::string& afmText) {
    const std::size_t at = afmText.find("\nFontName ");
    // The match starts at the newline before the keyword, so the line begins at at + 1. In
    // "x\nFontName Old\n" at is 1 and the next newline is at 14, which leaves 14 - 1 - 1 = 12
    // characters, "FontName Old". A FontName on the very first line is not found.
    return at == std::string::npos ? "" : afmText.substr(at + 1, afmText.find('\n', at + 1) - at - 1);
}

class MakeAfmTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(std::string(X11Type1Dir) + "/NimbusSans-Regular.pfb"))
            GTEST_SKIP() << "the URW base 35 fonts are not installed (fonts-urw-base35)";
        if (::access("/usr/bin/gs", X_OK) != 0) GTEST_SKIP() << "Ghostscript is not installed";
    }
    TempDir dir;
};

TEST_F(MakeAfmTest, AFontWhoseFullNameHoldsBlanksGetsItsOwnMetrics) {
    // "Nimbus Sans Regular" as a Fontmap key would make Ghostscript load
    // Courier in its place.
    const std::string font = copyUrwFont("NimbusSans-Regular.pfb", dir.path());
    writeFile(dir.file("Fontmap"), "/Other (other.pfb);\n");
    MakeAFMFromFont(DirEntry(String(font)));

    const std::string afm = dir.file("NimbusSans-Regular.afm");
    ASSERT_TRUE(exists(afm));
    EXPECT_EQ(fontNameLine(readFile(afm)), "FontName NimbusSans-Regular");
    const std::map<std::string, int> made = widths(afm);
    const std::map<std::string, int> shipped = widths(std::string(UrwDir) + "/NimbusSans-Regular.afm");
    // Six is the number of names widths() looks for. Without this check two empty maps would
    // compare equal below.
    ASSERT_EQ(made.size(), 6u);
    EXPECT_EQ(made, shipped);
    EXPECT_NE(made.at("W"), made.at("i"));  // not a fixed-pitch substitute
    // The font directory's own Fontmap is left alone, and nothing else is left there.
    EXPECT_EQ(readFile(dir.file("Fontmap")), "/Other (other.pfb);\n");
    std::vector<std::string> names = afmtest::listDir(dir.path());
    // Sorted so that the comparison does not depend on the order of the listing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Fontmap", "NimbusSans-Regular.afm", "NimbusSans-Regular.pfb"}));
}

TEST_F(MakeAfmTest, AFileNameWithStringDelimitersIsEscapedForGhostscript) {
    const std::string font = dir.file("my (odd) \\ font.pfb");
    writeFile(font, readFile(std::string(X11Type1Dir) + "/NimbusRoman-Bold.pfb"));
    MakeAFMFromFont(DirEntry(String(font)));
    EXPECT_EQ(fontNameLine(readFile(dir.file("my (odd) \\ font.afm"))), "FontName NimbusRoman-Bold");
}

TEST_F(MakeAfmTest, FailuresMakeNoAfmFileAndKeepAnOldOne) {
    struct Case {
        const char* what;
        std::string font;
        std::string path;  // PATH for the run
    };
    const Case cases[] = {
        {"a font Ghostscript cannot load (it substitutes another)", pfaHeader("/Weight (Bold) def\n"), ""},
        {"a font without /FontName",
         "%!PS-AdobeFont-1.0: None\n/FontInfo 1 dict dup begin end def\ncurrentfile eexec\n", ""},
        {"a /FontName that is no plain PostScript name",
         "%!PS-AdobeFont-1.0: X\n/FontName /a(b) def\ncurrentfile eexec\n", ""},
        {"no Ghostscript on the search path", readFile(std::string(X11Type1Dir) + "/NimbusSans-Bold.pfb"),
         dir.file("nothing-here")},
    };
    for (const Case& c : cases) {
        // Held by pointer so that PATH changes just for a case that names one, and comes back at
        // the end of that round.
        std::unique_ptr<ScopedEnv> path;
        if (!c.path.empty()) path = std::make_unique<ScopedEnv>("PATH", c.path);
        writeFile(dir.file("new.pfa"), c.font);
        // The same font under two names: new.pfa starts without metrics, old.pfa has an old.afm
        // beside it that must stay as it is.
        writeFile(dir.file("old.pfa"), c.font);
        writeFile(dir.file("old.afm"), "StartFontMetrics 2.0\nFontName Old\n");
        MakeAFMFromFont(DirEntry(String(dir.file("new.pfa"))));
        MakeAFMFromFont(DirEntry(String(dir.file("old.pfa"))));
        EXPECT_FALSE(exists(dir.file("new.afm"))) << c.what;
        EXPECT_EQ(readFile(dir.file("old.afm")), "StartFontMetrics 2.0\nFontName Old\n") << c.what;
    }
}

TEST_F(MakeAfmTest, AFontThatMakesGhostscriptLoopIsEndedAtTheTimeLimit) {
    // The loop has no exit, so the interpreter would run on for good without the limit of 1500 ms
    // given below.
    writeFile(dir.file("loop.pfa"), "%!PS-AdobeFont-1.0: Loop\n/FontName /Loop def\n{ } loop\n");
    MakeAFMFromFont(DirEntry(String(dir.file("loop.pfa"))), std::chrono::milliseconds(1500));
    EXPECT_FALSE(exists(dir.file("loop.afm")));
}

}  // namespace
