/*
 * Checks path handling, whole-file replacement, directory listing, temporary files and wildcard
 * matching, using real files where the disk matters. The calls that copy, replace and delete files
 * answer 0 for success and something else for failure. Tests that write through a temporary count
 * the directory entries afterwards, which shows whether one was left behind.
 */
#include "platform/tools/Dir.hpp"
#include "platform/tools/DirEntry.hpp"
#include "platform/tools/WildCard.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

// A private directory as the DirEntry the tests build names on.
struct TempDir {
    // dir must stay above path: members are initialised in the order declared, and path reads
    // dir.path().
    testfiles::TempDir dir;
    DirEntry path{String(dir.path())};
};

// The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on. Existing content is overwritten.
void writeFile(const DirEntry& f, const std::string& text) {
    std::ofstream(f.GetFull().str()) << text;
}

// Reads raw bytes, blanks and line ends included. A file that cannot be opened gives an empty
// string, just like an empty file.
std::string readFile(const DirEntry& f) {
    std::ifstream in(f.GetFull().str());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(DirEntry, NameParts) {
    DirEntry d(String("/usr/share/fonts//Times.afm"));
    EXPECT_EQ(d.GetFull(), "/usr/share/fonts/Times.afm");
    EXPECT_EQ(d.GetName(), "Times.afm");
    EXPECT_EQ(d.GetBase(), "Times");
    EXPECT_EQ(d.GetExtension(), "afm");
    EXPECT_EQ(d.GetPath().GetFull(), "/usr/share/fonts");
    d.SetExtension("tmp");
    EXPECT_EQ(d.GetFull(), "/usr/share/fonts/Times.tmp");
    DirEntry bare(String("README"));
    EXPECT_EQ(bare.GetExtension(), "");
    bare.SetExtension("PPD");
    EXPECT_EQ(bare.GetFull(), "README.PPD");
    // The root is its own parent, and a leading dot starts a name, not an extension.
    EXPECT_EQ(DirEntry(String("/")).GetPath().GetFull(), "/");
    EXPECT_EQ(DirEntry(String(".hidden")).GetExtension(), "");
}

TEST(DirEntry, ToAbsResolvesDotsAgainstTheWorkingDirectory) {
    DirEntry d(String("/a/b/../c/./d"));
    ASSERT_TRUE(d.ToAbs());
    EXPECT_EQ(d.GetFull(), "/a/c/d");
    // b/.. and . are gone, which leaves a, c and d: three levels, indexed from zero.
    EXPECT_EQ(d.Level(), 3u);
    EXPECT_EQ(d[1], "c");
    DirEntry rel(String("x"));
    rel.ToAbs();
    EXPECT_EQ(rel.GetFull(), (DirEntry::CurrentDir() + "x").GetFull());
    // Going up from the root stays at the root.
    EXPECT_EQ(DirEntry(String("/../..")).Abs().GetFull(), "/");
}

TEST(DirEntry, CopyToReplacesTargetWholeOrNotAtAll) {
    TempDir tmp;
    DirEntry src = tmp.path + "src.ppd";
    DirEntry dst = tmp.path + "dst.PPD";
    writeFile(src, "*PPD-Adobe: \"4.3\"\n");
    writeFile(dst, "old");
    EXPECT_EQ(src.CopyTo(dst), 0);
    EXPECT_EQ(readFile(dst), "*PPD-Adobe: \"4.3\"\n");

    // A missing source leaves the target as it was and no temporary behind.
    EXPECT_NE((tmp.path + "missing").CopyTo(dst), 0);
    EXPECT_EQ(readFile(dst), "*PPD-Adobe: \"4.3\"\n");
    // Only the source and the target; a leftover temporary would make three.
    EXPECT_EQ(Dir(tmp.path).Count(), 2u);
}

// A writer that fails half-way leaves the file as it was and no temporary;
// its failure is the answer.
TEST(DirEntry, ReplaceWithRenamesOnlyWhatWasWrittenWhole) {
    TempDir tmp;
    DirEntry file = tmp.path + "driver.PPD";
    writeFile(file, "old");
    // The writer gets an open descriptor, and its return value decides: nonzero drops the four
    // bytes written and comes back unchanged from ReplaceWith, zero puts the new content in place.
    EXPECT_EQ(file.ReplaceWith([](const UniqueFd& out) {
                  EXPECT_EQ(out.WriteAll("half", 4), 0);
                  return EBADMSG;
              }),
              EBADMSG);
    EXPECT_EQ(readFile(file), "old");
    EXPECT_EQ(Dir(tmp.path).Count(), 1u);
    EXPECT_EQ(file.ReplaceWith([](const UniqueFd& out) { return out.WriteAll("new", 3); }), 0);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(Dir(tmp.path).Count(), 1u);
}

TEST(DirEntry, MoveKillAndListing) {
    TempDir tmp;
    writeFile(tmp.path + "b.PS", "b");
    writeFile(tmp.path + "a.PPD", "a");
    (tmp.path + "sub").MakeDir();
    Dir listing(tmp.path);
    ASSERT_EQ(listing.Count(), 3u);
    // Sorted by name: a.PPD comes first although it was written after b.PS.
    EXPECT_EQ(listing[0].GetName(), "a.PPD");
    EXPECT_EQ(listing[2].GetName(), "sub");
    EXPECT_TRUE(FileStat(listing[2]).IsKind(FSYS_KIND_DIR));
    EXPECT_TRUE(FileStat(listing[0]).IsKind(FSYS_KIND_FILE));
    EXPECT_FALSE(FileStat(tmp.path + "none").Exists());
    EXPECT_TRUE(FileStat(tmp.path + "*.PS").IsKind(FSYS_KIND_WILD));

    EXPECT_EQ((tmp.path + "a.PPD").MoveTo(tmp.path + "c.PPD"), 0);
    EXPECT_TRUE((tmp.path + "c.PPD").Exists());
    EXPECT_EQ((tmp.path + "c.PPD").Kill(), 0);
    EXPECT_NE((tmp.path + "c.PPD").Kill(), 0);
    EXPECT_EQ((tmp.path + "sub").Kill(), 0);
}

TEST(DirEntry, TempNamesAreUniqueAndFree) {
    DirEntry a = DirEntry::TempName();
    // a is put on disk before b is asked for, so that b has a taken name to avoid. No TempDir
    // holds it here, so the test deletes it itself.
    writeFile(a, "x");
    DirEntry b = DirEntry::TempName();
    EXPECT_FALSE(a == b);
    EXPECT_FALSE(b.Exists());
    a.Kill();
}

// The file is made with its name: private, open, of its own name, and no
// file of that name can have been there before.
TEST(DirEntry, CreateTempFileMakesAPrivateFileOfANewName) {
    TempDir tmp;
    DirEntry a, b;
    UniqueFd fa, fb;
    ASSERT_EQ(DirEntry::CreateTempFile(a, fa, "ps", &tmp.path), 0);
    ASSERT_EQ(DirEntry::CreateTempFile(b, fb, "ps", &tmp.path), 0);
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.GetPath(), tmp.path);
    EXPECT_EQ(a.GetExtension(), "ps");
    struct stat st {};
    ASSERT_EQ(::fstat(fa.Get(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Written through the descriptor and read back by name: both must mean the same file.
    ASSERT_EQ(::write(fa.Get(), "x", 1), 1);
    EXPECT_EQ(readFile(a), "x");

    DirEntry missing = tmp.path + "missing";
    DirEntry c;
    UniqueFd fc;
    EXPECT_EQ(DirEntry::CreateTempFile(c, fc, String(), &missing), ENOENT);
    EXPECT_FALSE(fc.IsValid());
}

TEST(WildCard, PatternsAndAlternatives) {
    // sep splits the pattern into alternatives, one of which has to match; the cases with 0 use a
    // single pattern. x.pfb fails *.afm but fits *.pfb. In a*b*c the name aXbYbZc fits with X and
    // YbZ for the stars, while aXbYbZ has no c to end on.
    struct Case { const char* pattern; char sep; const char* name; bool match; };
    const Case cases[] = {
        {"*", 0, "anything", true},      {"*.afm", 0, "Times.afm", true},
        {"*.afm", 0, "Times.AFM", false}, {"?.ps", 0, "a.ps", true},
        {"?.ps", 0, "ab.ps", false},      {"*.afm;*.pfb", ';', "x.pfb", true},
        {"*.afm;*.pfb", ';', "x.pfa", false}, {"a*b*c", 0, "aXbYbZc", true},
        {"a*b*c", 0, "aXbYbZ", false},   {"", 0, "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WildCard(c.pattern, c.sep).Matches(c.name), c.match) << c.pattern << " vs " << c.name;
    }
}
