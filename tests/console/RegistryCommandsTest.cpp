// The registry's subcommands in this process on a copy of the demo
// configuration: the file afterwards, the exit status and the messages
// shown, for each command, the question rule, --dry-run and the refusals.

#include "admin/XpDialogFixture.hpp"
#include "console/CommandRunner.hpp"
#include "platform/printer/PPDParser.hpp"
#include "support/PpdCorpus.hpp"
#include "support/PrivateCups.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace {

using consoletest::Outcome;
using consoletest::runCommand;

// A key's value the file must hold afterwards (absent: nullopt).
struct Expected {
    const char* group;
    const char* key;
    std::optional<std::string> value;
};

// Runs commands in the test's own process, where the profile stays in memory between them. Whoever
// changes the file by hand therefore calls reset() before the next command, and run does so after
// each one.
class RegistryCommandsTest : public XpDialogFixture {
protected:
    // The port dialog lists the system's queues: here there are none.
    RegistryCommandsTest() : m_cups("CUPS_SERVER", dir.file("no-scheduler")) {}

    Outcome run(const std::vector<std::string>& args) {
        // The outcome is taken before the reset, so status, output and messages are those of the
        // command alone.
        Outcome outcome = runCommand(args);
        reset();
        return outcome;
    }
    std::string file() const { return testfiles::readFile(systemProfile()); }
    // Reads the file itself and not the shared profile, so an edit that stayed in memory does not
    // pass for a written one.
    void expectValues(const std::vector<Expected>& values) const {
        for (const Expected& e : values) {
            const std::vector<String> keys = fileKeys(systemProfile(), e.group);
            const bool has = std::find(keys.begin(), keys.end(), String(e.key)) != keys.end();
            EXPECT_EQ(has, e.value.has_value()) << e.group << "/" << e.key;
            // The value is compared only where a key was expected and found, so a missing or
            // surplus key gives one failure and not two.
            if (has && e.value) {
                EXPECT_EQ(fileValue(systemProfile(), e.group, e.key).str(), *e.value) << e.key;
            }
        }
    }

private:
    // Names a path in the private directory where no scheduler listens; it holds for the whole
    // test unless the test exports another server.
    testfiles::ScopedEnv m_cups;
};

