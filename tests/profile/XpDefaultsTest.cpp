/*
 * Exercises the choice between the system and the private profile, the verdict on whether it may
 * be written, the life of the shared object and the search for a second printer with the same
 * driver and port. A test puts profile text on disk, has getProfileName(true) or getXpDefaults()
 * pick it up, edits through the shared pointer and calls release(), which writes the edits. The
 * choice and the object are static state, so the tests choose anew or release when files or
 * environment have changed. Cases that need other rights or a file size limit run in a child
 * process, which answers by exit code.
 */
#include "platform/printer/XpDefaults.hpp"

#include "support/ChildProcess.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

using testfiles::readFile;
using testfiles::ScopedEnv;
using testfiles::TempDir;
using testfiles::writeFile;

namespace {

// A private installation directory and home for each test; the shared
// object is closed and the choice of file made anew around every test.
class XpDefaultsTest : public PrivateInstallation {
protected:
    XpDefaultsTest() { std::filesystem::create_directories(dir.file("xprinter")); }
};

}  // namespace

TEST_F(XpDefaultsTest, UsesThePrivateCopyOnceItExists) {
    writeFile(systemProfile(), "[windows]\ndevice=Sys,A PostScript,q\n");
    EXPECT_EQ(XpDefaults::getProfileName(true), systemProfile());
    EXPECT_FALSE(XpDefaults::s_bPrivate);
    EXPECT_TRUE(XpDefaults::s_bWriteable);

    // The private file appears after a choice was made, so the calls below tell the two arguments
    // apart: false returns the standing choice, true looks at the disk again.
    writeFile(privateProfile(), "[windows]\ndevice=Mine,A PostScript,q\n");
    EXPECT_EQ(XpDefaults::getProfileName(false), systemProfile());  // the earlier choice stands
    EXPECT_EQ(XpDefaults::getProfileName(true), privateProfile());
    EXPECT_TRUE(XpDefaults::s_bPrivate);
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup("windows");
    EXPECT_EQ(p->ReadKey("device"), "Mine,A PostScript,q");
}

TEST_F(XpDefaultsTest, WriteableWhenTheFileOrItsDirectoryMayBeWritten) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> prepare;
        std::optional<std::string> xppath;  // relative to the test directory
        bool writeable;
    };
    // The length 4 in the binary row keeps the NUL, where a plain literal would end after "[a]".
    // Nobody writes to the FIFO, so an ordinary blocking open of it for reading would hang the
    // test instead of failing it.
    const std::vector<Case> cases = {
        {"existing file", [](const TempDir& d) { writeFile(d.file("xprinter/Xpdefaults"), "[a]\n"); },
         "xprinter", true},
        {"missing file in an existing directory", [](const TempDir&) {}, "xprinter", true},
        {"missing directory", [](const TempDir&) {}, "no-such-dir", false},
        {"directory that is a file", [](const TempDir& d) { writeFile(d.file("afile"), "x"); }, "afile", false},
        {"profile that is a directory",
         [](const TempDir& d) { std::filesystem::create_directories(d.file("xprinter/Xpdefaults")); },
         "xprinter", false},
        {"XPPATH unset", [](const TempDir&) {}, std::nullopt, false},
        {"binary file", [](const TempDir& d) { writeFile(d.file("xprinter/Xpdefaults"), std::string("[a]\0", 4)); },
         "xprinter", false},
        {"FIFO", [](const TempDir& d) { ::mkfifo(d.file("xprinter/Xpdefaults").c_str(), 0644); }, "xprinter", false},
        {"dangling link into a writable directory",
         [](const TempDir& d) {
             // The directory elsewhere is made but not the file in it: the link has no target, yet
             // a save could create one there.
             std::filesystem::create_directories(d.file("elsewhere"));
             std::filesystem::create_symlink(d.file("elsewhere/Xpdefaults"), d.file("xprinter/Xpdefaults"));
         },
         "xprinter", true},
    };
    for (const Case& c : cases) {
        TempDir d;
        // Made before prepare runs, so a row with an empty prepare has the directory without a
        // profile in it.
        std::filesystem::create_directories(d.file("xprinter"));
        c.prepare(d);
        // No row creates this home directory, so a private profile of the user running the tests
        // cannot be chosen instead of the row's file.
        ScopedEnv home("HOME", d.file("home"));
        ScopedEnv xppath("XPPATH", c.xppath ? std::optional<std::string>(d.file(*c.xppath)) : std::nullopt);
        XpDefaults::release();
        XpDefaults::getProfileName(true);
        // Capturing starts after the choice of file, so the messages checked below must come from
        // opening the shared object.
        testing::internal::CaptureStderr();
        XpDefaults::getXpDefaults();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(XpDefaults::s_bWriteable, c.writeable) << c.what;
        // what is a plain char pointer; without the std::string the comparison would be of
        // addresses, not text.
        if (std::string(c.what) == "binary file") {
            EXPECT_NE(err.find("not a printer-defaults file"), std::string::npos) << err;
            EXPECT_NE(err.find("read-only"), std::string::npos) << err;
        }
        // Closes the object while the row's directory and environment still exist; both are undone
        // at the end of the loop body.
        XpDefaults::release();
    }
}

