#include "platform/tools/Config.hpp"

#include "support/ChildProcess.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using testfiles::readFile;
using testfiles::TempDir;
using testfiles::writeFile;

namespace {

std::string copyFixture(const TempDir& dir, const std::string& name) {
    std::string target = dir.file("Xpdefaults");
    writeFile(target, readFile(testfiles::testData("profile/" + name)));
    return target;
}

ino_t inodeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_ino;
}

std::string replaced(std::string text, const std::string& what, const std::string& with) {
    std::size_t p = text.find(what);
    EXPECT_NE(p, std::string::npos) << what;
    if (p != std::string::npos) text.replace(p, what.size(), with);
    return text;
}

}  // namespace

TEST(ConfigRead, GroupsKeysAndIndicesInFileOrder) {
    TempDir dir;
    std::string path = copyFixture(dir, "crlf-with-comments.Xpdefaults");
    Config cfg{String(path)};
    ASSERT_TRUE(cfg.WasRead());

    cfg.SetGroup("devices");
    ASSERT_EQ(cfg.GetKeyCount(), 2u);  // comments and the line without '=' are not keys
    EXPECT_EQ(cfg.GetKeyName(0), "Laser");
    EXPECT_EQ(cfg.GetKeyName(1), "Color");  // blanks around key and value are not part of them
    EXPECT_EQ(cfg.ReadKey(1), "KESTREL_COLOR PostScript,lp1");
    EXPECT_EQ(cfg.ReadKey("Color"), "KESTREL_COLOR PostScript,lp1");
    EXPECT_EQ(cfg.GetKeyName(2), "");
    EXPECT_EQ(cfg.ReadKey(std::uint16_t{2}), "");
    EXPECT_EQ(cfg.ReadKey("Missing"), "");
    EXPECT_EQ(cfg.ReadKey("Missing", "fallback"), "fallback");
    EXPECT_EQ(cfg.ReadKey("laser"), "");  // letter case counts

    cfg.SetGroup("no-such-group");
    EXPECT_EQ(cfg.GetKeyCount(), 0u);
    EXPECT_EQ(cfg.ReadKey("Laser"), "");

    ASSERT_EQ(cfg.GetGroupCount(), 4u);
    EXPECT_EQ(cfg.GetGroupName(0), "windows");
    EXPECT_EQ(cfg.GetGroupName(2), "vendor-extension");
    EXPECT_EQ(cfg.GetGroupName(3), "ports");
    EXPECT_EQ(cfg.GetLineEnd(), ConfigLineEnd::CRLF);
}

// Unchanged profiles are not rewritten at all; a changed one differs from
// the file it was read from only in the lines the operations touched.
class ConfigRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(ConfigRoundTrip, UnchangedProfileIsNotRewritten) {
    TempDir dir;
    std::string path = copyFixture(dir, GetParam());
    std::string before = readFile(path);
    ino_t inode = inodeOf(path);
    {
        Config cfg{String(path)};
        cfg.SetGroup("devices");
        cfg.WriteKey(cfg.GetKeyName(0), cfg.ReadKey(std::uint16_t{0}));  // same value: no change
        EXPECT_FALSE(cfg.IsModified());
        EXPECT_TRUE(cfg.Flush());
    }
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(inodeOf(path), inode);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ConfigRoundTrip,
                         testing::Values("crlf-with-comments.Xpdefaults", "lf-no-final-newline.Xpdefaults"));