TEST_F(RegistryCommandsTest, EachCommandChangesTheFileAsTheDialogsButtonDoes) {
    const std::string demo = file();
    // Status 0 means done, 1 refused or answered with No, 2 a wrong command line. The texts are
    // the numbers of the messages in the order shown. Removing port lp1 with --yes shows 1007 and
    // then 1061; with --no it ends at the first, so 1061 never appears.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<Expected> values;  // empty: the file stays byte for byte
        std::vector<long> texts;
    } cases[] = {
        {"add names the printer after the driver", {"add", "Kestrel Office Duplex 900"}, 0,
         {{"devices", "Kestrel Office Duplex 900", "KESTREL_OFFICE PostScript,default_queue"}}, {}},
        {"remove asks the dialog's question", {"remove", "Office", "--yes"}, 0,
         {{"devices", "Office", std::nullopt}, {"devices", "ColorJet", "KESTREL_COLOR PostScript,lp1"}}, {1059}},
        {"remove answered No removes nothing", {"remove", "Office", "--no"}, 1, {}, {1059}},
        {"the default printer is not removed", {"remove", "Laser", "--yes"}, 1, {}, {}},
        {"rename", {"rename", "Office", "Front Desk"}, 0,
         {{"devices", "Office", std::nullopt}, {"devices", "Front Desk", "KESTREL_OFFICE PostScript,lp1"}}, {}},
        {"renaming the default printer renames the default", {"rename", "Laser", "Main"}, 0,
         {{"windows", "device", "Main,KESTREL_LASER PostScript,lp0"}}, {}},
        {"a name that is taken is refused", {"rename", "Office", "ColorJet"}, 1, {}, {1068}},
        {"a name with a comma is refused", {"rename", "Office", "a,b"}, 1, {}, {1069}},
        {"default", {"default", "Office"}, 0, {{"windows", "device", "Office,KESTREL_OFFICE PostScript,lp1"}}, {}},
        {"connect goes through the port dialog", {"connect", "Office", "lp0"}, 0,
         {{"devices", "Office", "KESTREL_OFFICE PostScript,lp0"}}, {}},
        {"connect to a port that is not there", {"connect", "Office", "lp9"}, 1, {}, {}},
        {"port adds a port", {"port", "lp5=lp -d lp5"}, 0, {{"ports", "lp5", "lp -d lp5"}}, {}},
        {"port changes a command", {"port", "lp1=lpr -P lp1"}, 0, {{"ports", "lp1", "lpr -P lp1"}}, {}},
        {"a port name the profile cannot hold", {"port", "[x=lp"}, 1, {}, {1210}},
        {"the fax queue is not changed here", {"port", "fax_queue=cat"}, 1, {}, {1204}},
        {"a port without a command is a usage error", {"port", "lp5"}, 2, {}, {}},
        {"remove-port of a port in use warns and asks", {"remove-port", "lp1", "--yes"}, 0,
         {{"ports", "lp1", std::nullopt}, {"ports", "lp0", "lp -d lp0"}}, {1007, 1061}},
        {"remove-port answered No", {"remove-port", "lp1", "--no"}, 1, {}, {1007}},
        {"the default printer's port is not removed", {"remove-port", "lp0", "--yes"}, 1, {}, {1011}},
        {"the default queue is not removed", {"remove-port", "default_queue", "--yes"}, 1, {}, {1010}},
        {"remove-port of a port that is not there", {"remove-port", "lp9", "--yes"}, 1, {}, {}},
        {"an unknown printer", {"default", "Nobody"}, 1, {}, {}},
        {"an unknown driver", {"add", "No Such Driver"}, 1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the demo file, since the successful ones change it. The reset after
        // it makes the shared profile forget what it held before.
        testfiles::writeFile(systemProfile(), demo);
        reset();
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.texts, c.texts);
        // Rows without values demand an untouched file. The others check just the keys they list,
        // so a neighbour that must survive, such as ColorJet when Office is removed, has to be
        // listed too.
        if (c.values.empty())
            EXPECT_EQ(file(), demo);
        else
            expectValues(c.values);
    }
}

TEST_F(RegistryCommandsTest, AQuestionWithoutAnAnswerStopsTheCommandAndWritesNothing) {
    // Copy repeats Laser's driver and port: the start asks about it.
    const std::string duplicated = "[windows]\ndevice=Laser,KESTREL_LASER PostScript,lp0\n[devices]\n"
                                   "Laser=KESTREL_LASER PostScript,lp0\nCopy=KESTREL_LASER PostScript,lp0\n"
                                   "Office=KESTREL_OFFICE PostScript,lp1\n[ports]\nlp0=lp -d lp0\nlp1=lp -d lp1\n";
    // The option answers every question of a run alike. In the row that removes Office with --no,
    // the first No keeps the duplicate (1012) and the second declines the removal (1059), so the
    // file stays as it was and the status is 1. With --yes, add drops Copy and still adds its
    // printer. Without either option the command ends at 1012 with status 3.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<Expected> values;  // empty: the file stays byte for byte
        std::vector<long> texts;
    } cases[] = {
        {"neither: the duplicates question stops add", {"add", "Kestrel ColorJet 2400"}, 3, {}, {1012}},
        {"--no keeps the duplicate and adds", {"add", "Kestrel ColorJet 2400", "--no"}, 0,
         {{"devices", "Copy", "KESTREL_LASER PostScript,lp0"},
          {"devices", "Kestrel ColorJet 2400", "KESTREL_COLOR PostScript,default_queue"}},
         {1012}},
        {"--yes removes the duplicate and adds", {"add", "Kestrel ColorJet 2400", "--yes"}, 0,
         {{"devices", "Copy", std::nullopt},
          {"devices", "Kestrel ColorJet 2400", "KESTREL_COLOR PostScript,default_queue"}},
         {1012}},
        {"neither: the remove question stops too", {"remove", "Office", "--no"}, 1, {}, {1012, 1059}},
        {"a listing never asks nor removes", {"printers"}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the duplicate back, which the row with --yes removes.
        testfiles::writeFile(systemProfile(), duplicated);
        reset();
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.texts, c.texts);
        if (c.values.empty())
            EXPECT_EQ(file(), duplicated);
        else
            expectValues(c.values);
    }
    // The question of the remove button itself, without an answer.
    testfiles::writeFile(systemProfile(), duplicated);
    reset();
    const Outcome stopped = run({"remove", "Office"});
    // Status 3 tells a question nobody answered apart from one answered with No, which gives 1.
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(file(), duplicated);
}

