/*
 * Checks the text that UnifiedDiff gives and what FinishProfileCommand does with edits pending in
 * the shared profile. The diff tests compare whole strings, so hunk ranges, order and line ends
 * all count. For the profile tests the fixture puts a one-printer file on disk, adds a second
 * printer through XpDefaults and hands a CommandRun with a chosen answer policy and status to
 * FinishProfileCommand. The outcome is then read from the file, from the temporary output file and
 * from the driver's messages. File and shared profile outlive a table row, so the loop puts both
 * back before the next one.
 */
#include "console/CommandRunner.hpp"
#include "console/DryRun.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/ScopedGuards.hpp"
#include "support/SharedProfile.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

// Ten numbered lines, "1\n" to "10\n".
std::string numbered(int from = 1, int to = 10) {
    std::string text;
    // The last line gets its newline too, so the cases about a missing line end spell their texts
    // out. A start above the end gives an empty string.
    for (int i = from; i <= to; ++i) text += std::to_string(i) + "\n";
    return text;
}

TEST(UnifiedDiff, ShowsEachChangeWithItsContextInHunks) {
    const std::string head = "--- old\n+++ new\n";
    const struct {
        const char* what;
        std::string before;
        std::string after;
        std::string diff;  // without the two header lines; empty: no diff at all
    } cases[] = {
        {"equal texts give no diff", numbered(), numbered(), ""},
        {"one line changed in the middle, three lines of context", numbered(),
         "1\n2\n3\n4\n5\nfive\n7\n8\n9\n10\n", "@@ -3,7 +3,7 @@\n 3\n 4\n 5\n-6\n+five\n 7\n 8\n 9\n"},
        {"a line added at the start", numbered(1, 5), "0\n" + numbered(1, 5), "@@ -1,3 +1,4 @@\n+0\n 1\n 2\n 3\n"},
        {"a line removed at the end", numbered(1, 5), numbered(1, 4), "@@ -2,4 +2,3 @@\n 2\n 3\n 4\n-5\n"},
        {"a new file: an empty range names line 0", "", "a\nb\n", "@@ -0,0 +1,2 @@\n+a\n+b\n"},
        {"everything removed", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
        {"an insertion in the middle names the line before an empty range", "a\nb\n", "a\nx\nb\n",
         "@@ -1,2 +1,3 @@\n a\n+x\n b\n"},
        {"a one-line range leaves its count out", "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
        {"changes six lines apart share one hunk", numbered(1, 12), "1\n2\nthree\n4\n5\n6\n7\n8\n9\nten\n11\n12\n",
         "@@ -1,12 +1,12 @@\n 1\n 2\n-3\n+three\n 4\n 5\n 6\n 7\n 8\n 9\n-10\n+ten\n 11\n 12\n"},
        {"changes seven lines apart make two hunks", numbered(1, 14),
         "1\n2\nthree\n4\n5\n6\n7\n8\n9\n10\neleven\n12\n13\n14\n",
         "@@ -1,6 +1,6 @@\n 1\n 2\n-3\n+three\n 4\n 5\n 6\n@@ -8,7 +8,7 @@\n 8\n 9\n 10\n-11\n+eleven\n 12\n 13\n 14\n"},
        {"a line end added to the last line", "a\nb", "a\nb\n",
         "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
        {"a line added after a last line without line end", "a", "a\nb",
         "@@ -1 +1,2 @@\n-a\n\\ No newline at end of file\n+a\n+b\n\\ No newline at end of file\n"},
        {"line ends count: CRLF lines differ from LF ones", "a\r\nb\r\n", "a\r\nb\n",
         "@@ -1,2 +1,2 @@\n a\r\n-b\r\n+b\n"},
        {"a shortest script keeps the lines in common", "a\nb\nc\nd\ne\n", "b\nc\nx\nd\ne\ny\n",
         "@@ -1,5 +1,6 @@\n-a\n b\n c\n+x\n d\n e\n+y\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Equal texts must give an empty string, without even the two header lines, so the head is
        // put in front only where hunks are expected.
        EXPECT_EQ(UnifiedDiff(c.before, c.after, "old", "new"), c.diff.empty() ? "" : head + c.diff);
    }
}

TEST(UnifiedDiff, TextsDifferingInMostLinesStillGiveACorrectDiff) {
    // Far more differing lines than the search looks at: the middle is
    // shown removed and added whole, between the common first and last line.
    std::string before = "first\n", after = "first\n";
    for (int i = 0; i < 3000; ++i) {
        before += "old " + std::to_string(i) + "\n";
        after += "new " + std::to_string(i) + "\n";
    }
    before += "last\n";
    after += "last\n";
    const std::string diff = UnifiedDiff(before, after, "a", "b");
    // The range is 3002 lines: 3000 differing ones and the common first and last. rfind from
    // position 0 matches at the very start or not at all, and a failure prints 80 characters
    // instead of thousands of lines.
    ASSERT_EQ(diff.rfind("--- a\n+++ b\n@@ -1,3002 +1,3002 @@\n first\n-old 0\n", 0), 0u) << diff.substr(0, 80);
    // The last removed line stands directly before the first added one, which shows that the two
    // blocks are not interleaved.
    EXPECT_NE(diff.find("-old 2999\n+new 0\n"), std::string::npos);
    const std::string end = "+new 2999\n last\n";
    // The assertion on the start has already shown the diff to be longer than this ending, so the
    // subtraction cannot wrap round.
    EXPECT_EQ(diff.substr(diff.size() - end.size()), end);
}

using consoletest::contentOf;

class FinishProfileCommandTest : public PrivateInstallation {
protected:
    // Ends in a newline and holds a single group, so a key added to that group is simply one more
    // line at the end.
    const std::string before = "[devices]\nA=A PostScript,q\n";
    void SetUp() override {
        writeProfile(before);
        PrivateInstallation::SetUp();
    }
    // Adds a printer in the shared profile, as a command would.
    static void addPrinter() {
        XpDefaults* p = XpDefaults::getXpDefaults();
        // WriteKey takes no group, so the group has to be chosen first.
        p->SetGroup("devices");
        ASSERT_TRUE(p->WriteKey("B", "B PostScript,q"));
    }
    // Calls FinishProfileCommand directly with the status a command would have returned, so each
    // test picks success or failure without running a real command.
    int finish(bool dryRun, AnswerPolicy policy = AnswerPolicy::Yes, int status = ConsoleExit::Ok) {
        const Command command{"test", "", "", CommandFlags::Writes, 0, 0, {}, nullptr};
        ConsoleDriver driver(policy, stderr);
        // Asking under the Stop policy leaves the question unanswered, and the driver has to be in
        // that state before the command is finished.
        if (policy == AnswerPolicy::Stop) driver.Answer("Go on?");
        CommandRun run{command, {}, {}, false, dryRun, driver, out.get()};
        const int result = FinishProfileCommand(run, status);
        // The driver ends with this call, so its messages are kept in the fixture for the test to
        // read.
        messages = driver.Messages();
        return result;
    }
    consoletest::File out{std::tmpfile()};
    std::vector<ConsoleDriver::Message> messages;
};

TEST_F(FinishProfileCommandTest, WritesTheEditsOrUnderDryRunShowsThemAndWritesNothing) {
    const std::string after = before + "B=B PostScript,q\n";
    const struct {
        const char* what;
        bool dryRun;
        AnswerPolicy policy;
        int status;
        int expected;
        std::string file;
        std::string shown;
    } cases[] = {
        {"a run writes", false, AnswerPolicy::Yes, ConsoleExit::Ok, ConsoleExit::Ok, after, ""},
        {"--dry-run shows the diff", true, AnswerPolicy::Yes, ConsoleExit::Ok, ConsoleExit::Ok, before,
         "--- " + systemProfile() + "\n+++ " + systemProfile() + "\n@@ -1,2 +1,3 @@\n [devices]\n A=A PostScript,q\n" +
             "+B=B PostScript,q\n"},
        {"an unanswered question writes nothing", false, AnswerPolicy::Stop, ConsoleExit::Ok, ConsoleExit::Ok, before,
         ""},
        {"--dry-run after an unanswered question shows nothing", true, AnswerPolicy::Stop, ConsoleExit::Ok,
         ConsoleExit::Ok, before, ""},
        {"a failed command writes nothing", false, AnswerPolicy::Yes, ConsoleExit::Failed, ConsoleExit::Failed,
         before, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file for each case keeps the diff of an earlier one out of the comparison.
        out.reset(std::tmpfile());
        addPrinter();
        EXPECT_EQ(finish(c.dryRun, c.policy, c.status), c.expected);
        EXPECT_EQ(testfiles::readFile(systemProfile()), c.file);
        EXPECT_EQ(contentOf(out.get()), c.shown);
        // The profile was given up either way: the next use reads the file.
        EXPECT_EQ(testfiles::sharedHasKey("devices", "B"), c.file == after);
        // The first case leaves B in the file. Unless the text is put back and loaded again,
        // adding B in the next case would change nothing and its dry run would have no diff to
        // show.
        writeProfile(before);
        reloadProfile();
    }
}

TEST_F(FinishProfileCommandTest, DryRunOfAProfileNotMadeYetDiffsFromDevNull) {
    std::remove(systemProfile().c_str());
    // Drops what was loaded from the file just removed; otherwise printer A would turn up in the
    // diff as well.
    reloadProfile();
    addPrinter();
    EXPECT_EQ(finish(true), ConsoleExit::Ok);
    EXPECT_EQ(contentOf(out.get()),
              "--- /dev/null\n+++ " + systemProfile() + "\n@@ -0,0 +1,2 @@\n+[devices]\n+B=B PostScript,q\n");
    EXPECT_FALSE(std::filesystem::exists(systemProfile()));
}

TEST_F(FinishProfileCommandTest, AWriteThatFailsIsTheDialogsMessageAndAFailure) {
    addPrinter();
    {
        // Passing the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, the "File too large" looked for below.
        testfiles::ScopedSignal ignored(SIGXFSZ, SIG_IGN);
        // The limit is the size of the present file, 27 bytes, while the profile with printer B
        // needs 44, so writing the new text must fail.
        testfiles::ScopedLimit full(RLIMIT_FSIZE, before.size());
        ASSERT_TRUE(full.ok());
        EXPECT_EQ(finish(false), ConsoleExit::Failed);
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].textId, 1075);
    EXPECT_NE(messages[0].text.find(systemProfile()), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("File too large"), std::string::npos) << messages[0].text;
    // The failed write must leave the old file whole, neither cut short nor partly overwritten.
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
}

}  // namespace
