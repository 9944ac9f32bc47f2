// Profiles as sites have them: hostile files where the profile should be,
// shared files edited by several administrators at once, saves that are
// killed, files whose owner, group, mode or links must survive a save.

#include "platform/tools/Config.hpp"

#include "support/ChildProcess.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>

using testfiles::readFile;
using testfiles::TempDir;
using testfiles::writeFile;

namespace {

struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

}  // namespace

TEST(ConfigHostileFile, IsRefusedWithItsReasonInsteadOfHangingOrFillingMemory) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, "not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"directory", [](const std::string& p) { std::filesystem::create_directory(p); }, "is a directory"},
        {"larger than a profile can be",
         [](const std::string& p) {
             writeFile(p, "[a]\n");
             std::filesystem::resize_file(p, ConfigFile::MaxSize + 1);
         },
         "larger than 16 MiB"},
        {"binary file", [](const std::string& p) { writeFile(p, std::string("[a]\nk=\0v\n", 9)); }, "NUL bytes"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("Xpdefaults");
        c.make(path);
        // A reader that blocks or reads without end would be stopped by the
        // child's deadline.
        testfiles::ChildOptions options;
        options.deadlineSeconds = 10;
        const testfiles::ChildRun run = testfiles::runChild(
            [&] {
                Config cfg{String(path)};
                if (!cfg.IsReadFailed() || cfg.WasRead() || cfg.GetGroupCount() != 0) return 2;
                return cfg.GetError().Search(c.reason) == String::NotFound ? 3 : 0;
            },
            options);
        EXPECT_EQ(run.exitCode, 0) << c.what << " (signal " << run.signal << "): " << run.err;
        EXPECT_NE(run.err.find(path), std::string::npos) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    }
}

TEST(ConfigTextDetails, ByteOrderMarkAndACarriageReturnEndingTheFile) {
    struct Case {
        const char* what;
        std::string content;
        const char* group;  // the first group
        const char* key;
        const char* value;
        std::string afterAddingQ9;  // the file once key q9 is added to the group
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        {"byte order mark", bom + "[ports]\nq1=lp -d q1\n", "ports", "q1", "lp -d q1",
         bom + "[ports]\nq1=lp -d q1\nq9=lp\n"},
        {"CR ending a file without a final LF", "[ports]\r\nq1=lp -d q1\r", "ports", "q1", "lp -d q1",
         "[ports]\r\nq1=lp -d q1\r\nq9=lp\r\n"},
        {"both", bom + "[ports]\r\nq1=x\r", "ports", "q1", "x", bom + "[ports]\r\nq1=x\r\nq9=lp\r\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.file("Xpdefaults");
        writeFile(path, c.content);
        {
            Config cfg{String(path)};
            ASSERT_EQ(cfg.GetGroupCount(), 1u) << c.what;
            EXPECT_EQ(cfg.GetGroupName(0), c.group) << c.what;
            cfg.SetGroup(c.group);
            EXPECT_EQ(cfg.ReadKey(c.key), c.value) << c.what;
            // A save keeps the file's own bytes where nothing changed.
            cfg.WriteKey(c.key, "changed");
            cfg.WriteKey(c.key, c.value);
            ASSERT_TRUE(cfg.IsModified());
            ASSERT_TRUE(cfg.Flush()) << c.what;
        }
        EXPECT_EQ(readFile(path), c.content) << c.what;
        {
            Config cfg{String(path)};
            cfg.SetGroup(c.group);
            cfg.WriteKey("q9", "lp");
        }
        EXPECT_EQ(readFile(path), c.afterAddingQ9) << c.what;
    }
}

TEST(ConfigSave, DanglingLinkIsWrittenThroughLikeALiveOne) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("real"));
    std::filesystem::create_symlink("real/Xpdefaults", dir.file("Xpdefaults"));  // relative, dangling
    {
        Config cfg{String(dir.file("Xpdefaults"))};
        EXPECT_FALSE(cfg.IsReadFailed());
        cfg.SetGroup("ports");
        cfg.WriteKey("q1", "lp -d q1");
        ASSERT_TRUE(cfg.Flush());
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("Xpdefaults")));
    EXPECT_EQ(readFile(dir.file("real/Xpdefaults")), "[ports]\nq1=lp -d q1\n");
    EXPECT_TRUE(ConfigFile::IsWritable(String(dir.file("Xpdefaults"))));
}