TEST(ConfigWrite, ChangesOnlyTheTouchedLinesAndKeepsTheirLineEnds) {
    TempDir dir;
    std::string path = copyFixture(dir, "crlf-with-comments.Xpdefaults");
    std::string before = readFile(path);
    {
        Config cfg{String(path)};
        cfg.SetGroup("devices");
        ASSERT_TRUE(cfg.WriteKey("Color", "KESTREL_COLOR PostScript,lp0"));
        ASSERT_TRUE(cfg.WriteKey("Office", "KESTREL_OFFICE PostScript,lp1"));
        cfg.SetGroup("ports");
        cfg.DeleteKey("lp1");
        cfg.SetGroup("new-group");
        cfg.WriteKey("k", "v");
        EXPECT_TRUE(cfg.IsModified());
    }  // destruction writes
    std::string expected = before;
    // Replaced in place as "key=value"; the new key follows the group's last
    // key, before the comment and the line the profile does not understand.
    expected = replaced(expected, "  Color = KESTREL_COLOR PostScript,lp1  \r\n",
                        "Color=KESTREL_COLOR PostScript,lp0\r\nOffice=KESTREL_OFFICE PostScript,lp1\r\n");
    expected = replaced(expected, "lp1=lpr -P lp1\r\n", "");
    expected += "\r\n[new-group]\r\nk=v\r\n";
    EXPECT_EQ(readFile(path), expected);
}

TEST(ConfigWrite, FileWithoutFinalLineEndGainsOneOnlyWhereALineIsAdded) {
    TempDir dir;
    std::string path = copyFixture(dir, "lf-no-final-newline.Xpdefaults");
    std::string before = readFile(path);
    {
        Config cfg{String(path)};
        cfg.SetGroup("ports");
        cfg.WriteKey("q2", "lpr -P q2");
    }
    EXPECT_EQ(readFile(path), before + "\nq2=lpr -P q2\n");
}

TEST(ConfigWrite, DeletedKeysAndGroupsShiftTheRest) {
    TempDir dir;
    Config cfg{String(dir.file("new.ini"))};
    EXPECT_FALSE(cfg.WasRead());
    cfg.SetGroup("g");
    for (const char* k : {"a", "b", "c"}) cfg.WriteKey(k, String("value of ") + k);
    cfg.DeleteKey("b");
    ASSERT_EQ(cfg.GetKeyCount(), 2u);
    EXPECT_EQ(cfg.GetKeyName(1), "c");
    EXPECT_EQ(cfg.ReadKey(std::uint16_t{1}), "value of c");
    cfg.SetGroup("h");
    cfg.WriteKey("x", "1");
    cfg.DeleteGroup("g");
    EXPECT_FALSE(cfg.HasGroup("g"));
    EXPECT_EQ(cfg.GetGroupCount(), 1u);
    ASSERT_TRUE(cfg.Flush());
    EXPECT_EQ(readFile(dir.file("new.ini")), "[h]\nx=1\n");
}

TEST(ConfigWrite, RefusesWhatALineCannotHold) {
    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"", "v"}, {"a=b", "v"}, {"[group]", "v"}, {";comment", "v"}, {"#comment", "v"},
        {" padded", "v"}, {"padded ", "v"}, {"multi\nline", "v"}, {"key", "two\nlines"}, {"key", "cr\r"},
    };
    TempDir dir;
    Config cfg{String(dir.file("p.ini"))};
    cfg.SetGroup("g");
    for (const Case& c : cases) {
        EXPECT_FALSE(cfg.WriteKey(c.key, c.value)) << '"' << c.key << "\" = \"" << c.value << '"';
    }
    // A group its header line would not give back.
    for (const char* group : {"a]b", "two\nlines", " padded", "padded "}) {
        cfg.SetGroup(group);
        EXPECT_FALSE(cfg.WriteKey("key", "v")) << '[' << group << ']';
    }
    EXPECT_FALSE(cfg.IsModified());
    cfg.SetGroup("g");
    EXPECT_TRUE(cfg.WriteKey("a key with blanks inside", "value"));
}

TEST(ConfigWrite, SetLineEndTurnsEveryLine) {
    TempDir dir;
    std::string path = copyFixture(dir, "crlf-with-comments.Xpdefaults");
    std::string before = readFile(path);
    {
        Config cfg{String(path)};
        cfg.SetLineEnd(ConfigLineEnd::LF);
        ASSERT_TRUE(cfg.IsModified());
        ASSERT_TRUE(cfg.Flush());
    }
    std::string expected;
    for (char c : before)
        if (c != '\r') expected += c;
    EXPECT_EQ(readFile(path), expected);
}

