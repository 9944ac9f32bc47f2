/*
 * Edits small font list files through UnxScriptFile and compares the text on disk afterwards. Each
 * edit runs in a block of its own, because the changed lines reach the disk when the object goes
 * out of scope. A table of cases pins down how the cursor, entry numbers and comment lines
 * interact, and further tests cover long lines, file permissions, a missing file and a failing
 * write.
 */
#include "fonts/UnxScriptFile.hpp"

#include "fonts/FontsTestSupport.hpp"
#include "support/CapturedStderr.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace fontstest;

namespace {

// One row of the table: the file holds before, edit runs on it, then the string edit returns must
// equal log and the file must equal after.
struct EditCase {
    const char* what;
    std::string before;
    // Edits the file and tells what it saw, for the expected log.
    std::function<std::string(UnxScriptFile&)> edit;
    std::string log;
    std::string after;
};

std::string walk(UnxScriptFile& f) {
    std::string seen;
    // Lines keep their newline, so an empty String can only mean that the walk is over.
    for (String line = f.First(); !line.IsEmpty(); line = f.Next()) seen += line.str();
    return seen;
}

class UnxScriptFileTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string path = dir.file("psstd.fonts");
};

TEST_F(UnxScriptFileTest, WalkingAndEditingFollowTheCursorRules) {
    const EditCase cases[] = {
        {"a file of comments only has no first entry; its comments are written back",
         "#a\n#b\n",
         [](UnxScriptFile& f) { std::string s = f.First().str(); f.Append("x\n"); return s; },
         "", "#a\n#b\nx\n"},
        {"walking stops on entries only and replaces exactly the lines walked",
         "#c\na\n#d\nb\n",
         [](UnxScriptFile& f) {
             std::string seen;
             for (String l = f.First(); !l.IsEmpty(); l = f.Next()) {
                 seen += l.str();
                 // NoEntry picks the line the cursor is on. The new text takes its newline from l,
                 // so "a\n" becomes "Ra\n" and the walk goes on from there.
                 f.Replace("R" + l, UnxScriptFile::NoEntry);
             }
             return seen;
         },
         "a\nb\n", "#c\nRa\n#d\nRb\n"},
        {"a text appended without newline joins the next appended text",
         "a\n",
         [](UnxScriptFile& f) { f.Append("x"); f.Append("y\n"); return std::string(); },
         "", "a\nxy\n"},
        {"removing by text removes every equal line, adjacent ones too, and a comment by its text",
         "a\nb\nb\n#c\nb\n#d\n",
         [](UnxScriptFile& f) {
             // The first call takes out all three "b\n" lines, the second the comment "#d\n". Text
             // is matched with its newline, and comments count here although a walk passes over
             // them.
             const bool removed = f.Remove(String("b\n")) && f.Remove(String("#d\n"));
             return std::string(removed ? "1" : "0") + walk(f);
         },
         "1a\n", "a\n#c\n"},
        {"removing by text that is nowhere removes nothing",
         "a\n",
         [](UnxScriptFile& f) { return std::string(f.Remove(String("a")) ? "1" : "0"); },
         "0", "a\n"},
        {"an entry number past the entries removes nothing and keeps the cursor",
         "a\nb\nc\n",
         [](UnxScriptFile& f) {
             f.First();
             f.Next();
             // The entries are numbered 0 to 2, so 5 matches none. The cursor stays on b and the
             // next entry is still c.
             const bool removed = f.Remove(5);
             return std::string(removed ? "1" : "0") + f.Next().str();
         },
         "0c\n", "a\nb\nc\n"},
        {"entry numbers count entries only",
         "#x\na\n#y\nb\nc\n",
         [](UnxScriptFile& f) {
             // Numbers start at 0 and skip comments: a is 0, b is 1, c is 2. Once b is gone c
             // moves up to 1, which is why the same number replaces it in the next call.
             f.Remove(1);
             f.Replace("C\n", 1);
             return std::string();
         },
         "", "#x\na\n#y\nC\n"},
        {"after removing the current line the walk goes on with the entry after it",
         "a\nb\nc\nd\n",
         [](UnxScriptFile& f) {
             std::string seen;
             for (String l = f.First(); !l.IsEmpty(); l = f.Next()) {
                 seen += l.str();
                 // With b removed, Next must give c. A cursor moved on too far would skip c, and
                 // the log would show it missing.
                 if (l == "b\n") f.Remove(UnxScriptFile::NoEntry);
             }
             return seen;
         },
         "a\nb\nc\nd\n", "a\nc\nd\n"},
        {"after removing the first entry the walk goes on with the one after it",
         "#h\na\nb\nc\n",
         [](UnxScriptFile& f) {
             std::string seen;
             for (String l = f.First(); !l.IsEmpty(); l = f.Next()) {
                 seen += l.str();
                 // a and b are removed while they are current, the first of them with just a
                 // comment before it. The last entry is kept, so the walk ends in the ordinary
                 // way.
                 if (l != "c\n") f.Remove(UnxScriptFile::NoEntry);
             }
             return seen;
         },
         "a\nb\nc\n", "#h\nc\n"},
        {"the current line before any walk is no comment to remove or replace",
         "#h\na\n",
         [](UnxScriptFile& f) {
             // First has not been called, so there is no current entry. Both calls must refuse
             // rather than fall on "#h", the first line of the file.
             return std::string(f.Remove(UnxScriptFile::NoEntry) ? "1" : "0") +
                    (f.Replace("x\n", UnxScriptFile::NoEntry) ? "1" : "0");
         },
         "00", "#h\na\n"},
        {"Previous walks back over comments",
         "a\n#b\nc\n",
         [](UnxScriptFile& f) {
             f.First();
             std::string s = f.Next().str();
             // From c the step back passes "#b" and lands on a. One more step finds no entry and
             // gives an empty String, so nothing follows the bar in the log.
             s += f.Previous().str();
             s += "|" + f.Previous().str();
             return s;
         },
         "c\na\n|", "a\n#b\nc\n"},
    };
    for (const EditCase& c : cases) {
        writeFile(path, c.before);
        std::string log;
        {
            // The object must be gone before the file is read back below, as its destructor does
            // the writing.
            UnxScriptFile f(path);
            log = c.edit(f);
        }
        EXPECT_EQ(log, c.log) << c.what;
        EXPECT_EQ(readFile(path), c.after) << c.what;
    }
    // No helper file may be left beside the edited one after the writes.
    EXPECT_EQ(afmtest::listDir(dir.path()), std::vector<std::string>{"psstd.fonts"});
}