// Saves by the editors of a shared profile keep who may write it.
TEST(ConfigSave, KeepsOwnerGroupModeAndLinksOfSharedFiles) {
    struct Case {
        const char* what;
        mode_t dirMode;
        bool dirInGroup;  // the directory belongs to the editors' group
        bool hardLink;
        bool asEditor;        // saved by a member of the file's group, not its owner (as root)
        bool needsOtherUser;  // cannot be arranged without root
    };
    const Case cases[] = {
        {"group-writable file in a directory the editors may not write", 0755, false, false, true, false},
        {"group-writable file of another owner in a group-writable directory", 0775, true, false, true, true},
        {"file with a second hard link, saved by its owner", 0775, true, true, false, false},
    };
    const bool root = testfiles::runningAsRoot();
    if (root)
        if (const std::string why = testfiles::editorCannotReachTemporaryFiles(); !why.empty()) GTEST_SKIP() << why;
    for (const Case& c : cases) {
        if (c.needsOtherUser && !root) {
            std::printf("skipped \"%s\": the file must belong to another user, which needs root\n", c.what);
            continue;
        }
        SCOPED_TRACE(c.what);
        TempDir top;
        ::chmod(top.path().c_str(), 0755);
        const std::string shared = top.file("xprinter");
        const std::string path = shared + "/Xpdefaults";
        writeFile(path, "[devices]\nLaser=KESTREL_LASER PostScript,lp0\n");
        if (c.hardLink) std::filesystem::create_hard_link(path, shared + "/second-name");
        const gid_t group = root ? testfiles::kEditorGroup : ::getegid();
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 0, group), 0);
            ASSERT_EQ(::chown(shared.c_str(), 0, c.dirInGroup ? group : 0), 0);
        }
        ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
        // Without root the test's own user is the editor, and a directory it
        // may not write must be made so.
        ASSERT_EQ(::chmod(shared.c_str(), root || c.dirMode & 0020 ? c.dirMode : 0555), 0);
        const struct stat before = statOf(path);

        const testfiles::ChildRun run = testfiles::runChild(
            [&] {
                if (!ConfigFile::IsWritable(String(path))) return 2;  // the writability test tells the truth
                Config cfg{String(path)};
                cfg.SetGroup("devices");
                cfg.WriteKey("Office", "KESTREL_OFFICE PostScript,lp1");
                return cfg.Flush() ? 0 : 3;
            },
            root && c.asEditor ? testfiles::asGroupEditor() : testfiles::ChildOptions{});
        ::chmod(shared.c_str(), 0755);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(readFile(path), "[devices]\nLaser=KESTREL_LASER PostScript,lp0\nOffice=KESTREL_OFFICE PostScript,lp1\n");
        const struct stat after = statOf(path);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
        EXPECT_EQ(after.st_ino, before.st_ino);  // written in place
        if (c.hardLink) {
            EXPECT_EQ(readFile(shared + "/second-name"), readFile(path));
        }
        EXPECT_EQ(testfiles::strayFiles(path, {"second-name"}), 0);
    }
}

// Two editors of one file: the later save takes up what the earlier one
// wrote, and its own edits go on top of it.
TEST(ConfigSave, ChangesSavedByAnotherEditorSinceTheReadAreKept) {
    TempDir dir;
    const std::string path = dir.file("Xpdefaults");
    writeFile(path, "; shared\n[devices]\nLaser=L PostScript,lp0\nOld=O PostScript,lp0\n[ports]\nlp0=lp -d lp0\n");
    Config first{String(path)};
    Config second{String(path)};
    first.SetGroup("devices");
    first.WriteKey("Laser", "L PostScript,lp1");
    first.WriteKey("Shared", "from first");
    first.SetGroup("fax");
    first.WriteKey("Number", "1");
    ASSERT_TRUE(first.Flush());

    second.SetGroup("devices");
    second.WriteKey("Color", "C PostScript,lp0");
    second.DeleteKey("Old");
    second.WriteKey("Shared", "from second");  // one key edited by both: the later save wins
    second.DeleteGroup("ports");
    second.SetGroup("devices");
    ASSERT_TRUE(second.Flush());
    const std::string expected =
        "; shared\n[devices]\nLaser=L PostScript,lp1\nShared=from second\nColor=C PostScript,lp0\n[fax]\nNumber=1\n";
    EXPECT_EQ(readFile(path), expected);
    // The second object now holds what the file holds, selection kept.
    EXPECT_EQ(second.GetGroup(), "devices");
    EXPECT_EQ(second.ReadKey("Laser"), "L PostScript,lp1");

    // A file another editor created after this one found none.
    TempDir other;
    const std::string fresh = other.file("Xpdefaults");
    Config late{String(fresh)};
    writeFile(fresh, "[windows]\ndevice=Laser,L PostScript,lp0\n");
    late.SetGroup("devices");
    late.WriteKey("Laser", "L PostScript,lp0");
    ASSERT_TRUE(late.Flush());
    EXPECT_EQ(readFile(fresh), "[windows]\ndevice=Laser,L PostScript,lp0\n\n[devices]\nLaser=L PostScript,lp0\n");
}