// A failed write leaves the old file and says so on standard error.
class ConfigFailedWrite : public testing::Test {
protected:
    // In a child (as given): one edit, a flush that must fail with the file
    // unchanged and no temporary file beside it; then, when again is set,
    // the limit raised and the same edit flushed once more.
    void expectKeptAfterFailedFlush(const std::string& path, const testfiles::ChildOptions& options,
                                    bool again = false) {
        const std::string before = readFile(path);
        const testfiles::ChildRun run = testfiles::runChild(
            [&] {
                Config cfg{String(path)};
                cfg.SetGroup("devices");
                if (!cfg.WriteKey("Added", "X PostScript,q")) return 2;
                if (cfg.Flush()) return 3;
                if (!cfg.IsModified()) return 4;  // the changes are kept in memory
                if (readFile(path) != before) return 5;
                if (testfiles::strayFiles(path, {"second-name"}) != 0) return 6;
                if (!again) return 0;
                struct rlimit lim {};
                ::getrlimit(RLIMIT_FSIZE, &lim);
                lim.rlim_cur = lim.rlim_max;
                ::setrlimit(RLIMIT_FSIZE, &lim);
                return cfg.Flush() ? 0 : 7;  // with room again the same changes go through
            },
            options);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        if (again) {
            EXPECT_NE(readFile(path).find("Added=X PostScript,q"), std::string::npos);
        } else {
            EXPECT_EQ(readFile(path), before);
        }
    }
    TempDir dir;
};

TEST_F(ConfigFailedWrite, FullDiskKeepsTheOldFile) {
    // A file size limit of the file's own length makes a longer content fail
    // the way a full disk does, also for root, whatever the directory's path;
    // the child's messages go through a pipe, which no limit cuts. Both ways
    // of writing: a new file renamed over the old one, and in place (which
    // a second hard link asks for).
    for (bool hardLink : {false, true}) {
        SCOPED_TRACE(hardLink ? "in place" : "replaced");
        TempDir d;
        std::string path = d.file("Xpdefaults");
        writeFile(path, readFile(testfiles::testData("profile/crlf-with-comments.Xpdefaults")));
        if (hardLink) std::filesystem::create_hard_link(path, d.file("second-name"));
        testfiles::ChildOptions limited;
        limited.fileSizeLimit = std::filesystem::file_size(path);
        expectKeptAfterFailedFlush(path, limited, true);
        if (hardLink) {
            EXPECT_EQ(readFile(d.file("second-name")), readFile(path));
        }
    }
}

TEST_F(ConfigFailedWrite, ReadOnlyFileKeepsItsContent) {
    // Root may write read-only files: the editor is another user then.
    if (testfiles::runningAsRoot())
        if (const std::string why = testfiles::editorCannotReachTemporaryFiles(); !why.empty()) GTEST_SKIP() << why;
    std::string path = copyFixture(dir, "crlf-with-comments.Xpdefaults");
    ::chmod(dir.path().c_str(), 0777);
    ::chmod(path.c_str(), 0444);
    expectKeptAfterFailedFlush(path, testfiles::runningAsRoot() ? testfiles::asGroupEditor()
                                                                : testfiles::ChildOptions{});
}

TEST(ConfigFailedWriteNoFile, ParentThatIsAFileFailsLoudly) {
    TempDir dir;
    writeFile(dir.file("plain"), "not a directory\n");
    std::string path = dir.file("plain") + "/Xpdefaults";
    Config cfg{String(path)};
    cfg.SetGroup("g");
    cfg.WriteKey("k", "v");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.Flush());
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    EXPECT_EQ(readFile(dir.file("plain")), "not a directory\n");
}