TEST_F(UnxScriptFileTest, LongLinesAreHeldInPiecesAndWrittenBackUnchanged) {
    // The first line has 3001 characters with its newline and splits into 2047 + 954. The text
    // "last" has no newline and makes the third piece.
    const std::string text = std::string(3000, 'x') + "\nlast";
    writeFile(path, text);
    {
        UnxScriptFile f(path);
        ASSERT_EQ(f.GetLines().size(), 3u);
        EXPECT_EQ(f.GetLines()[0].Len(), 2047u);
        EXPECT_EQ(f.GetLines()[1].Len(), 954u);  // 953 characters and the newline
        EXPECT_EQ(f.GetLines()[2], "last");
        // This ends the line "last", so the file grows by exactly one newline and the long line
        // must come back joined.
        f.Append("\n");
    }
    EXPECT_EQ(readFile(path), text + "\n");
}

TEST_F(UnxScriptFileTest, OnlyAFileTheUserMayWriteIsWrittenBack) {
    struct Case {
        const char* what;
        mode_t mode;
        bool foreignOwner;  // owned by another user (needs root to set up)
        bool ownGroup;
        bool writable;
    };
    // The octal digits are owner, group and others. A write bit in any class the user belongs to
    // is enough: with 0464 the owner's digit lacks it, but the group's 6 has it.
    const Case cases[] = {
        {"owner with the owner-write bit", 0644, false, true, true},
        {"owner without the owner-write bit", 0444, false, true, false},
        {"owner without the owner bit but in the group with its bit", 0464, false, true, true},
        {"others-write bit", 0442, false, true, true},
        {"another owner's file, writable for its owner only", 0644, true, false, false},
        {"another owner's file, writable for the group the user is in", 0664, true, true, true},
    };
    for (const Case& c : cases) {
        if (c.foreignOwner && ::geteuid() != 0) continue;  // only root can give a file away
        // Written before the mode is set, since a mode such as 0444 would stop an ordinary user
        // from filling the file.
        writeFile(path, "a\n");
        if (c.foreignOwner) {
            ASSERT_EQ(::chown(path.c_str(), 54321, c.ownGroup ? ::getgid() : 54321), 0);
        }
        ::chmod(path.c_str(), c.mode);
        {
            UnxScriptFile f(path);
            EXPECT_EQ(f.IsWritable(), c.writable) << c.what;
            EXPECT_EQ(f.First(), "a\n") << c.what;  // read all the same
            f.Append("b\n");
        }
        // Where the file is not writable the appended line is dropped and the old text stays.
        EXPECT_EQ(readFile(path), c.writable ? "a\nb\n" : "a\n") << c.what;
        ::unlink(path.c_str());
    }
}

TEST_F(UnxScriptFileTest, AMissingFileIsNeverCreated) {
    {
        UnxScriptFile f(path);
        EXPECT_TRUE(f.First().IsEmpty());
        // The append gives the object something to write, so the check below also covers its
        // destructor.
        f.Append("a\n");
    }
    EXPECT_FALSE(exists(path));
}

TEST_F(UnxScriptFileTest, AWriteThatFailsKeepsTheOldFile) {
    const std::string old = "# standard fonts\na, -misc-a-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n";
    writeFile(path, old);
    // Declared outside the block because the complaint comes when f is destroyed, and it is read
    // after that.
    CapturedStderr err;
    {
        // The disk is full before the new content is written.
        FileSizeLimit full(old.size());
        // Declared after the limit and so destroyed before it: the write still happens under the
        // limit. The new content is 101 bytes longer than old and cannot fit.
        UnxScriptFile f(path);
        f.Append(std::string(100, 'b') + "\n");
    }
    // The old text must be complete, not cut off at the limit.
    EXPECT_EQ(readFile(path), old);
    EXPECT_NE(err.Text().find(path + " cannot be written"), std::string::npos);
}

}  // namespace
