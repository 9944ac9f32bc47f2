// The profile's key index: kept across group switches and edits, it must
// answer what a fresh read of the same bytes answers, and the bytes must be
// those the edits make.

#include "platform/tools/Config.hpp"

#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testfiles::readFile;
using testfiles::TempDir;
using testfiles::writeFile;

namespace {

// Everything a profile says: each group's keys in order with their values,
// and each key's value as found by its name.
std::string contentOf(Config& cfg) {
    // Each key is read by index and by name, so an index that disagrees with the lines shows up:
    // "[a]\nx=1\n" yields "[a] x=1/1" and a line end.
    std::string out;
    // The walk selects each group in turn, so the caller's selection is saved here and restored at
    // the end.
    const String selected = cfg.GetGroup();
    for (std::uint16_t g = 0; g < cfg.GetGroupCount(); ++g) {
        cfg.SetGroup(cfg.GetGroupName(g));
        out += "[" + cfg.GetGroup().str() + "]";
        for (std::uint16_t k = 0; k < cfg.GetKeyCount(); ++k) {
            const String key = cfg.GetKeyName(k);
            out += " " + key.str() + "=" + cfg.ReadKey(k).str() + "/" + cfg.ReadKey(key).str();
        }
        out += "\n";
    }
    cfg.SetGroup(selected);
    return out;
}

// One case: the starting bytes, the edits made on a single Config object, and the exact bytes
// expected after the final Flush.
struct IndexCase {
    const char* what;
    const char* file;
    // Reads between the edits, so that the indices exist when the edits
    // come; "path" is the file, for a case that changes it on disk.
    std::function<void(Config&, const std::string& path)> edits;
    const char* written;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IndexCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.what; }

// The results are dropped; the calls are made for the lookup by name and the count, and they leave
// the group selected for the edit that follows.
void read(Config& cfg, const char* group, const char* key) {
    cfg.SetGroup(group);
    cfg.ReadKey(key);
    cfg.GetKeyCount();
}

const IndexCase kIndexCases[] = {
    {"a key added to an earlier group leaves the later groups' keys found",
     "[a]\nx=1\n\n[b]\ny=2\n",
     [](Config& c, const std::string&) {
         // [b] is read first, so its positions are known when "n" is inserted above it. If they
         // were not moved along, "z" would land on the wrong line.
         read(c, "b", "y");
         read(c, "a", "x");
         c.WriteKey("n", "3");
         c.SetGroup("b");
         c.WriteKey("z", "4");
         c.SetGroup("a");
         c.WriteKey("m", "5");
     },
     "[a]\nx=1\nn=3\nm=5\n\n[b]\ny=2\nz=4\n"},
    {"the last key deleted, then a key added: it goes after the remaining keys, before the comment",
     "[a]\nx=1\ny=2\n; end of a\n[b]\nw=0\n",
     [](Config& c, const std::string&) {
         read(c, "a", "y");
         // The deleted line was the one new keys would follow, so the place for "z" has to move
         // back to behind "x=1".
         c.DeleteKey("y");
         read(c, "b", "w");
         c.SetGroup("a");
         c.WriteKey("z", "3");
         c.WriteKey("x", "9");
     },
     "[a]\nx=9\nz=3\n; end of a\n[b]\nw=0\n"},
    {"a key in the middle deleted: the keys after it move down one index",
     "[a]\nx=1\ny=2\nz=3\n",
     [](Config& c, const std::string&) {
         read(c, "a", "z");
         c.DeleteKey("x");
         // Reads by index between two edits: "y" has moved from index 1 to 0, and writing it must
         // change its own line, not the one now at its old index.
         c.GetKeyName(0);
         c.WriteKey("y", "7");
         c.WriteKey("w", "4");
     },
     "[a]\ny=7\nz=3\nw=4\n"},
    {"a key held twice reads as its first line and is deleted with all its lines, also as the last key",
     "[a]\nx=1\ny=2\nx=3\n",
     [](Config& c, const std::string&) {
         read(c, "a", "x");
         c.DeleteKey("x");
         // With both lines gone this is a new key, so it goes behind "y" instead of back to the
         // first line.
         c.WriteKey("x", "4");
     },
     "[a]\ny=2\nx=4\n"},
    {"a group held twice: keys go to its first occurrence; deleting it removes both, later groups still found",
     "[a]\nx=1\n[b]\ny=2\n[a]\nx=5\nq=6\n[c]\nz=3\n",
     [](Config& c, const std::string&) {
         read(c, "c", "z");
         read(c, "a", "q");
         c.WriteKey("n", "7");
         read(c, "b", "y");
         // Takes the "n" just written with it, so n=7 is missing from the expected bytes. The
         // later write to "a" makes a new group at the end, set off by an empty line.
         c.DeleteGroup("a");
         c.SetGroup("c");
         c.WriteKey("z", "8");
         c.SetGroup("a");
         c.WriteKey("n", "9");
     },
     "[b]\ny=2\n[c]\nz=8\n\n[a]\nn=9\n"},
    {"the selected group stays selected when a group before it is deleted",
     "[a]\nx=1\n[b]\ny=2\n",
     [](Config& c, const std::string&) {
         read(c, "b", "y");
         c.DeleteGroup("a");
         // Selects the group that is already selected, whose header has moved from the third line
         // to the first; the write has to use the new place.
         c.SetGroup("b");
         c.WriteKey("y", "3");
     },
     "[b]\ny=3\n"},
    {"new groups are found at once, also after switching away and back",
     "[a]\nx=1",
     [](Config& c, const std::string&) {
         read(c, "a", "x");
         c.SetGroup("new");
         c.WriteKey("k", "1");
         c.SetGroup("a");
         // Grows the group above the new one, so the lines of [new] shift before "k2" is added.
         // The file also began without a final line end.
         c.WriteKey("y", "2");
         c.SetGroup("new");
         c.WriteKey("k2", "2");
     },
     "[a]\nx=1\ny=2\n\n[new]\nk=1\nk2=2\n"},
    {"several keys deleted in one pass, missing ones passed over",
     "[a]\nv=0\nw=1\nx=2\ny=3\nz=4\n",
     [](Config& c, const std::string&) {
         read(c, "a", "z");
         // "w" is named twice and "gone" does not exist; neither may cost another key its line.
         c.DeleteKeys({String("w"), String("gone"), String("y"), String("w")});
         c.WriteKey("n", "5");
     },
     "[a]\nv=0\nx=2\nz=4\nn=5\n"},
    {"after another program's save the edits are made again and the keys found in what it wrote",
     "[a]\nx=1\n[b]\ny=2\n",
     [](Config& c, const std::string& path) {
         read(c, "b", "y");
         c.SetGroup("a");
         c.WriteKey("n", "3");
         // Overwrites the file while "n" is still unsaved, with the groups in reverse order. Flush
         // has to place "n" in [a] where it now stands, and "t" has to be readable afterwards.
         writeFile(path, "[b]\ny=2\nt=5\n[a]\nx=1\n");
         c.Flush();
         read(c, "b", "t");
         c.WriteKey("u", "6");
     },
     "[b]\ny=2\nt=5\nu=6\n[a]\nx=1\nn=3\n"},
    // "x=1\r\r" ending a file, or "x=1\r\r\n", reads as the value "1\r": an LF
    // alone after that text would make its CR the line end.
    {"a value ending in CR that ends the file keeps its CR when a group is added after it",
     "[a]\nx=1\r\r",
     [](Config& c, const std::string&) {
         c.SetGroup("new");
         c.WriteKey("k", "1");
     },
     "[a]\nx=1\r\r\n\n[new]\nk=1\n"},
    {"a value ending in CR that ends the file keeps its CR when a key is added after it",
     "[a]\nx=1\r\r",
     [](Config& c, const std::string&) {
         read(c, "a", "x");
         c.WriteKey("y", "2");
     },
     "[a]\nx=1\r\r\ny=2\n"},
    {"a value ending in CR keeps its CR LF when the line ends are set to LF",
     "[a]\r\nx=1\r\r\ny=2\r\n",
     [](Config& c, const std::string&) { c.SetLineEnd(ConfigLineEnd::LF); },
     "[a]\nx=1\r\r\ny=2\n"},
};

class ConfigIndexTest : public testing::TestWithParam<IndexCase> {};

TEST_P(ConfigIndexTest, AnswersAsAFreshReadOfItsBytes) {
    const IndexCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("Xpdefaults");
    writeFile(path, c.file);
    Config cfg{String(path)};
    c.edits(cfg, path);
    // The save comes before the fresh object is made, since that one reads only what is on disk.
    ASSERT_TRUE(cfg.Flush());
    EXPECT_EQ(readFile(path), c.written);
    Config fresh{String(path)};
    // cfg answers from the state it kept through the edits, fresh from a new read, so a stale
    // index differs here even when the bytes are right.
    EXPECT_EQ(contentOf(cfg), contentOf(fresh));
}

// Test names allow no spaces or punctuation, so the cases are numbered; a failure shows the
// description through PrintTo.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigIndexTest, testing::ValuesIn(kIndexCases),
                         [](const testing::TestParamInfo<IndexCase>& p) { return "case" + std::to_string(p.index); });

}  // namespace