TEST_F(RegistryCommandsTest, DryRunPrintsTheDiffAndWritesNothing) {
    const std::string demo = file();
    // Both header lines name the real profile, although the new text exists only in the diff.
    const std::string head = "--- " + systemProfile() + "\n+++ " + systemProfile() + "\n";
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string diff;
    } cases[] = {
        {"add", {"add", "Kestrel Office Duplex 900", "--dry-run"},
         head + "@@ -8,6 +8,7 @@\n Laser=KESTREL_LASER PostScript,lp0\n ColorJet=KESTREL_COLOR PostScript,lp1\n"
                " Office=KESTREL_OFFICE PostScript,lp1\n+Kestrel Office Duplex 900=KESTREL_OFFICE PostScript,"
                "default_queue\n \n [ports]\n default_queue=lp\n"},
        {"remove, its question answered", {"remove", "ColorJet", "--dry-run", "--yes"},
         head + "@@ -6,7 +6,6 @@\n \n [devices]\n Laser=KESTREL_LASER PostScript,lp0\n"
                "-ColorJet=KESTREL_COLOR PostScript,lp1\n Office=KESTREL_OFFICE PostScript,lp1\n \n [ports]\n"},
        {"a refused operation shows nothing", {"remove", "Laser", "--dry-run", "--yes"}, ""},
        {"an unanswered question shows nothing", {"remove", "ColorJet", "--dry-run"}, ""},
    };
    // No row may write, so the file is not restored in between; the check at the end of each round
    // would show a row that did.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.args);
        // Refused and unanswered commands must print nothing at all, not even the two header
        // lines.
        EXPECT_EQ(outcome.out, c.diff);
        EXPECT_EQ(file(), demo);
    }
}

TEST_F(RegistryCommandsTest, ListingsShowEveryPrinterDriverAndPortAndWriteNothing) {
    // Copy has the driver and port of Laser, which makes it the duplicate in the listings. The
    // quotes in the port's command show that JSON output escapes them while the plain listing
    // prints them as they are.
    testfiles::writeFile(systemProfile(), "[windows]\ndevice=Laser,KESTREL_LASER PostScript,lp0\n[devices]\n"
                                          "Laser=KESTREL_LASER PostScript,lp0\nCopy=KESTREL_LASER PostScript,lp0\n"
                                          "[ports]\nlp0=lp -d \"lp0\"\n");
    const std::string before = file();
    // The driver directory differs from run to run, so the expected driver listings are built
    // around it. They show three drivers although this profile uses just one.
    const std::string ppds = driverDir();
    const struct {
        const char* what;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"printers", {"printers"}, "Laser : lp0 (lp -d \"lp0\")  [default]\nCopy : lp0 (lp -d \"lp0\")  [duplicate of Laser]\n"},
        {"printers as JSON", {"printers", "--json"},
         "[\n  {\"name\": \"Laser\", \"driver\": \"KESTREL_LASER\", \"port\": \"lp0\", \"command\": \"lp -d \\\"lp0\\\"\", "
         "\"default\": true, \"duplicateOf\": null},\n  {\"name\": \"Copy\", \"driver\": \"KESTREL_LASER\", \"port\": "
         "\"lp0\", \"command\": \"lp -d \\\"lp0\\\"\", \"default\": false, \"duplicateOf\": \"Laser\"}\n]\n"},
        {"drivers", {"drivers"},
         "Kestrel ColorJet 2400 (" + ppds + "/KESTREL_COLOR.PPD)\nKestrel LaserWriter 600 (" + ppds +
             "/KESTREL_LASER.PPD)\nKestrel Office Duplex 900 (" + ppds + "/KESTREL_OFFICE.PPD)\n"},
        {"drivers as JSON", {"drivers", "--json"},
         "[\n  {\"name\": \"Kestrel ColorJet 2400\", \"driver\": \"KESTREL_COLOR\", \"file\": \"" + ppds +
             "/KESTREL_COLOR.PPD\"},\n  {\"name\": \"Kestrel LaserWriter 600\", \"driver\": \"KESTREL_LASER\", "
             "\"file\": \"" + ppds + "/KESTREL_LASER.PPD\"},\n  {\"name\": \"Kestrel Office Duplex 900\", \"driver\": "
             "\"KESTREL_OFFICE\", \"file\": \"" + ppds + "/KESTREL_OFFICE.PPD\"}\n]\n"},
        {"ports", {"ports"}, "lp0=lp -d \"lp0\"\n"},
        {"ports as JSON", {"ports", "--json"}, "[\n  {\"name\": \"lp0\", \"command\": \"lp -d \\\"lp0\\\"\"}\n]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 0);
        // The output is compared whole, so the order of the entries and the missing comma after
        // the last JSON entry are fixed as well.
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(file(), before);
    }
}

