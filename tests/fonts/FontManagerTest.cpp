/*
 * Runs a font manager on temporary directories and compares the fonts.dir text, the stderr output
 * and the message boxes it leaves behind. The usual path is to write a fonts.dir, load it with
 * InitFontsDir, perhaps add fonts, write it back with WriteFontsDir and read the file again. Other
 * tests call UpdateFontsDir, CheckPSStdFonts or SearchFont directly, without that load and write
 * pair. The scripted user has to be told of an expected message box before the call that raises
 * it.
 */
#include "fonts/XpdFontManager.hpp"

#include "common/XpResId.hpp"
#include "fonts/FontsTestSupport.hpp"
#include "support/CapturedStderr.hpp"
#include "support/ScriptedUser.hpp"

#include <sys/stat.h>

#include <memory>

using namespace fontstest;

namespace {

// A font manager over a private configuration directory ($XPPATH) and a
// private font directory. Every message box must be expected.
class FontManagerTest : public ::testing::Test {
protected:
    // Declared ahead of xppath, whose initializer needs its path; members go in reverse order, so
    // the variable is restored before the directory disappears.
    TempDir config;
    TempDir fonts;
    ScopedEnv xppath{"XPPATH", config.path()};
    ScriptedUser user;
    std::string fontsDir = fonts.file("fonts.dir");

