// Compressed PPD files: the name scan of a gzip archive and its installation
// decompressed, over Debian's own compressed PPDs and real PPDs compressed
// here, and over archives that are cut short, damaged or no archive at all.

#include "platform/printer/PPDArchive.hpp"
#include "platform/printer/PPDParser.hpp"

#include "support/Gzip.hpp"
#include "support/PpdCorpus.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using testfiles::gzipped;
using testfiles::readFile;
using testfiles::writeFile;

namespace {

// Debian's compressed PPDs (printer-driver-hpijs), as installed.
std::string debianArchive(const char* name) { return testfiles::testData(std::string("ppd/compressed/") + name); }

String scan(const std::string& path) { return PPDParser::getPPDPrinterName(String(path)); }

std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class PPDArchive : public ::testing::Test {
protected:
    testfiles::TempDir dir{"kestrel-ppdgz"};
    // Inflates source into dir/out.PPD; answers inflateFile's result.
    int install(const std::string& source, std::size_t limit = ppd::kMaxTotalSize) {
        why.clear();
        return ppd::inflateFile(source, DirEntry(String(target())), why, limit);
    }
    std::string target() const { return dir.file("out.PPD"); }
    std::string why;
};

}  // namespace

TEST(PPDArchiveName, OnlyANameEndingInGzIsCompressed) {
    EXPECT_TRUE(ppd::isCompressed("/a/x.ppd.gz"));
    EXPECT_TRUE(ppd::isCompressed("X.PPD.GZ"));
    EXPECT_TRUE(ppd::isCompressed("x.Gz"));
    EXPECT_FALSE(ppd::isCompressed("x.ppd"));
    EXPECT_FALSE(ppd::isCompressed("x.gzip"));
    EXPECT_FALSE(ppd::isCompressed("gz"));
    EXPECT_FALSE(ppd::isCompressed("/a.gz/x.ppd"));
}

// A compressed PPD states the name its text states, and installs as exactly
// that text: Debian's archives, and real PPDs from the driver packages and
// the fixtures compressed here (one of them in two gzip members).
TEST_F(PPDArchive, ACompressedDriverHasTheNameAndTextOfThePlainOne) {
    struct Case { std::string what, archive, text; String name; };
    std::vector<Case> cases = {
        {"Debian's fax driver", debianArchive("HP-Fax-hpijs.ppd.gz"),
         testfiles::gunzipped(debianArchive("HP-Fax-hpijs.ppd.gz")), String("HP Fax hpijs")},
        {"Debian's second fax driver", debianArchive("HP-Fax2-hpijs.ppd.gz"),
         testfiles::gunzipped(debianArchive("HP-Fax2-hpijs.ppd.gz")), String("HP Fax2 hpijs")},
    };
    std::vector<std::string> plain = {testfiles::testData("ppd/basic.ppd")};
    for (const std::string& f : kestrel::test::PpdCorpus::cached(2)) {
        if (plain.size() == 4) break;
        plain.push_back(f);
    }
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const std::string text = readFile(plain[i]);
        const std::string archive = dir.file("plain" + std::to_string(i) + (i % 2 ? ".PPD.GZ" : ".ppd.gz"));
        writeFile(archive, gzipped(text));
        cases.push_back({plain[i], archive, text, scan(plain[i])});
    }
    // Two members one after the other hold one text, as gzip reads them.
    const std::string basic = readFile(plain[0]);
    const std::size_t half = basic.size() / 2;
    writeFile(dir.file("members.ppd.gz"), gzipped(basic.substr(0, half)) + gzipped(basic.substr(half)));
    cases.push_back({"two members", dir.file("members.ppd.gz"), basic, scan(plain[0])});

    for (const Case& c : cases) {
        ASSERT_FALSE(c.name.IsEmpty()) << c.what;
        EXPECT_EQ(scan(c.archive), c.name) << c.what;
        EXPECT_EQ(install(c.archive), 0) << c.what << ": " << why;
        EXPECT_EQ(readFile(target()), c.text) << c.what;
        // The installed text is catalogued under the same name.
        EXPECT_EQ(scan(target()), c.name) << c.what;
    }
}

// The scan inflates the start of an archive only: an archive whose first
// page is sound and whose rest is rubbish still states its name, though it
// cannot be installed.
TEST_F(PPDArchive, TheNameScanReadsOnlyTheStartOfAnArchive) {
    std::string text = readFile(testfiles::testData("ppd/basic.ppd"));
    // Some 300 KiB of options after the name that compress poorly.
    std::uint32_t seed = 1;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += "*Opt" + std::to_string(seed) + ": \"" + std::to_string(seed >> 3) + "\"\n";
    }
    std::string archive = gzipped(text);
    ASSERT_GT(archive.size(), 40000u);
    for (std::size_t i = 4096; i < archive.size(); ++i) archive[i] = '\xff';
    writeFile(dir.file("x.ppd.gz"), archive);
    EXPECT_EQ(scan(dir.file("x.ppd.gz")), scan(testfiles::testData("ppd/basic.ppd")));
    EXPECT_EQ(install(dir.file("x.ppd.gz")), ppd::kDamagedArchive);
    EXPECT_FALSE(fs::exists(target()));
}