TEST_F(XpDefaultsTest, GroupWritableFileInADirectoryItsEditorsMayNotWriteIsWriteableAndSaved) {
    // The shared set-up: root's directory, a file the group "users" may
    // write, edited by a member of that group (the test's own user, when
    // the tests do not run as root, in a directory it may not write).
    const bool root = testfiles::runningAsRoot();
    // The other user is needed for root alone, whom the permission bits below would not stop. The
    // skip comes before any profile is written.
    if (root)
        if (const std::string why = testfiles::editorCannotReachTemporaryFiles(); !why.empty()) GTEST_SKIP() << why;
    ::chmod(dir.path().c_str(), 0755);
    writeFile(systemProfile(), "[devices]\nA=A PostScript,q\n");
    if (root) {
        ASSERT_EQ(::chown(systemProfile().c_str(), 0, testfiles::kEditorGroup), 0);
    }
    ::chmod(systemProfile().c_str(), 0664);
    ::chmod(dir.file("xprinter").c_str(), root ? 0755 : 0555);
    // The choice is made inside the child so that it rests on the editor's rights, not on the
    // parent's. Renaming a new file over the old one needs write permission on the directory,
    // which the editor lacks, so the save has to go into the existing file. Exit code 2 means the
    // profile was judged not writeable, 3 that the release failed.
    const testfiles::ChildRun run = testfiles::runChild(
        [] {
            XpDefaults::getProfileName(true);
            XpDefaults* p = XpDefaults::getXpDefaults();
            if (!XpDefaults::s_bWriteable) return 2;
            p->SetGroup("devices");
            p->WriteKey("B", "B PostScript,q");
            return XpDefaults::release() ? 0 : 3;
        },
        root ? testfiles::asGroupEditor() : testfiles::ChildOptions{});
    ::chmod(dir.file("xprinter").c_str(), 0755);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(systemProfile()), "[devices]\nA=A PostScript,q\nB=B PostScript,q\n");
}

TEST_F(XpDefaultsTest, FailedReleaseAnswersFalseAndKeepsTheReason) {
    writeFile(systemProfile(), "[devices]\nA=A PostScript,q\n");
    const std::string before = readFile(systemProfile());
    testfiles::ChildOptions full;
    full.fileSizeLimit = before.size();
    const testfiles::ChildRun run = testfiles::runChild(
        [] {
            XpDefaults* p = XpDefaults::getXpDefaults();
            p->SetGroup("devices");
            p->WriteKey("B", "B PostScript,q");
            if (XpDefaults::release()) return 2;
            // The reason goes to standard error because the child's memory is lost to the parent;
            // the parent looks for this line in run.err.
            std::fprintf(stderr, "reason: %s\n", XpDefaults::getReleaseError().GetBuffer());
            return XpDefaults::getReleaseError().IsEmpty() ? 3 : 0;
        },
        full);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("reason: cannot write: File too large"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(systemProfile()), before);
    EXPECT_TRUE(XpDefaults::release());  // nothing open: nothing to fail
    // The child's failure stayed in the child's own copy of the static state, so here the reason
    // is that of a release without an open object.
    EXPECT_TRUE(XpDefaults::getReleaseError().IsEmpty());
}

TEST_F(XpDefaultsTest, SharedUntilReleasedAndReleaseWrites) {
    writeFile(systemProfile(), "; kept\n[devices]\nA=A PostScript,q\n");
    XpDefaults* first = XpDefaults::getXpDefaults();
    EXPECT_EQ(XpDefaults::getXpDefaults(), first);
    first->SetGroup("devices");
    first->WriteKey("B", "B PostScript,q");
    EXPECT_EQ(readFile(systemProfile()), "; kept\n[devices]\nA=A PostScript,q\n");  // in memory until release
    XpDefaults::release();
    EXPECT_EQ(readFile(systemProfile()), "; kept\n[devices]\nA=A PostScript,q\nB=B PostScript,q\n");
    // A new pointer is fetched after the release instead of using first again; finding B through
    // it shows that the saved line is read back.
    XpDefaults* again = XpDefaults::getXpDefaults();
    again->SetGroup("devices");
    EXPECT_EQ(again->ReadKey("B"), "B PostScript,q");
}

