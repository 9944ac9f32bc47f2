/*
 * Runs the in-place AFM conversion on small files in temporary directories and checks three things
 * after it: the result code, the bytes now in the file and the names left in the directory. Many
 * tests go through convert, which writes a text to font.afm, runs ConvertAFM and reads the file
 * back. The conversion builds its output beside the source under the extension tmp and parks the
 * old content as tp2, so a directory listing shows whether it tidied up. Later tests call the swap
 * steps directly, passing in a move or rename function that fails on purpose, and the last one
 * checks the key lookup of CmdLineAcceptor.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/CmdLineAcceptor.hpp"
#include "afm/FileSwap.hpp"
#include "afm/MetricConverter.hpp"

using namespace afmtest;

namespace {

// Splits at LF and drops it. A final LF adds no empty element, so "a\nb\n" gives two lines and
// back() is the last real line of a text. An empty text gives an empty vector, on which back()
// must not be called. A CR stays part of its line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Compares whole lines, not substrings: a search for "StartKernPairs 2" does not match
// "StartKernPairs 20", which the checks for absent lines rely on.
bool hasLine(const std::string& text, const std::string& line) {
    for (const std::string& l : linesOf(text)) {
        if (l == line) return true;
    }
    return false;
}

// Converts text as the file font.afm in dir; answers the result code and
// leaves the file's new content in out.
int convert(const TempDir& dir, const std::string& text, std::string& out) {
    // The name is fixed, so a second call with the same directory overwrites the file of the
    // first, and the temporary file is font.tmp.
    std::string path = dir.file("font.afm");
    writeFile(path, text);
    int rc = MetricConverter::ConvertAFM(DirEntry(String(path)));
    // Read back after a failure too, so that callers can compare it with the input and see that a
    // refused file was left as it was.
    out = readFile(path);
    return rc;
}

TEST(ConvertAFM, RewritesASloppyFileIntoCanonicalForm) {
    TempDir dir;
    std::string out;
    ASSERT_EQ(convert(dir, readFile(fixture("sloppy.afm")), out), MetricOk);
    EXPECT_EQ(out, readFile(fixture("sloppy.expected.afm")));
    // The listing holds a single name, which proves that neither the tmp nor the tp2 file outlives
    // a successful conversion.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"font.afm"});
}

// Lines ended by CR alone, or by CR-LF, are lines as the AFM parser reads
// them: a file converts as its LF form does.
TEST(ConvertAFM, CrAndCrLfLineEndsAreLineEnds) {
    TempDir dir;
    for (const char* name : {"codes.afm", "sloppy.afm"}) {
        const std::string text = readFile(fixture(name));
        // The reference is the conversion of the same text with its line ends unchanged, so the
        // test compares two runs of the converter and does not depend on a stored result.
        std::string expected;
        ASSERT_EQ(convert(dir, text, expected), MetricOk) << name;
        for (const char* end : {"\r", "\r\n"}) {
            // For "\r" the second character is the terminating zero and the test is false; for
            // "\r\n" it is the LF and the test is true.
            const std::string what = std::string(name) + (end[1] ? " with CR-LF" : " with CR");
            std::string changed;
            // Replaces each LF by the line end under test: "a\nb" becomes "a\rb" or "a\r\nb".
            for (char c : text) changed += c == '\n' ? std::string(end) : std::string(1, c);
            // The direct parser check is made for codes.afm alone; sloppy.afm is tested through
            // the converter.
            if (std::string(name) == "codes.afm") {
                int rc = -1;
                parseText(changed, rc);
                EXPECT_EQ(rc, AfmOk) << what << ": the parser reads it";
            }
            std::string out;
            EXPECT_EQ(convert(dir, changed, out), MetricOk) << what;
            EXPECT_EQ(out, expected) << what;
        }
    }
}

TEST(ConvertAFM, HeaderAndKerningRules) {
    // A header that lacks one of these three names is refused, so they go into each case and the
    // rows vary only what comes around them.
    const std::string names = "FontName F\nFullName F F\nFamilyName F\n";
    const std::string chars = "StartCharMetrics 1\nC 1 ; WX 1 ; N a ;\nEndCharMetrics\n";
    struct Case {
        const char* what;
        std::string header;  // after the three names
        std::string tail;    // after the character metrics
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The value 4294967296.5 is 2^32 and a half; cut down to 32 bits it would wrap to 0, hence
    // "ItalicAngle 0" among the absent lines. -2147483649 is one below the smallest int and stops
    // at -2147483648. In the row with three declared pairs the count is made anew: the KP line is
    // dropped and the KPX line after the first EndKernPairs is not read, which leaves 2. "ascent"
    // is renamed to Ascender, but Descent keeps its own name when Descender is there as well.
    const std::vector<Case> cases = {
        {"defaults", "", "", {"ItalicAngle 0", "Notice none", "IsFixedPitch false", "Version 001.000",
                              "EncodingScheme FontSpecific"},
         {"StartKernData"}},
        {"two-word encoding key", "Encoding Scheme AdobeStandardEncoding\n", "",
         {"EncodingScheme AdobeStandardEncoding"}, {}},
        {"both descender forms", "Descender -210\nDescent -200\n", "", {"Descender -210", "Descent -200"},
         {"Descender -200"}},
        {"ascent only", "ascent 800\n", "", {"Ascender 800"}, {"ascent 800"}},
        {"italic angle beyond the int range is clamped", "ItalicAngle 4294967296.5\n", "",
         {"ItalicAngle 2147483647"}, {"ItalicAngle 0"}},
        {"negative italic angle beyond the int range", "ItalicAngle -2147483649\n", "",
         {"ItalicAngle -2147483648"}, {}},
        {"tabs and runs of blanks", "Notice\t  Free   to use\n", "", {"Notice Free to use"}, {}},
        {"kerning without pairs", "", "StartKernData\nStartTrackKern 1\nTrackKern 1 2 3 4 5\nEndTrackKern\nEndKernData\n",
         {"StartKernData", "StartKernPairs 0", "EndKernPairs", "EndKernData"}, {"TrackKern 1 2 3 4 5"}},
        {"pairs up to the first end line", "",
         "StartKernData\nStartKernPairs 3\nKPX a b -1\nKP a c -2 0\nKPX b a -3\nEndKernPairs\n"
         "KPX c c -9\nEndKernData\nStartComposites 1\nCC x 1 ; PCC a 0 0 ;\nEndComposites\n",
         {"StartKernPairs 2", "KPX a b -1", "KPX b a -3"}, {"KP a c -2 0", "KPX c c -9", "StartComposites 1"}},
        {"kerning keywords in any case", "", "startkerndata\nstartkernpairs 1\nKPX a a -4\nendkernpairs\n",
         {"StartKernPairs 1", "KPX a a -4"}, {}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string out;
        // The tail goes between the character metrics and EndFontMetrics, where kerning and
        // composite data belong in an AFM file. ASSERT ends the whole test at the first row that
        // fails to convert, since the line checks below would then mean nothing.
        ASSERT_EQ(convert(dir, "StartFontMetrics 3.0\n" + names + c.header + chars + c.tail + "EndFontMetrics\n", out),
                  MetricOk)
            << c.what;
        for (const std::string& l : c.present) EXPECT_TRUE(hasLine(out, l)) << c.what << ": " << l << "\n" << out;
        for (const std::string& l : c.absent) EXPECT_FALSE(hasLine(out, l)) << c.what << ": " << l << "\n" << out;
        // Holds even for the row whose kerning section lacks its EndKernData line: the end line is
        // still the last thing written.
        EXPECT_EQ(linesOf(out).back(), "EndFontMetrics") << c.what;
    }
}

TEST(ConvertAFM, UnusableHeadersLeaveTheFileAlone) {
    struct Case { const char* what; std::string text; int rc; };
    // The rest of the file is complete and well formed, so that the header alone decides the
    // result code.
    const std::string chars = "StartCharMetrics 1\nC 1 ; WX 1 ; N a ;\nEndCharMetrics\nEndFontMetrics\n";
    // A key without a value counts as a missing key, so both FontName rows give the same code. The
    // first line must match in case, unlike the kerning keywords in the test above.
    const std::vector<Case> cases = {
        {"no FontName", "StartFontMetrics 2.0\nFullName F\nFamilyName F\n" + chars, MetricNoFontName},
        {"no FullName", "StartFontMetrics 2.0\nFontName F\nFamilyName F\n" + chars, MetricNoFullName},
        {"no FamilyName", "StartFontMetrics 2.0\nFontName F\nFullName F\n" + chars, MetricNoFamilyName},
        {"FontName without value", "StartFontMetrics 2.0\nFontName\nFullName F\nFamilyName F\n" + chars,
         MetricNoFontName},
        {"lower-case first line", "startfontmetrics 2.0\nFontName F\nFullName F\nFamilyName F\n" + chars,
         MetricUnusableInput},
        {"StartFontMetrics without value", "StartFontMetrics\nFontName F\nFullName F\nFamilyName F\n" + chars,
         MetricUnusableInput},
        {"empty file", "", MetricUnusableInput},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(convert(dir, c.text, out), c.rc) << c.what;
        // Refusal must come before the swap: the bytes are the same as before and no temporary
        // file is left beside them.
        EXPECT_EQ(out, c.text) << c.what;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"font.afm"}) << c.what;
    }
}

TEST(ConvertAFM, FilesThatCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(MetricConverter::ConvertAFM(DirEntry(String(dir.file("missing.afm")))), MetricCannotRead);
    // A source that cannot be opened must not leave an empty font.tmp behind.
    EXPECT_TRUE(listDir(dir.path()).empty());

    // The temporary file's name is taken by a directory.
    std::string text = readFile(fixture("sloppy.afm"));
    writeFile(dir.file("font.afm"), text);
    // A directory cannot be opened for writing, even by root, so this failure does not depend on
    // who runs the test.
    ASSERT_EQ(::mkdir((dir.file("font.tmp")).c_str(), 0700), 0);
    EXPECT_EQ(MetricConverter::ConvertAFM(DirEntry(String(dir.file("font.afm")))), MetricCannotWrite);
    EXPECT_EQ(readFile(dir.file("font.afm")), text);

    // A symbolic link in the temporary file's place is not followed: the file
    // it names keeps its content.
    ASSERT_EQ(::rmdir((dir.file("font.tmp")).c_str()), 0);
    writeFile(dir.file("other"), "someone else's");
    // The link's target exists and is writable, so opening font.tmp through the link would succeed
    // and truncate "other".
    ASSERT_EQ(::symlink((dir.file("other")).c_str(), (dir.file("font.tmp")).c_str()), 0);
    EXPECT_EQ(MetricConverter::ConvertAFM(DirEntry(String(dir.file("font.afm")))), MetricCannotWrite);
    EXPECT_EQ(readFile(dir.file("other")), "someone else's");
    EXPECT_EQ(readFile(dir.file("font.afm")), text);

    // A name that opens but cannot be read (a directory) is not taken for an
    // empty file.
    ASSERT_EQ(::mkdir((dir.file("dir.afm")).c_str(), 0700), 0);
    EXPECT_EQ(MetricConverter::ConvertAFM(DirEntry(String(dir.file("dir.afm")))), MetricCannotRead);
    // The temporary name swaps the extension, so dir.afm would use dir.tmp; the read error must
    // not leave it behind.
    EXPECT_FALSE(exists(dir.file("dir.tmp")));
}

// A file that bears one of the swap's own names ("tmp" for the new content,
// "tp2" for the old one) cannot be converted in place: the conversion would
// truncate or delete it. It is refused, and the file keeps its content.
TEST(ConvertAFM, FileNamedLikeTheSwapFilesIsLeftAlone) {
    const std::string text = readFile(fixture("sloppy.afm"));
    for (const char* name : {"font.tmp", "font.tp2"}) {
        // A new directory for each name, so that the listing below can expect exactly one entry.
        TempDir dir;
        writeFile(dir.file(name), text);
        EXPECT_EQ(MetricConverter::ConvertAFM(DirEntry(String(dir.file(name)))), MetricCannotWrite) << name;
        EXPECT_EQ(readFile(dir.file(name)), text) << name;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{name});
    }
}

// Picks the move to fail by the source's extension, not by counting calls. The swap first moves
// the old file aside and then the tmp file into place; the second of these returns 1, which counts
// as failure. The move that brings the old content back starts from the tp2 name and so goes
// through.
int failingSecondMove(const DirEntry& from, const DirEntry& to) {
    if (from.GetExtension() == "tmp") return 1;
    return from.MoveTo(to);
}

TEST(ConvertAFM, FailedSwapPutsTheOldContentBack) {
    TempDir dir;
    // The swap moves files without parsing them, so the contents need not be AFM text.
    writeFile(dir.file("font.afm"), "old");
    writeFile(dir.file("font.tmp"), "new");
    EXPECT_EQ(kestrel::replaceWithTemp(DirEntry(String(dir.file("font.afm"))), DirEntry(String(dir.file("font.tmp"))),
                                       failingSecondMove),
              MetricCannotReplace);
    EXPECT_EQ(readFile(dir.file("font.afm")), "old");
    // After the failure the new content is discarded as well: neither font.tmp nor font.tp2
    // remains.
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"font.afm"});

    // The failed swap deleted font.tmp, so it is written again. This time no move function is
    // passed and the default one does the work.
    writeFile(dir.file("font.tmp"), "new");
    EXPECT_EQ(kestrel::replaceWithTemp(DirEntry(String(dir.file("font.afm"))), DirEntry(String(dir.file("font.tmp")))),
              MetricOk);
    EXPECT_EQ(readFile(dir.file("font.afm")), "new");
    EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"font.afm"});
}

// A "tp2" file that was there before the conversion is someone else's:
// the swap neither replaces nor deletes it, and the conversion still
// succeeds.
TEST(ConvertAFM, AnOldTp2FileSurvivesTheSwap) {
    TempDir dir;
    writeFile(dir.file("font.tp2"), "someone else's");
    std::string out;
    ASSERT_EQ(convert(dir, readFile(fixture("sloppy.afm")), out), MetricOk);
    EXPECT_EQ(out, readFile(fixture("sloppy.expected.afm")));
    EXPECT_EQ(readFile(dir.file("font.tp2")), "someone else's");
    std::vector<std::string> names = listDir(dir.path());
    // Directory order is not defined, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(names, (std::vector<std::string>{"font.afm", "font.tp2"}));
}

// The rewritten file keeps the permission bits of the old one, whatever the
// process's umask would give a new file.
TEST(ConvertAFM, RewrittenFileKeepsItsPermissionBits) {
    TempDir dir;
    const std::string path = dir.file("font.afm");
    // With a umask of 022 a new file gets 0644. That is wider than 0600 and narrower than 0664, so
    // both directions of a wrong mode would show.
    for (mode_t mode : {0600, 0640, 0604, 0664}) {
        writeFile(path, readFile(fixture("sloppy.afm")));
        // Set by chmod because the umask does not apply to it, and after the write because a newly
        // created file starts with the umask's mode.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_EQ(MetricConverter::ConvertAFM(DirEntry(String(path))), MetricOk);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // st_mode also holds the file type; the mask 07777 leaves the permission bits to compare.
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    }
    // Only root may give a file to another user: then the owner and group
    // stay too.
    if (::getuid() != 0) return;
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(MetricConverter::ConvertAFM(DirEntry(String(path))), MetricOk);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// Where the file system cannot rename without replacing, the fallback (a
// second link) never replaces either.
int renameUnsupported(const char*, const char*) {
    errno = EINVAL;
    return -1;
}

TEST(FileSwap, MoveNoReplaceNeverReplaces) {
    // A null pointer selects the built-in rename; both ways must give the same results.
    for (kestrel::NoReplaceRename rename : {kestrel::NoReplaceRename(nullptr), renameUnsupported}) {
        const char* what = rename ? "link fallback" : "renameat2";
        TempDir dir;
        const DirEntry from(String(dir.file("a"))), to(String(dir.file("b")));
        writeFile(dir.file("a"), "mine");
        writeFile(dir.file("b"), "theirs");
        // The error comes back as the errno value itself, not as -1, and a refused move leaves
        // both files as they were.
        EXPECT_EQ(kestrel::moveNoReplace(from, to, rename), EEXIST) << what;
        EXPECT_EQ(readFile(dir.file("a")), "mine") << what;
        EXPECT_EQ(readFile(dir.file("b")), "theirs") << what;

        ::unlink((dir.file("b")).c_str());
        EXPECT_EQ(kestrel::moveNoReplace(from, to, rename), 0) << what;
        // In the fallback "b" begins as a second link to the same file, so this also shows that
        // the old name is removed afterwards.
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{"b"}) << what;
        EXPECT_EQ(readFile(dir.file("b")), "mine") << what;
    }
}

TEST(CmdLineAcceptor, FindsIgnoringCaseAndHandsOutTheRestInOrder) {
    CmdLineAcceptor acc;
    // The pairs are allocated here and not deleted here: the acceptor owns them once they are
    // appended.
    acc.Append(new StringPair("FontName", "A"));
    acc.Append(new StringPair("Comment", "one"));
    acc.Append(new StringPair("fontname", "B"));
    acc.Append(new StringPair("Weight", "bold"));
    StringPair* first = acc.Find("FONTNAME");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->second, "A");
    // A pair is handed out once. The first search took "A", the second goes on to the later pair
    // "B", and a third finds nothing.
    StringPair* second = acc.Find("FontName");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->second, "B");
    EXPECT_EQ(acc.Find("fontname"), nullptr);
    EXPECT_EQ(acc.Find("Font"), nullptr);  // the whole key must match
    // Collects the pairs no search has taken, as "key value" lines in the order they were
    // appended, and marks them as taken: the next call gives an empty string.
    EXPECT_EQ(acc.GetRemains(), String("Comment one\nWeight bold\n"));
    EXPECT_EQ(acc.GetRemains(), String(""));
    EXPECT_EQ(first->first, "FontName");  // handed-out pairs live as long as the acceptor
}

}  // namespace