// Every cut of a real archive is refused whole: nothing installed, the
// driver installed before kept, no temporary left; its name scan finds the
// full name or none.
TEST_F(PPDArchive, EveryTruncationIsRefusedAndNeverInstalled) {
    const std::string archive = readFile(debianArchive("HP-Fax-hpijs.ppd.gz"));
    ASSERT_GT(archive.size(), 1000u);
    const std::string cutFile = dir.file("cut.ppd.gz");
    writeFile(target(), "installed\n");
    std::size_t named = 0;
    for (std::size_t cut = 0; cut < archive.size(); ++cut) {
        writeFile(cutFile, archive.substr(0, cut));
        ASSERT_EQ(install(cutFile), ppd::kDamagedArchive) << "cut at " << cut;
        EXPECT_NE(why.find("cut short"), std::string::npos) << "cut at " << cut << ": " << why;
        const String name = scan(cutFile);
        EXPECT_TRUE(name.IsEmpty() || name == "HP Fax hpijs") << "cut at " << cut << ": " << name.str();
        named += !name.IsEmpty();
    }
    // The name stands in the first third of the text: most cuts still state it.
    EXPECT_GT(named, archive.size() / 2);
    EXPECT_EQ(readFile(target()), "installed\n");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"cut.ppd.gz", "out.PPD"}));
}

TEST_F(PPDArchive, DamagedArchivesAndOnesTooLargeAreRefused) {
    const std::string archive = readFile(debianArchive("HP-Fax2-hpijs.ppd.gz"));
    const std::string text = testfiles::gunzipped(debianArchive("HP-Fax2-hpijs.ppd.gz"));
    auto flipped = [&](std::size_t at) {
        std::string a = archive;
        a[at] = static_cast<char>(a[at] ^ 0x55);
        return a;
    };
    struct Case { const char* what; std::string bytes; std::size_t limit; int rc; bool named; };
    const std::vector<Case> cases = {
        {"no gzip archive at all", text, ppd::kMaxTotalSize, ppd::kDamagedArchive, false},
        {"an empty file", "", ppd::kMaxTotalSize, ppd::kDamagedArchive, false},
        {"a wrong check sum", flipped(archive.size() - 8), ppd::kMaxTotalSize, ppd::kDamagedArchive, true},
        {"a wrong length", flipped(archive.size() - 1), ppd::kMaxTotalSize, ppd::kDamagedArchive, true},
        {"damaged data", flipped(archive.size() - 20), ppd::kMaxTotalSize, ppd::kDamagedArchive, true},
        {"rubbish after the archive", archive + "rubbish", ppd::kMaxTotalSize, ppd::kDamagedArchive, true},
        {"a second member cut short", archive + archive.substr(0, 100), ppd::kMaxTotalSize, ppd::kDamagedArchive,
         true},
        {"a text of exactly the limit", archive, text.size(), 0, true},
        {"a text one byte past the limit", archive, text.size() - 1, ppd::kDamagedArchive, true},
    };
    for (const Case& c : cases) {
        fs::remove(target());
        writeFile(dir.file("x.ppd.gz"), c.bytes);
        EXPECT_EQ(install(dir.file("x.ppd.gz"), c.limit), c.rc) << c.what << ": " << why;
        if (c.rc == 0) {
            EXPECT_EQ(readFile(target()), text) << c.what;
        } else {
            EXPECT_NE(why.find(dir.file("x.ppd.gz")), std::string::npos) << c.what << ": " << why;
            EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"x.ppd.gz"})) << c.what;
        }
        // The scan stops at the name, before the damage.
        EXPECT_EQ(scan(dir.file("x.ppd.gz")), c.named ? String("HP Fax2 hpijs") : String()) << c.what;
    }
    // A missing archive is no damaged one: its errno comes back.
    EXPECT_EQ(install(dir.file("missing.ppd.gz")), ENOENT);
}

// An archive that inflates to more than 64 MiB (a few hundred KiB packed)
// is refused without being written out; with no name at its start the scan
// stops at the same limit and finds none.
TEST_F(PPDArchive, AnArchiveInflatingPastTheLimitIsRefused) {
    const std::string head = "*PPD-Adobe: \"4.3\"\n";
    std::string text = head;
    text.reserve(ppd::kMaxTotalSize + 4096);
    const std::string line = "*% filler filler filler filler filler filler filler filler filler\n";
    while (text.size() <= ppd::kMaxTotalSize) text += line;
    text += "*NickName: \"Late\"\n";
    writeFile(dir.file("bomb.ppd.gz"), gzipped(text, 1));
    text.clear();
    text.shrink_to_fit();
    EXPECT_LT(fs::file_size(dir.file("bomb.ppd.gz")), std::uintmax_t(1) << 20);
    EXPECT_EQ(install(dir.file("bomb.ppd.gz")), ppd::kDamagedArchive);
    EXPECT_NE(why.find("64 MiB"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(scan(dir.file("bomb.ppd.gz")), String());
}