    // Loads and writes back the index, returning what both calls print to stderr. The order
    // matters, since the write puts out the lines that the load collected. The text is taken while
    // the capture is still active.
    std::string loadAndWrite(XpdFontManager& m) {
        CapturedStderr err;
        m.InitFontsDir(fonts.path());
        m.WriteFontsDir(fonts.path());
        return err.Text();
    }
};

TEST_F(FontManagerTest, FontsDirIsReadUpToItsFirstEmptyLineAndWrittenWithTheTrueCount) {
    struct Case {
        const char* what;
        std::string before;  // empty: no fonts.dir
        // Holds just the varying end of the message: "3, expected 5" is the number of entries
        // found, then the number the first line promised.
        std::string warning;  // the counts in the warning, empty for none
        std::string after;
    };
    // In the second case the first line promises 3, the empty line stops reading after b.pfb, and
    // so c.pfb is lost on writing and the new count is 2.
    const Case cases[] = {
        {"a count of 5 over 3 entries", "5\na.pfb A\nb.pfb B\nc.pfb C\n", "3, expected 5",
         "3\na.pfb A\nb.pfb B\nc.pfb C\n"},
        {"an empty line after the second entry ends the index", "3\na.pfb A\nb.pfb B\n\nc.pfb C\n",
         "2, expected 3", "2\na.pfb A\nb.pfb B\n"},
        {"tabs and runs of blanks become one blank",
         "2\n  a.pfb\t \t-misc-a-medium-r-normal--0-0-0-0-p-0-iso8859-1 \nb.pfb    B\n", "",
         "2\na.pfb -misc-a-medium-r-normal--0-0-0-0-p-0-iso8859-1\nb.pfb B\n"},
        {"carriage returns before the newlines go", "1\r\na.pfb A\r\n", "", "1\na.pfb A\n"},
        {"no fonts.dir: an empty index", "", "", "0\n"},
        {"a last entry without newline", "1\na.pfb A", "", "1\na.pfb A\n"},
    };
    for (const Case& c : cases) {
        ::unlink(fontsDir.c_str());
        // The file of the previous case has just been unlinked, so an empty text here means a
        // missing file, not an empty one.
        if (!c.before.empty()) writeFile(fontsDir, c.before);
        XpdFontManager m(nullptr);
        const std::string err = loadAndWrite(m);
        const std::string warning = "Warning: " + fontsDir + " has line count " + c.warning + "\n";
        EXPECT_EQ(err, c.warning.empty() ? "" : warning) << c.what;
        EXPECT_EQ(readFile(fontsDir), c.after) << c.what;
        // Writing also empties the manager's index, even when entries were written.
        EXPECT_TRUE(m.GetFontsDirLines().empty()) << c.what;
    }
    // A font directory gets no lock file or temporary file of the writer's.
    EXPECT_EQ(afmtest::listDir(fonts.path()), std::vector<std::string>{"fonts.dir"});
}

TEST_F(FontManagerTest, AddFontToFontsDirTakesTheEntryOfEitherExtensionOrAddsOneOnce) {
    // The index knows times as .pfa while the font file below is .pfb. The entry still matches,
    // and its bold name wins over the Medium weight in the font's header.
    writeFile(fontsDir, "2\ntimes.pfa -adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1\n"
                        "other.pfb -misc-helv-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
    writeFile(fonts.file("times.pfb"), pfaHeader("/Weight (Medium) def\n"));
    writeFile(fonts.file("helv.pfb"), pfaHeader(""));
    writeFile(fonts.file("New-Font.pfa"), pfaHeader("/Weight (Bold) def\n"));
    XpdFontManager m(nullptr);
    m.InitFontsDir(fonts.path());
    EXPECT_EQ(m.AddFontToFontsDir(DirEntry(String(fonts.file("times.pfb")))).str(),
              "-adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    // helv's derived name is in another font's entry already.
    EXPECT_EQ(m.AddFontToFontsDir(DirEntry(String(fonts.file("helv.pfb")))).str(),
              "-misc-helv-medium-r-normal--0-0-0-0-p-0-iso8859-1");
    // A hyphen separates the fields of an XLFD name, so the one in the file name becomes a blank:
    // New-Font gives the family "New Font". The weight Bold is put in lower case.
    EXPECT_EQ(m.AddFontToFontsDir(DirEntry(String(fonts.file("New-Font.pfa")))).str(),
              "-misc-New Font-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    // The second time it is found by its file name.
    EXPECT_EQ(m.AddFontToFontsDir(DirEntry(String(fonts.file("New-Font.pfa")))).str(),
              "-misc-New Font-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    // Four calls added one entry, so the count goes from 2 to 3 and the old entries keep their
    // order and text.
    m.WriteFontsDir(fonts.path());
    EXPECT_EQ(readFile(fontsDir), "3\ntimes.pfa -adobe-times-bold-r-normal--0-0-0-0-p-0-iso8859-1\n"
                                  "other.pfb -misc-helv-medium-r-normal--0-0-0-0-p-0-iso8859-1\n"
                                  "New-Font.pfa -misc-New Font-bold-r-normal--0-0-0-0-p-0-iso8859-1\n");
}

TEST_F(FontManagerTest, UpdateFontsDirRewritesTheNamedFontsEntriesInTheirDirectories) {
    TempDir other;
    // The times.pfbx entry comes first and begins with the wanted file name; it has to survive,
    // which shows that the whole name is compared.
    writeFile(fontsDir, "3\ntimes.pfbx X\ntimes.pfb -misc-times-medium-r-normal--0-0-0-0-p-0-iso8859-1\nkeep.pfb K\n");
    writeFile(other.file("fonts.dir"), "1\ncour.pfa C\n");
    Type1FontFileList list;
    // Appends a heap record that the list's DeleteFontRecords call frees at the end. The entry to
    // rewrite is looked up in dir, not in the directory of file.
    auto add = [&list](const std::string& file, const char* name, const std::string& dir) {
        auto* r = new Type1FontFile;
        r->fontFile = DirEntry(String(file));
        r->fontName = name;
        if (!dir.empty()) r->fontDir = DirEntry(String(dir));
        list.push_back(r);
    };
    // The %d places for sizes and resolutions are written to fonts.dir as zeros.
    add(config.file("pssoftfonts/times.pfb"), "-misc-times-bold-i-normal--%d-%d-%d-%d-p-0-iso8859-1", fonts.path());
    add(config.file("pssoftfonts/keep.pfb"), "", fonts.path());  // no name: left alone
    add(config.file("pssoftfonts/cour.pfa"), "-misc-courier-medium-r-normal--%d-%d-%d-%d-m-0-iso8859-1", other.path());
    // No entry in the other directory names this file, and none is added: that index keeps its
    // count of 1.
    add(config.file("pssoftfonts/absent.pfb"), "-misc-absent-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1", other.path());
    {
        XpdFontManager m(nullptr);
        m.UpdateFontsDir(list);
    }
    EXPECT_EQ(readFile(fontsDir),
              "3\ntimes.pfbx X\ntimes.pfb -misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1\nkeep.pfb K\n");
    EXPECT_EQ(readFile(other.file("fonts.dir")), "1\ncour.pfa -misc-courier-medium-r-normal--0-0-0-0-m-0-iso8859-1\n");
    DeleteFontRecords(list);
}

TEST_F(FontManagerTest, WithoutAnXDisplayFontsOutsideAKnownDirectoryChangeNothing) {
    ScopedEnv display("DISPLAY", std::nullopt);
    writeFile(fontsDir, "1\ntimes.pfb T\n");
    Type1FontFile* r = new Type1FontFile;
    r->fontFile = DirEntry(String(fonts.file("times.pfb")));
    r->fontName = "-misc-times-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1";
    // Both records leave fontDir unset, and the list is passed twice, so there are four occasions
    // to report the missing display. The copy is a separate object because each record is deleted
    // on its own.
    Type1FontFileList list{r, new Type1FontFile(*r)};
    CapturedStderr err;
    {
        XpdFontManager m(nullptr);
        m.UpdateFontsDir(list);
        m.UpdateFontsDir(list);
    }
    const std::string text = err.Text();
    EXPECT_EQ(readFile(fontsDir), "1\ntimes.pfb T\n");
    EXPECT_FALSE(IsSetPath(r->fontDir));
    // Said once for the whole run.
    const std::size_t first = text.find("no X display");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("no X display", first + 1), std::string::npos) << text;
    DeleteFontRecords(list);
}

TEST_F(FontManagerTest, CheckPSStdFontsComparesTheTrimmedTextBeforeTheFirstComma) {
    struct Case {
        const char* what;
        const char* line;
        bool found;
    };
    const Case cases[] = {
        {"blanks around the key", "  times  , -misc-times-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n", true},
        {"a comment naming the key", "# times, -misc-times-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n", false},
        {"a line without a comma", "times\n", false},
        {"a last line without comma nor newline", "times", false},
        {"another key beginning with it", "timesbold, -x-\n", false},
        {"the key in another case", "Times, -x-\n", false},
    };
    for (const Case& c : cases) {
        // The tested line comes last, so it can lack a newline. The helv line before it must be
        // found in every case, whatever follows it.
        writeFile(config.file("psstd.fonts"), "# standard fonts\nhelv, -x-\n" + std::string(c.line));
        XpdFontManager m(nullptr);
        EXPECT_EQ(m.CheckPSStdFonts("times"), c.found) << c.what;
        EXPECT_TRUE(m.CheckPSStdFonts("helv")) << c.what;
    }
}

TEST_F(FontManagerTest, AFontsDirThatCannotBeReplacedKeepsItsOldContentAndIsReported) {
    const std::string old = "1\nold.pfb -misc-old-medium-r-normal--0-0-0-0-p-0-iso8859-1\n";
    writeFile(fontsDir, old);
    writeFile(fonts.file("new.pfa"), pfaHeader(""));
    user.acceptNextMessage();
    {
        XpdFontManager m(nullptr);
        m.InitFontsDir(fonts.path());
        m.AddFontToFontsDir(DirEntry(String(fonts.file("new.pfa"))));
        // The limit equals the old file's size. The new index has one more entry and cannot fit,
        // so writing fails partway. The limit ends before the manager does, as locals are
        // destroyed in reverse order.
        FileSizeLimit full(old.size());  // the disk is full
        m.WriteFontsDir(fonts.path());
        // The index is emptied after a failed write too.
        EXPECT_TRUE(m.GetFontsDirLines().empty());
    }
    EXPECT_EQ(readFile(fontsDir), old);
    ASSERT_EQ(user.messages().size(), 1u);
    const ScriptedUser::Message& box = user.messages()[0];
    EXPECT_EQ(box.kind, MessBox::Kind::Warning);
    EXPECT_EQ(box.textId, 1064);
    EXPECT_EQ(box.titleId, 1037);
    EXPECT_NE(box.text.str().find(fontsDir), std::string::npos) << box.text.str();
}

TEST_F(FontManagerTest, AFontsDirThatCannotBeReadIsNotWrittenOver) {
    // The length is given explicitly because a plain conversion from the literal would stop at the
    // NUL after A.
    const std::string garbage = std::string("2\na.pfb A\0b.pfb B\n", 19);
    writeFile(fontsDir, garbage);
    user.acceptNextMessage();
    XpdFontManager m(nullptr);
    // The write still follows the failed load, and must leave the file alone. Both calls together
    // raise one box.
    const std::string err = loadAndWrite(m);
    EXPECT_EQ(readFile(fontsDir), garbage);
    EXPECT_NE(err.find(fontsDir + " cannot be read"), std::string::npos) << err;
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1064);
}

TEST_F(FontManagerTest, MakePsResRunsInTheFontDirectoryAndItsAbsenceIsSilent) {
    // Debian has no makepsres: nothing is said.
    {
        ScopedEnv path("PATH", "/usr/bin:/bin");
        XpdFontManager m(nullptr);
        EXPECT_EQ(loadAndWrite(m), "");
        EXPECT_EQ(readFile(fontsDir), "0\n");
    }
    // Where there is one, it runs in the directory.
    TempDir bin;
    writeFile(bin.file("makepsres"), "#!/bin/sh\npwd > \"$0.ran\"\necho \"$@\" >> \"$0.ran\"\n");
    ::chmod((bin.file("makepsres")).c_str(), 0755);
    // The script's directory comes first in the search path, so it is found ahead of any installed
    // program of that name.
    ScopedEnv path("PATH", bin.path() + ":/usr/bin:/bin");
    XpdFontManager m(nullptr);
    loadAndWrite(m);
    EXPECT_EQ(readFile(bin.file("makepsres.ran")), fonts.path() + "\n.\n");
}

// Only the last part of the given path counts; the pssoftfonts file itself is never created.
// Directory a lacks the font, b and fonts both have it, and b wins by its place in the list. With
// no match the result is an unset path.
TEST_F(FontManagerTest, SearchFontFindsTheFirstDirectoryHoldingTheFileName) {
    TempDir a, b;
    writeFile(b.file("times.pfb"), "");
    writeFile(fonts.file("times.pfb"), "");
    const StringList dirs{a.path(), b.path(), fonts.path()};
    EXPECT_EQ(XpdFontManager::SearchFont(DirEntry(String(config.file("pssoftfonts/times.pfb"))), dirs).GetFull().str(),
              b.file("times.pfb"));
    EXPECT_FALSE(IsSetPath(XpdFontManager::SearchFont(DirEntry(String("/x/cour.pfa")), dirs)));
}

}  // namespace