TEST_F(RegistryCommandsTest, ImportPpdCopiesTheNamedDriversAndCataloguesThem) {
    // Two real drivers with names of their own, from the driver packages.
    std::vector<std::string> files;
    // Runs in step with files: the name at an index belongs to the file at the same index.
    std::vector<String> names;
    for (const std::string& f : kestrel::test::PpdCorpus::cached(2)) {
        const String name = PPDParser::getPPDPrinterName(String(f));
        // An imported driver is catalogued under its printer name. One without a name could not be
        // looked up, and two with the same name would share a key, so both kinds are passed over.
        if (name.IsEmpty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
        files.push_back(f);
        names.push_back(name);
        if (files.size() == 2) break;
    }
    // The test needs one driver to install by name and another to remain for the run without
    // names.
    if (files.size() < 2) GTEST_SKIP() << "the PPD driver packages give too few files";
    const std::string source = dir.file("source");
    std::filesystem::create_directories(source);
    // The copies get short names of their own, because the expected driver names, "first" and
    // "second", come from the file names.
    std::filesystem::copy_file(files[0], source + "/first.ppd");
    std::filesystem::copy_file(files[1], source + "/second.ppd");
    const std::string demo = file();

    const Outcome dry = run({"import-ppd", source, "first.ppd", "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    // A real run also remembers the source directory in the profile, so the dry run has to show
    // that line.
    EXPECT_NE(dry.out.find("+LastPPDPath=" + source + "\n"), std::string::npos) << dry.out;
    EXPECT_EQ(file(), demo);
    // A dry run holds back the copying of the driver as well as the profile edit. The installed
    // file ends in .PPD although the source ends in .ppd.
    EXPECT_FALSE(std::filesystem::exists(driverDir() + "/first.PPD"));

    // A name that is not in the directory is a failure, and not even the source directory may be
    // remembered then.
    EXPECT_EQ(run({"import-ppd", source, "missing.ppd"}).status, 1);
    EXPECT_EQ(file(), demo);

    const Outcome one = run({"import-ppd", source, "first.ppd"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, "installed the driver " + names[0].str() + "\n");
    // The driver arrives byte for byte, with nothing rewritten on the way.
    EXPECT_EQ(testfiles::readFile(driverDir() + "/first.PPD"), testfiles::readFile(files[0]));
    EXPECT_FALSE(std::filesystem::exists(driverDir() + "/second.PPD"));
    // The key is the printer name read from the PPD; the value starts with the file name without
    // its suffix and points to the default queue.
    expectValues({{"other-devices", names[0].GetBuffer(), "first PostScript,default_queue"}});

    // Without names every driver of the directory; the installed one is
    // asked about, and without an answer nothing is copied.
    const std::string installed = file();
    const Outcome stopped = run({"import-ppd", source});
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(stopped.texts, (std::vector<long>{1027}));
    // The second driver is not in question itself, yet it must stay out as well: the unanswered
    // question stops the whole import.
    EXPECT_FALSE(std::filesystem::exists(driverDir() + "/second.PPD"));
    EXPECT_EQ(file(), installed);
    // No applies to the driver already installed. The other one raises no question and is still
    // imported, so the run succeeds with the same single message.
    const Outcome all = run({"import-ppd", source, "--no"});
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.texts, (std::vector<long>{1027}));
    expectValues({{"other-devices", names[1].GetBuffer(), "second PostScript,default_queue"}});
}

TEST_F(RegistryCommandsTest, FetchMakesThePrivateCopyThenMergesAskingAboutWhatDiffers) {
    const std::string demo = file();
    const Outcome dry = run({"fetch", "--dry-run"});
    EXPECT_EQ(dry.status, 0);
    // There is no private profile yet, so the old side is /dev/null with the empty range 0,0. The
    // check stops after "+1," to stay independent of the demo file's length.
    EXPECT_EQ(dry.out.rfind("--- /dev/null\n+++ " + privateProfile() + "\n@@ -0,0 +1,", 0), 0u) << dry.out;
    EXPECT_FALSE(std::filesystem::exists(privateProfile()));

    // With no private profile to merge into, fetch copies the installation's file unchanged and
    // asks nothing.
    EXPECT_EQ(run({"fetch"}).status, 0);
    EXPECT_EQ(testfiles::readFile(privateProfile()), demo);

    // The installation's lp1 changes: the merge asks before it takes it.
    testfiles::writeFile(systemProfile(), demo.substr(0, demo.find("lp1=lp -d lp1")) + "lp1=lpr -P lp1" +
                                              demo.substr(demo.find("lp1=lp -d lp1") + 13));
    // By now the installation's file has another command for lp1: the 13 characters "lp1=lp -d
    // lp1" were cut out and replaced, the line end kept. The private file still has the old
    // command, and this text is what it must hold until a run is allowed to take the change.
    const std::string own = testfiles::readFile(privateProfile());
    const Outcome stopped = run({"fetch"});
    EXPECT_EQ(stopped.status, 3);
    EXPECT_EQ(stopped.texts, (std::vector<long>{1020}));
    EXPECT_EQ(testfiles::readFile(privateProfile()), own);
    // Declining the change is a complete answer: the merge ends with status 0 and the private
    // command stays.
    const Outcome kept = run({"fetch", "--no"});
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.texts, (std::vector<long>{1020}));
    EXPECT_EQ(fileValue(privateProfile(), "ports", "lp1"), "lp -d lp1");
    // With --yes the question is answered, so the diff shows the line that would change, while the
    // file is left for the next run.
    const Outcome merged = run({"fetch", "--yes", "--dry-run"});
    EXPECT_NE(merged.out.find("-lp1=lp -d lp1\n+lp1=lpr -P lp1\n"), std::string::npos) << merged.out;
    EXPECT_EQ(testfiles::readFile(privateProfile()), own);
    // The stopped, declined and dry runs before this one left the difference in place, so there is
    // still something to merge here.
    EXPECT_EQ(run({"fetch", "--yes"}).status, 0);
    EXPECT_EQ(fileValue(privateProfile(), "ports", "lp1"), "lpr -P lp1");
}

TEST_F(RegistryCommandsTest, DiscoverAddsAPortForEachQueueOfARealScheduler) {
    // A scheduler belonging to this test, so the queues found are exactly those added here and not
    // the machine's.
    PrivateCups cups;
    std::string error;
    ASSERT_TRUE(cups.Start(error)) << error;
    ASSERT_TRUE(cups.AddQueue("office_laser", error)) << error;
    // Replaces the fixture's path without a scheduler. It has to come before the command runs, or
    // discover would find no queues.
    cups.ExportServer();
    const Outcome outcome = run({"discover"});
    EXPECT_EQ(outcome.status, 0);
    // The port takes the queue's name, and its command prints to that queue with lp -d.
    EXPECT_EQ(outcome.out, "added the port office_laser=lp -d office_laser\n");
    // Discovering adds to the ports already there: the demo's lp0 keeps its command.
    expectValues({{"ports", "office_laser", "lp -d office_laser"}, {"ports", "lp0", "lp -d lp0"}});
    // Run again: nothing new.
    EXPECT_EQ(run({"discover"}).out, "no new print queues\n");
}

}  // namespace