// Two processes that read the file at the same moment, then each change
// another key and save at once: the lock keeps the saves apart, so no round
// loses an update. Both ways of writing (a second hard link asks for the
// in-place one).
TEST(ConfigSave, ConcurrentSavesOfTwoProcessesLoseNoUpdate) {
    constexpr int kRounds = 25;
    for (bool hardLink : {false, true}) {
        TempDir dir;
        const std::string path = dir.file("Xpdefaults");
        if (hardLink) writeFile(dir.file("second-name"), "");
        int lost = 0;
        for (int round = 0; round < kRounds; ++round) {
            writeFile(path, "[devices]\nLaser=L PostScript,lp0\n");
            if (hardLink) {
                std::filesystem::remove(dir.file("second-name"));
                std::filesystem::create_hard_link(path, dir.file("second-name"));
            }
            int ready[2];
            int go[2];
            ASSERT_EQ(::pipe(ready), 0);
            ASSERT_EQ(::pipe(go), 0);
            pid_t kids[2];
            for (int k = 0; k < 2; ++k) {
                kids[k] = ::fork();
                if (kids[k] == 0) {
                    Config cfg{String(path)};
                    char ch = 'r';
                    if (::write(ready[1], &ch, 1) != 1 || ::read(go[0], &ch, 1) != 1) ::_exit(2);
                    cfg.SetGroup("devices");
                    cfg.WriteKey(k == 0 ? "First" : "Second", "X PostScript,q");
                    ::_exit(cfg.Flush() ? 0 : 1);
                }
            }
            char ch;
            for (int k = 0; k < 2; ++k) ASSERT_EQ(::read(ready[0], &ch, 1), 1);
            ASSERT_EQ(::write(go[1], "gg", 2), 2);
            for (pid_t kid : kids) {
                int status = 0;
                ::waitpid(kid, &status, 0);
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            }
            for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
            Config after{String(path)};
            after.SetGroup("devices");
            if (!after.HasKey("First") || !after.HasKey("Second") || !after.HasKey("Laser")) ++lost;
        }
        EXPECT_EQ(lost, 0) << (hardLink ? "in place" : "replaced") << ": rounds that lost an update of " << kRounds;
    }
}

TEST(ConfigSave, KilledSavesLeaveNoTemporaryFileAfterTheNextSave) {
    TempDir dir;
    const std::string path = dir.file("Xpdefaults");
    std::string big;
    for (int g = 0; g < 3000; ++g) big += "[setup-" + std::to_string(g) + "]\nComment=" + std::string(200, 'x') + "\n";
    writeFile(path, big);
    // What killed saves of ours left, and names that are not ours.
    writeFile(dir.file("Xpdefaults.saving-AbC123"), "half");
    writeFile(dir.file("Xpdefaults.saving-notours"), "keep");
    writeFile(dir.file("other.saving-AbC123"), "keep");
    std::mt19937 rng(7);
    int killed = 0;
    for (int i = 0; i < 20; ++i) {
        const std::string old = readFile(path);
        pid_t kid = ::fork();
        if (kid == 0) {
            Config cfg{String(path)};
            cfg.SetGroup("devices");
            cfg.WriteKey("Key" + String::CreateFromInt(i), "value");
            ::_exit(cfg.Flush() ? 0 : 1);
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 8000)(rng));
        ::kill(kid, SIGKILL);
        int status = 0;
        ::waitpid(kid, &status, 0);
        if (WIFSIGNALED(status)) ++killed;
        const std::string now = readFile(path);
        EXPECT_TRUE(now == old || (now.compare(0, old.size(), old) == 0 && now.back() == '\n')) << "torn after kill " << i;
    }
    {
        Config cfg{String(path)};
        cfg.SetGroup("devices");
        cfg.WriteKey("Final", "save");
        ASSERT_TRUE(cfg.Flush());
    }
    EXPECT_EQ(testfiles::strayFiles(path, {"Xpdefaults.saving-notours", "other.saving-AbC123"}), 0)
        << killed << " saves were killed";
    EXPECT_TRUE(std::filesystem::exists(dir.file("Xpdefaults.saving-notours")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("other.saving-AbC123")));
}