TEST_F(XpDefaultsTest, CheckEquivPrinterComparesDriverAndPort) {
    writeFile(systemProfile(),
              "[devices]\n"
              "Laser=KESTREL_LASER PostScript,lp0\n"
              "Color=KESTREL_COLOR PostScript,lp0\n"
              "LaserCopy= KESTREL_LASER PostScript , lp0 ,extra\n"
              "LaserOther=KESTREL_LASER PostScript,lp1\n"
              "[ports]\n");
    XpDefaults* p = XpDefaults::getXpDefaults();
    struct Case {
        const char* name;
        const char* entry;
        const char* answer;
    };
    // An empty entry means the printer's own line is compared; otherwise the given entry stands in
    // for it, so Laser with lp1 finds LaserOther although its own line says lp0. A printer is not
    // its own duplicate: Laser skips itself and finds LaserCopy. The answer is the other printer's
    // line as name=value, with outer blanks gone and inner ones kept.
    const Case cases[] = {
        {"Laser", "", "LaserCopy=KESTREL_LASER PostScript , lp0 ,extra"},  // blanks trimmed, token 2 ignored
        {"LaserCopy", "", "Laser=KESTREL_LASER PostScript,lp0"},
        {"Color", "", ""},                                                  // same port, other driver
        {"LaserOther", "", ""},                                             // same driver, other port
        {"Laser", "KESTREL_LASER PostScript,lp1", "LaserOther=KESTREL_LASER PostScript,lp1"},
        {"New", "KESTREL_COLOR PostScript,lp0", "Color=KESTREL_COLOR PostScript,lp0"},
        {"Unknown", "", ""},                                                // nothing to compare with
    };
    // A group other than the one searched is selected, so the check in the loop shows that the
    // caller's group is put back, also when nothing matches.
    p->SetGroup("ports");
    for (const Case& c : cases) {
        EXPECT_EQ(p->checkEquivPrinter(c.name, c.entry), c.answer) << c.name << " / " << c.entry;
        EXPECT_EQ(p->GetGroup(), "ports");
    }
}

// The index of printers by driver and port answers, for every printer, what
// checkEquivPrinter answers, also after printers are taken away from both:
// a name held twice is judged by its first line and found by each, blanks
// are trimmed, an empty value has no duplicate but can be one.
TEST_F(XpDefaultsTest, EquivalentPrintersAnswersAsCheckEquivPrinter) {
    writeFile(systemProfile(),
              "[devices]\n"
              "Laser=KESTREL_LASER PostScript,lp0\n"
              "Color=KESTREL_COLOR PostScript,lp0\n"
              "Twice=KESTREL_COLOR PostScript,lp9\n"
              "LaserCopy= KESTREL_LASER PostScript , lp0 ,extra\n"
              "Twice=KESTREL_LASER PostScript,lp0\n"
              "Empty=\n"
              "Blank= , \n"
              "AlsoBlank=,\n"
              "LaserThird=KESTREL_LASER PostScript,lp0\n");
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup("ports");
    EquivalentPrinters index(*p);
    EXPECT_EQ(p->GetGroup(), "ports");
    // Both lines of Twice count, at positions 2 and 4, which puts Blank at 6 and LaserThird at 8.
    ASSERT_EQ(index.Count(), 9u);
    EXPECT_EQ(index.Answer(0), "LaserCopy=KESTREL_LASER PostScript , lp0 ,extra");
    EXPECT_EQ(index.Answer(2), "");  // judged by its first line
    // Blank holds " , ", which trims to an empty driver and an empty port, just what the empty
    // value of Empty gives; Empty comes first in the file.
    EXPECT_EQ(index.Answer(6), "Empty=");
    const auto agree = [&](const std::string& when) {
        p->SetGroup("devices");
        for (std::size_t i = 0; i < index.Count(); ++i) {
            // A removed printer is gone from the profile too, so there is no line left to judge it
            // by.
            if (index.IsRemoved(i)) continue;
            EXPECT_EQ(index.Answer(i), p->checkEquivPrinter(index.Name(i), String())) << index.Name(i) << ", " << when;
        }
    };
    agree("as read");
    // The order makes the answers move on: without LaserCopy, Laser is matched by the second line
    // of Twice, and without Empty, Blank is matched by AlsoBlank. Index and profile must both lose
    // the name before they are compared.
    for (const char* name : {"LaserCopy", "Laser", "Empty", "Twice"}) {
        index.Remove(name);
        p->SetGroup("devices");
        p->DeleteKey(name);
        agree(std::string("without ") + name);
    }
    // Removing by name takes both lines of Twice, here the second one. Positions in the index do
    // not shift as the profile's do, so 8 is still LaserThird.
    EXPECT_TRUE(index.IsRemoved(4));
    // Laser, LaserCopy and Twice are gone, so no other printer with this driver and port is left.
    EXPECT_EQ(index.Answer(8), "");
}
