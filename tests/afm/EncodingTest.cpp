/*
 * Builds encoding tables by scanning a font file and by asking Ghostscript, then checks how they
 * renumber the characters of an AFM record and how MetricConverter::ConvertEncoding replaces an
 * AFM file on disk. A table is indexed by character code, with null where a code has no name;
 * entries and codesOf turn tables and parsed fonts into maps that can be compared. Ghostscript is
 * looked up through PATH and its temporary files go under TMPDIR, so tests choose the source of an
 * encoding and watch for leftovers by setting these with ScopedEnv. Conversions run on copies in a
 * TempDir, because they overwrite their input.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "AfmTestSupport.hpp"
#include "afm/CharMetricReencode.hpp"
#include "afm/EncodingTable.hpp"
#include "afm/GhostscriptEncoding.hpp"
#include "afm/MetricConverter.hpp"

using namespace afmtest;

namespace {

// A table owns its names as well as the array, so names put in by hand come from strdup.
struct TableDeleter {
    void operator()(char** t) const { kestrel::releaseEncodingTable(t); }
};
using TablePtr = std::unique_ptr<char*, TableDeleter>;

TablePtr tableFromFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return nullptr;
    TablePtr t(kestrel::getEncodingTable(f));
    std::fclose(f);
    return t;
}

std::map<int, std::string> entries(char* const* table) {
    std::map<int, std::string> m;
    for (int i = 0; i < kestrel::EncodingSize; ++i) {
        if (table[i]) m[i] = table[i];
    }
    return m;
}

// Characters that share a code, such as -1 for those without one, collapse to the last of them, so
// this suits records whose codes are distinct.
std::map<int, std::string> codesOf(const XpFontInfo& fi) {
    std::map<int, std::string> m;
    for (int i = 0; i < fi.numOfChars; ++i) m[fi.cmi[i].code] = fi.cmi[i].name;
    return m;
}

TEST(EncodingTable, ReadsDupEntriesUpToTheRulesStop) {
    TablePtr codes = tableFromFile(fixture("codes.pfa"));
    ASSERT_TRUE(codes);
    // 0x41 and 0102 are hexadecimal and octal; 040 repeats code 32 and ends
    // the reading, so C is never read.
    EXPECT_EQ(entries(codes.get()), (std::map<int, std::string>{{32, "space"}, {65, "A"}, {66, "B"}}));

    TablePtr limited = tableFromFile(fixture("limit.pfa"));
    ASSERT_TRUE(limited);
    EXPECT_EQ(entries(limited.get()), (std::map<int, std::string>{{65, "A"}}));

    EXPECT_FALSE(tableFromFile(fixture("noencoding.pfa")));

    // A standard encoding given by name has no entries of its own.
    TablePtr named = tableFromFile(std::string(UrwDir) + "/NimbusSans-Regular.t1");
    // The table exists but is empty, unlike the null for a font without /Encoding; ConvertEncoding
    // answers both with MetricUnusableInput.
    ASSERT_TRUE(named);
    EXPECT_TRUE(kestrel::isEncodingTableEmpty(named.get()));
}

// The .pfb form holds binary segments with NUL bytes; its encoding must be
// found all the same, and be the one Ghostscript reports and the AFM file's
// codes follow.
TEST(EncodingTable, RealBinaryFontsGiveGhostscriptsEncoding) {
    for (const char* font : {"D050000L", "StandardSymbolsPS"}) {
        std::string pfb = std::string(X11Type1Dir) + "/" + font + ".pfb";
        TablePtr fromFile = tableFromFile(pfb);
        ASSERT_TRUE(fromFile) << pfb;
        TablePtr fromGs(kestrel::encodingFromGhostscript(DirEntry(String(pfb))));
        ASSERT_TRUE(fromGs) << "Ghostscript did not load " << pfb;
        std::map<int, std::string> table = entries(fromFile.get());
        // Two empty or cut-off tables would also be equal, so the size is checked first.
        EXPECT_GT(table.size(), 150u) << pfb;
        EXPECT_EQ(table, entries(fromGs.get())) << pfb;

        int rc = -1;
        FontInfoPtr afm = parsePath(std::string(UrwDir) + "/" + font + ".afm", rc);
        ASSERT_EQ(rc, AfmOk);
        for (int i = 0; i < afm->numOfChars; ++i) {
            const CharMetricInfo& c = afm->cmi[i];
            if (c.code >= 0) {
                // For a code missing from the map, operator[] supplies an empty string, which then
                // fails against the name. Codes below 0 mark unencoded characters.
                EXPECT_EQ(table[c.code], c.name) << font << " code " << c.code;
            }
        }
    }
}

TEST(EncodingTable, DiagnosticListingGoesToStandardError) {
    TablePtr table(kestrel::createEncodingTable());
    ASSERT_TRUE(table);
    table.get()[66] = strdup("B");
    table.get()[7] = strdup("bell");
    // Text already pending would otherwise end up in the sink once the descriptor is switched.
    std::fflush(stderr);
    std::FILE* sink = std::tmpfile();
    // The switch is made on the descriptor, with a duplicate kept to put back, so output reaches
    // the sink whether it is written through stderr or straight to the descriptor.
    int saved = ::dup(STDERR_FILENO);
    ::dup2(fileno(sink), STDERR_FILENO);
    kestrel::printEncodingTable(table.get());
    kestrel::printEncodingTable(nullptr);
    // Buffered output must be flushed while the descriptor still points at the sink.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(sink);
    char buf[128] = {};
    std::size_t n = std::fread(buf, 1, sizeof buf - 1, sink);
    std::fclose(sink);
    EXPECT_EQ(std::string(buf, n), "Enc[7] = \"bell\"\nEnc[66] = \"B\"\n");
}

// Of the five characters two remain. "f" is asked for at 65 and 193 and keeps 65, "Aacute" moves
// to 70, and "missing" at 10 has no metrics to move, so it gives no entry. The three characters
// the table does not name are dropped, and the result is in code order.
TEST(Reencode, FollowsTheTableAndKeepsADoubledNameAtItsLowestCode) {
    int rc = -1;
    FontInfoPtr fi = parsePath(fixture("features.afm"), rc);
    ASSERT_EQ(rc, AfmOk);
    TablePtr table(kestrel::createEncodingTable());
    table.get()[65] = strdup("f");
    table.get()[193] = strdup("f");
    table.get()[70] = strdup("Aacute");
    table.get()[10] = strdup("missing");
    ASSERT_TRUE(kestrel::reencodeCharMetricInfo(fi.get(), table.get()));
    ASSERT_EQ(fi->numOfChars, 2);
    EXPECT_EQ(fi->cmi[0].code, 65);
    EXPECT_STREQ(fi->cmi[0].name, "f");
    EXPECT_EQ(fi->cmi[0].wx, 300);
    ASSERT_NE(fi->cmi[0].ligs, nullptr);  // moved with the character
    EXPECT_STREQ(fi->cmi[0].ligs->lig, "fi");
    EXPECT_EQ(fi->cmi[1].code, 70);
    EXPECT_EQ(fi->cmi[1].w0x, 520);
    EXPECT_EQ(fi->numOfPairs, 3);  // kerning is not touched

    EXPECT_EQ(kestrel::findCharMetric(fi->cmi, fi->numOfChars, "Aacute"), &fi->cmi[1]);
    EXPECT_EQ(kestrel::findCharMetric(fi->cmi, fi->numOfChars, "aacute"), nullptr);
}

// Within a PostScript string a backslash starts an escape and parentheses delimit, so each gets a
// backslash before it: (b)\c becomes \(b\)\\c.
TEST(Ghostscript, FontmapLineEscapesPostScriptStringCharacters) {
    EXPECT_EQ(kestrel::fontmapLine("/a (b)\\c.pfb"), String("/KestrelImportFont (/a \\(b\\)\\\\c.pfb);\n"));
}

// A stand-in for gs on the search path that records its arguments, its
// standard input and the Fontmap it was pointed at, and answers with a
// listing of its own: chatter before the FontName line, ten names, then
// one name longer than a line read takes.
TEST(Ghostscript, CommandLineProgramAndListingRules) {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir.file("bin")).c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((dir.file("tmp")).c_str(), 0700), 0);
    const std::string longName(300, 'x');
    // The script saves one argument per line, then takes the third without its -I as the directory
    // and copies the Fontmap while it still exists. It reads its whole input before answering, and
    // calls /bin/cat by full path because PATH holds nothing but the script's directory.
    std::string script = "#!/bin/sh\n"
                         "printf '%s\\n' \"$@\" > '" + dir.file("args") + "'\n"
                         "/bin/cat \"${3#-I}/Fontmap\" > '" + dir.file("fontmap") + "'\n"
                         "/bin/cat > '" + dir.file("stdin") + "'\n"
                         "printf 'Loading font\\nFontName KestrelImportFont\\n.notdef\\n'\n"
                         "printf 'n%s\\n' 1 2 3 4 5 6 7 8\n"
                         "printf '.notdef\\n" + longName + "\\n'\n";
    writeFile(dir.file("bin/gs"), script);
    ASSERT_EQ(::chmod((dir.file("bin/gs")).c_str(), 0700), 0);
    ScopedEnv path("PATH", dir.file("bin"));
    ScopedEnv tmp("TMPDIR", dir.file("tmp"));

    const std::string font = dir.file("My (Font).pfb");
    TablePtr table(kestrel::encodingFromGhostscript(DirEntry(String(font))));
    ASSERT_TRUE(table);

    // Counting starts after the FontName line: .notdef takes code 0, n1 to n8 take 1 to 8, and
    // .notdef takes 9, with both .notdef codes left null. The name of 300 characters is split into
    // 255 and 45, at 10 and 11.
    std::map<int, std::string> expected;
    for (int code = 1; code <= 8; ++code) expected[code] = "n" + std::to_string(code);
    expected[10] = longName.substr(0, 255);  // a piece of 255 characters
    expected[11] = longName.substr(255);     // and the rest, at the next code
    EXPECT_EQ(entries(table.get()), expected);

    // The private directory is one argument, right after -I.
    const std::string args = readFile(dir.file("args"));
    // The end of the directory name is not fixed, so the prefix is compared; three newlines then
    // show that there are exactly three arguments.
    const std::string start = "-q\n-dNODISPLAY\n-I" + dir.file("tmp/kestrel-enc-");
    EXPECT_EQ(args.compare(0, start.size(), start), 0) << args;
    EXPECT_EQ(std::count(args.begin(), args.end(), '\n'), 3) << args;
    EXPECT_EQ(readFile(dir.file("fontmap")), kestrel::fontmapLine(String(font)).str());
    EXPECT_EQ(readFile(dir.file("stdin")),
              "/printencoding { findfont setfont () = (FontName ) print currentfont /FontName get = "
              "currentfont /Encoding get { = } forall } bind def /KestrelImportFont printencoding quit\n");
    EXPECT_TRUE(listDir(dir.file("tmp")).empty()) << "temporary Fontmap directory left behind";
}

// A copy of a standard URW font whose StandardEncoding is replaced by an
// encoding of its own. Its last entries come after a second entry for code
// 65: Ghostscript reads all of them (the second one wins), the scan of the
// font file stops there. So the two sources give different, known results.
class ReencodedFont : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t1 = readFile(std::string(UrwDir) + "/NimbusSans-Regular.t1");
        const std::string named = "/Encoding StandardEncoding def";
        std::size_t at = t1.find(named);
        ASSERT_NE(at, std::string::npos);
        std::string enc = "/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\n";
        for (int k = 0; k < 26; ++k) {
            // The letters run backwards: 65 gets Z, 66 gets Y, and so on to 90 with A, so B is at
            // 89.
            enc += "dup " + std::to_string(65 + k) + " /" + std::string(1, static_cast<char>('Z' - k)) + " put\n";
            byFile[65 + k] = std::string(1, static_cast<char>('Z' - k));
        }
        enc += "dup 200 /Aacute put\ndup 201 /eacute put\n";
        byFile[200] = "Aacute";
        byFile[201] = "eacute";
        enc += "dup 65 /B put\ndup 97 /a put\ndup 98 /b put\nreadonly def";
        t1.replace(at, named.size(), enc);

        // Ghostscript's view differs from the file's in four codes: 65 becomes B in place of Z, 89
        // goes because a doubled name stays at its lowest code, and 97 and 98 appear. That makes
        // 29 characters against 28.
        byGs = byFile;
        byGs[65] = "B";
        byGs.erase(89);  // B stands at 65 already
        byGs[97] = "a";
        byGs[98] = "b";

        fontDir = dir.file("we(i)rd \\dir");
        ASSERT_EQ(::mkdir(fontDir.c_str(), 0700), 0);
        fontPath = fontDir + "/Reencoded.t1";
        writeFile(fontPath, t1);
        afmPath = fontDir + "/Reencoded.afm";
        afmText = readFile(std::string(UrwDir) + "/NimbusSans-Regular.afm");
        writeFile(afmPath, afmText);
        // A Fontmap of the user's beside the font is never touched.
        writeFile(fontDir + "/Fontmap", "/Mine (mine.pfb);\n");
        ASSERT_EQ(::mkdir((dir.file("tmp")).c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((dir.file("nogs")).c_str(), 0700), 0);
    }

    // TMPDIR is set just for the call, so a Fontmap directory that survives it is found in the
    // private tmp directory.
    int convert() {
        ScopedEnv tmp("TMPDIR", dir.file("tmp"));
        return MetricConverter::ConvertEncoding(DirEntry(String(afmPath)), DirEntry(String(fontPath)));
    }

    void expectCodes(const std::map<int, std::string>& expected) {
        int rc = -1;
        FontInfoPtr result = parsePath(afmPath, rc);
        ASSERT_EQ(rc, AfmOk);
        EXPECT_EQ(codesOf(*result), expected);
        FontInfoPtr original = parseText(afmText, rc);
        for (int i = 0; i < result->numOfChars; ++i) {
            // Matching goes by name, because the codes have changed while widths and boxes must
            // not.
            CharMetricInfo* o = kestrel::findCharMetric(original->cmi, original->numOfChars, result->cmi[i].name);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(result->cmi[i].wx, o->wx) << o->name;
            EXPECT_EQ(0, std::memcmp(&result->cmi[i].charBBox, &o->charBBox, sizeof(BBox))) << o->name;
        }
        EXPECT_EQ(result->numOfPairs, original->numOfPairs);
        EXPECT_STREQ(result->gfi->fontName, "NimbusSans-Regular");
    }

    // A swap file left beside the AFM file would raise the count above 3.
    void expectNoLeftovers() {
        EXPECT_TRUE(listDir(dir.file("tmp")).empty()) << "temporary Fontmap directory left behind";
        EXPECT_EQ(readFile(fontDir + "/Fontmap"), "/Mine (mine.pfb);\n");
        EXPECT_EQ(listDir(fontDir).size(), 3u);  // font, AFM file, the user's Fontmap
    }

    TempDir dir;
    std::string fontDir, fontPath, afmPath, afmText;
    std::map<int, std::string> byFile, byGs;
};

TEST_F(ReencodedFont, GhostscriptGivesTheEncoding) {
    // byGs and byFile differ, so matching byGs shows that Ghostscript's answer is preferred to the
    // scan of the file.
    ASSERT_EQ(convert(), MetricOk);
    expectCodes(byGs);
    expectNoLeftovers();
}

TEST_F(ReencodedFont, WithoutGhostscriptTheFontFileGivesIt) {
    ScopedEnv path("PATH", dir.file("nogs"));
    // The rewritten file keeps the old one's permission bits.
    ASSERT_EQ(::chmod(afmPath.c_str(), 0600), 0);
    ASSERT_EQ(convert(), MetricOk);
    expectCodes(byFile);
    expectNoLeftovers();
    struct stat st {};
    ASSERT_EQ(::stat(afmPath.c_str(), &st), 0);
    // The mask drops the file type bits. A file newly made under the common umask of 022 would
    // have 0644 instead.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Ghostscript cannot load this file (it is no font), and for a missing file it
// would substitute Courier: neither may give the result.
TEST(ConvertEncoding, FontGhostscriptCannotLoadFallsBackToTheFile) {
    TempDir dir;
    std::string afm = dir.file("codes.afm");
    writeFile(afm, readFile(fixture("codes.afm")));
    ASSERT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(afm)), DirEntry(String(fixture("codes.pfa")))),
              MetricOk);
    int rc = -1;
    FontInfoPtr fi = parsePath(afm, rc);
    ASSERT_EQ(rc, AfmOk);
    EXPECT_EQ(codesOf(*fi), (std::map<int, std::string>{{32, "space"}, {65, "A"}, {66, "B"}}));

    std::string before = readFile(afm);
    EXPECT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(afm)), DirEntry(String(dir.file("missing.pfb")))),
              MetricCannotRead);
    EXPECT_EQ(readFile(afm), before);
}

// An AFM file with the ending of a swap file would collide with the conversion's own output, so
// the call is refused, with the text intact and no second file beside it.
TEST(ConvertEncoding, FileNamedLikeTheSwapFilesIsLeftAlone) {
    const std::string text = readFile(fixture("codes.afm"));
    for (const char* name : {"codes.tmp", "codes.tp2"}) {
        TempDir dir;
        writeFile(dir.file(name), text);
        EXPECT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(dir.file(name))), DirEntry(String(fixture("codes.pfa")))),
                  MetricCannotWrite)
            << name;
        EXPECT_EQ(readFile(dir.file(name)), text) << name;
        EXPECT_EQ(listDir(dir.path()), std::vector<std::string>{name});
    }
}

TEST(ConvertEncoding, FailuresLeaveTheAfmFileUnchanged) {
    TempDir dir;
    ScopedEnv path("PATH", dir.path());  // no Ghostscript: only the font file counts
    std::string afm = dir.file("font.afm");
    const std::string afmText = readFile(fixture("codes.afm"));
    struct Case { const char* what; std::string font; std::string afmContent; int rc; };
    // The third AFM text announces three characters and then ends, which the parser has to refuse.
    const std::vector<Case> cases = {
        {"font without /Encoding", fixture("noencoding.pfa"), afmText, MetricUnusableInput},
        {"encoding by name only", std::string(UrwDir) + "/NimbusSans-Regular.t1", afmText, MetricUnusableInput},
        {"AFM file not parsable", fixture("codes.pfa"), "StartFontMetrics 2.0\nStartCharMetrics 3\n",
         MetricUnusableInput},
    };
    for (const Case& c : cases) {
        writeFile(afm, c.afmContent);
        EXPECT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(afm)), DirEntry(String(c.font))), c.rc) << c.what;
        EXPECT_EQ(readFile(afm), c.afmContent) << c.what;
        // A count of 1 is the AFM file alone, with no swap file left.
        EXPECT_EQ(listDir(dir.path()).size(), 1u) << c.what;
    }
    ::unlink(afm.c_str());
    EXPECT_EQ(MetricConverter::ConvertEncoding(DirEntry(String(afm)), DirEntry(String(fixture("codes.pfa")))),
              MetricCannotRead);
}

}  // namespace