TEST(ConfigFailedWriteNoFile, UnreadableFileIsNeverWrittenOver) {
    // A directory where the profile should be: it cannot be read, even by
    // root, and must survive the flush.
    TempDir dir;
    std::filesystem::create_directory(dir.file("Xpdefaults"));
    writeFile(dir.file("Xpdefaults/inside"), "x");
    Config cfg{String(dir.file("Xpdefaults"))};
    EXPECT_TRUE(cfg.IsReadFailed());
    cfg.SetGroup("g");
    cfg.WriteKey("k", "v");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(cfg.Flush());
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_EQ(readFile(dir.file("Xpdefaults/inside")), "x");
}

TEST(ConfigFailedWriteNoFile, WritableButUnreadableFileIsNeverWrittenOver) {
    // Regular files that may be written but not read as a profile: only the
    // guard stands between the edits and their content.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        bool asEditor;  // read by another user than the file's owner
    };
    const Case cases[] = {
        {"binary file", [](const std::string& p) { writeFile(p, std::string("[devices]\nA=1\n\0\1\2", 17)); }, false},
        {"larger than a profile can be",
         [](const std::string& p) {
             writeFile(p, "[devices]\nA=1\n");
             std::filesystem::resize_file(p, ConfigFile::MaxSize + 1);
         },
         false},
        {"write-only file",
         [](const std::string& p) {
             writeFile(p, "[devices]\nA=1\n");
             ::chmod(p.c_str(), 0222);
         },
         true},
    };
    const std::string editorCannotReach =
        testfiles::runningAsRoot() ? testfiles::editorCannotReachTemporaryFiles() : std::string();
    for (const Case& c : cases) {
        if (c.asEditor && !editorCannotReach.empty()) {
            std::printf("skipped \"%s\": %s\n", c.what, editorCannotReach.c_str());
            continue;
        }
        TempDir dir;
        ::chmod(dir.path().c_str(), 0777);
        const std::string path = dir.file("Xpdefaults");
        c.make(path);
        const auto size = std::filesystem::file_size(path);
        ::chmod(path.c_str(), 0644);
        const std::string before = readFile(path);
        if (c.asEditor) ::chmod(path.c_str(), 0222);
        testfiles::ChildOptions options;
        if (c.asEditor && testfiles::runningAsRoot()) options = testfiles::asGroupEditor();
        const testfiles::ChildRun run = testfiles::runChild(
            [&] {
                Config cfg{String(path)};
                if (!cfg.IsReadFailed()) return 2;
                cfg.SetGroup("devices");
                cfg.WriteKey("B", "2");
                return cfg.Flush() ? 3 : 0;
            },
            options);
        EXPECT_EQ(run.exitCode, 0) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find("not written over"), std::string::npos) << c.what << ": " << run.err;
        ::chmod(path.c_str(), 0644);
        EXPECT_EQ(std::filesystem::file_size(path), size) << c.what;
        EXPECT_EQ(readFile(path), before) << c.what;
    }
}

TEST(ConfigWrite, SymbolicLinkStaysALink) {
    TempDir dir;
    std::string real = copyFixture(dir, "lf-no-final-newline.Xpdefaults");
    std::filesystem::create_symlink(real, dir.file("link"));
    {
        Config cfg{String(dir.file("link"))};
        cfg.SetGroup("ports");
        cfg.WriteKey("q1", "lp -d other");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
    EXPECT_NE(readFile(real).find("q1=lp -d other"), std::string::npos);
}

TEST(ConfigWrite, NewFileKeepsTheOldOnesPermissionsAndOwner) {
    TempDir dir;
    std::string path = copyFixture(dir, "lf-no-final-newline.Xpdefaults");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = testfiles::runningAsRoot();
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    {
        Config cfg{String(path)};
        cfg.SetGroup("ports");
        cfg.WriteKey("q2", "lp -d q2");
        ASSERT_TRUE(cfg.Flush());
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
    }
    EXPECT_NE(readFile(path).find("q2=lp -d q2"), std::string::npos);
}
