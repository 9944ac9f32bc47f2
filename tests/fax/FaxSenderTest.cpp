// FaxSender with a recording command in place of the fax spooler.
#include "fax/FaxSender.hpp"

#include "fax/FaxDialog.hpp"
#include "fax/FaxFixture.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/tools/UniqueFd.hpp"
#include "support/CapturedStderr.hpp"

#include <fcntl.h>

namespace {

using Outcome = FaxSender::Outcome;

// Feeds print jobs to FaxSender through a file descriptor and checks what reaches the fax command:
// its arguments, its standard input and the job file. A job goes from job.in through the sender's
// constructor, which captures it and looks for the number, to Send(), which runs the command and
// sets the outcome. Tests that must look at the sender between these steps, or at the moment it is
// destroyed, build one themselves instead of calling send(). The runs within a test share one
// directory with the command's record, the temporary files and the profile, so loops clear or
// release what the previous pass left.
class FaxSenderTest : public FaxTest {
protected:
    // Captures job, sends it and destroys the sender, as the fax program does.
    Outcome send(const std::string& job) {
        testfiles::writeFile(dir.file("job.in"), job);
        // Declared before the sender, so it is destroyed after it: the sender gets only the bare
        // number from Get() and needs the descriptor open while it reads.
        UniqueFd in(::open(dir.file("job.in").c_str(), O_RDONLY | O_CLOEXEC));
        // An EXPECT, because the fatal ASSERT macros of GoogleTest need a function that returns
        // void.
        EXPECT_TRUE(in.IsValid());
        FaxSender sender(in.Get());
        sender.Send();
        return sender.GetOutcome();
    }
};

// The number holds blanks, so comparing it with a single argument also shows that the shell did
// not split it.
const std::string kJob =
    "%!PS-Adobe-3.0\n"
    "%%Title: letter\n"
    "%%PhoneNumber(040 12 34 56)\n"
    "%%EndComments\n"
    "/Helvetica findfont 12 scalefont setfont 72 720 moveto (Dear Sir) show showpage\n";

TEST_F(FaxSenderTest, NumberFromTheCommentRunsTheCommandWithTheFileAndNoDialog) {
    EXPECT_EQ(send(kJob), Outcome::Sent);
    ASSERT_TRUE(recorded());
    ASSERT_EQ(argCount(), 2);
    EXPECT_EQ(arg(1), "040 12 34 56");
    const std::string faxFile = arg(2);
    EXPECT_EQ(faxFile.front(), '/');
    EXPECT_TRUE(faxFile.ends_with(".ps")) << faxFile;
    EXPECT_EQ(std::filesystem::path(faxFile).parent_path(), dir.file("tmp"));
    // The job file is already removed when send() returns, so file(2) has to be what the command
    // recorded while it ran.
    ASSERT_TRUE(gotFile(2));
    EXPECT_EQ(file(2), kJob);
    // In file mode the job must not arrive on standard input as well.
    EXPECT_EQ(input(), "");
    // The job's files are gone, and nothing was stored.
    EXPECT_EQ(tempFiles(), 0u);
    EXPECT_FALSE(std::filesystem::exists(faxFile));
    EXPECT_EQ(testfiles::readFile(systemProfile()).find("FaxUsePipe"), std::string::npos);
}

// Which comment gives the number: the first piece (of at most 2047
// characters) that starts with "%" and holds "PhoneNumber(".
TEST_F(FaxSenderTest, TheFirstNumberCommentCounts) {
    // With the leading "%" this makes 2047 characters, exactly one full piece, so whatever follows
    // starts the second piece. With 2040 letters 6 places are left: the first piece ends in
    // "PhoneN", the second starts with "umber(3)", and neither holds the whole mark.
    const std::string a2046(2046, 'a');
    const struct {
        const char* what;
        std::string job;
        const char* number;
    } cases[] = {
        {"a later comment with another number is ignored",
         "%!\n%%PhoneNumber(111)\n%%PhoneNumber(222)\n", "111"},
        {"a line that does not start with % is no comment", "x %%PhoneNumber(5)\n%%PhoneNumber(6)\n", "6"},
        {"the number ends at an opening parenthesis", "%PhoneNumber(12(3)\n", "12"},
        {"without a parenthesis the number runs to the end of its line, the line end excluded",
         "%%PhoneNumber(0401\r\nshowpage\n", "0401"},
        {"the job's last line without a newline", "%!\n%%PhoneNumber(77", "77"},
        {"the second piece of a long comment counts when it starts with %",
         "%" + a2046 + "%PhoneNumber(9)\n", "9"},
        {"a mark in the second piece of a long comment does not count otherwise",
         "%" + a2046 + "xPhoneNumber(8)\n%%PhoneNumber(4)\n", "4"},
        {"a mark cut by the end of a piece does not count",
         "%" + std::string(2040, 'a') + "PhoneNumber(3)\n%%PhoneNumber(4)\n", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a case whose command never ran would pass on the record of the case
        // before.
        std::filesystem::remove_all(dir.file("rec"));
        EXPECT_EQ(send(c.job), Outcome::Sent);
        ASSERT_TRUE(recorded());
        EXPECT_EQ(arg(1), c.number);
        EXPECT_EQ(file(2), c.job);
    }
}

// The number is one shell word, whatever it holds.
TEST_F(FaxSenderTest, NumberReachesTheCommandAsOneArgument) {
    const std::string marker = dir.file("touched");
    // No literal here holds a parenthesis, as that would end the number early. The single quote in
    // "it's" would close a word that was merely put between single quotes.
    const std::string numbers[] = {"1; x", "1; touch " + marker, "it's", "`touch " + marker + "`",
                                   "a\"b\\c $HOME", "1 && touch " + marker};
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        std::filesystem::remove_all(dir.file("rec"));
        EXPECT_EQ(send("%!\n%%PhoneNumber(" + number + ")\n"), Outcome::Sent);
        ASSERT_TRUE(recorded());
        EXPECT_EQ(argCount(), 2);
        EXPECT_EQ(arg(1), number);
        // The marker exists only if the shell ran part of the number as a command.
        EXPECT_FALSE(std::filesystem::exists(marker));
    }
}

TEST_F(FaxSenderTest, EveryPlaceholderIsReplaced) {
    // The last placeholder already stands in quotes and must still give the same path as the bare
    // one. Left unquoted, the number's four words would make 4 + 1 + 4 + 1 = 10 arguments instead
    // of 4.
    useCommand(record() + " (PHONE) (TMP) (PHONE) '(TMP)'");
    EXPECT_EQ(send(kJob), Outcome::Sent);
    ASSERT_EQ(argCount(), 4);
    EXPECT_EQ(arg(1), "040 12 34 56");
    EXPECT_EQ(arg(3), "040 12 34 56");
    EXPECT_EQ(arg(2), arg(4));
    EXPECT_EQ(file(2), kJob);
}

TEST_F(FaxSenderTest, PipeModeGivesTheJobOnStandardInputAndNamesNoFile) {
    useCommand(record() + " (PHONE) (TMP)", "true");
    EXPECT_EQ(send(kJob), Outcome::Sent);
    ASSERT_EQ(argCount(), 2);
    EXPECT_EQ(input(), kJob);
    EXPECT_TRUE(arg(2).ends_with(".ps"));
    // The placeholder still becomes a .ps name, but the command finds no file there.
    EXPECT_FALSE(gotFile(2));
    EXPECT_EQ(tempFiles(), 0u);
}

// Jobs are bytes: NUL bytes and lines longer than a piece arrive unchanged
// in both modes.
TEST_F(FaxSenderTest, TheJobArrivesUnchanged) {
    // The long line spans three pieces: 2047 + 2047 + 907 characters, its newline included.
    std::string job = "%!PS\n%%PhoneNumber(5550100)\n" + std::string(5000, 'x') + "\n";
    // The explicit length keeps the NUL bytes: 6 + 1 + 4 + 1 + 1 = 13. A plain literal would end
    // at the first of them. The job also ends without a newline.
    job += std::string("binary\0data\0\n", 13) + "%%EOF";
    for (const char* pipe : {"FALSE", "TRUE"}) {
        SCOPED_TRACE(pipe);
        std::filesystem::remove_all(dir.file("rec"));
        useCommand(record() + " (PHONE) (TMP)", pipe);
        // Drops the settings held from the previous pass, so that the next sender reads the mode
        // just written.
        XpDefaults::release();
        EXPECT_EQ(send(job), Outcome::Sent);
        EXPECT_EQ(std::string(pipe) == "TRUE" ? input() : file(2), job);
    }
}

TEST_F(FaxSenderTest, NoNumberAsksAndOkStoresTheEditedSettingsWhenReleased) {
    useCommand("");  // the default command until the dialog changes it
    const std::string before = testfiles::readFile(systemProfile());
    const std::string edited = record() + " (PHONE) (TMP)";
    {
        testfiles::writeFile(dir.file("job.in"), "%!\nshowpage\n");
        UniqueFd in(::open(dir.file("job.in").c_str(), O_RDONLY | O_CLOEXEC));
        FaxSender sender(in.Get());
        // Known before Send(), so the constructor has already read the job.
        EXPECT_FALSE(sender.HasPhoneNumber());
        // Registered before Send(), which is the call that opens the dialog.
        user.onDialog<FaxDialog>([&](FaxDialog& d) {
            EXPECT_EQ(FindControl<Edit>(d, 6)->GetText().str(), "faxspool (PHONE) (TMP)");
            FindControl<Edit>(d, 4)->UserSetText("555-0100");
            FindControl<PushButton>(d, 5)->Click();
            FindControl<Edit>(d, 6)->UserSetText(edited);
            // Selects pipe mode, seen below in the job on standard input and in FaxUsePipe=TRUE.
            FindControl<RadioButton>(d, 7)->Click();
            FindControl<PushButton>(d, 1)->Click();
        });
        sender.Send();
        EXPECT_EQ(sender.GetOutcome(), Outcome::Sent);
        // Stored in the profile, written when the sender releases it.
        EXPECT_EQ(testfiles::readFile(systemProfile()), before);
    }
    ASSERT_TRUE(recorded());
    EXPECT_EQ(arg(1), "555-0100");
    // The edited settings apply to this job too, not just to later ones.
    EXPECT_EQ(input(), "%!\nshowpage\n");
    const std::string after = testfiles::readFile(systemProfile());
    EXPECT_NE(after.find("FaxCmdLine=" + edited + "\n"), std::string::npos) << after;
    EXPECT_NE(after.find("FaxUsePipe=TRUE\n"), std::string::npos) << after;
}

TEST_F(FaxSenderTest, NoNumberAndCancelSendsAndStoresNothing) {
    const std::string before = testfiles::readFile(systemProfile());
    user.onDialog<FaxDialog>([](FaxDialog& d) {
        FindControl<Edit>(d, 4)->UserSetText("555-0100");
        // This command would succeed, so using it despite Cancel would give Sent instead of
        // Cancelled.
        FindControl<Edit>(d, 6)->UserSetText("true");
        FindControl<PushButton>(d, 2)->Click();
    });
    EXPECT_EQ(send("%!\nshowpage\n"), Outcome::Cancelled);
    EXPECT_FALSE(recorded());
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
    EXPECT_EQ(tempFiles(), 0u);
}

// The command runs as SHELL -c <line>; /bin/sh when SHELL is not set.
TEST_F(FaxSenderTest, TheShellComesFromShellElseBinSh) {
    // Leaves a mark, then hands its arguments on to /bin/sh, so the command line still runs.
    writeScript("myshell", "#!/bin/sh\nprintf ran > '" + dir.file("myshell.ran") + "'\nexec /bin/sh \"$@\"\n");
    // For a shell started with -c and no further operands, $0 is the name it was started by.
    useCommand("printf '%s' \"$0\" > '" + dir.file("shell") + "'; " + record() + " (PHONE) (TMP)");
    {
        testfiles::ScopedEnv shell("SHELL", std::nullopt);
        EXPECT_EQ(send(kJob), Outcome::Sent);
        EXPECT_EQ(testfiles::readFile(dir.file("shell")), "/bin/sh");
        EXPECT_FALSE(std::filesystem::exists(dir.file("myshell.ran")));
    }
    {
        testfiles::ScopedEnv shell("SHELL", dir.file("myshell"));
        XpDefaults::release();
        EXPECT_EQ(send(kJob), Outcome::Sent);
        EXPECT_TRUE(std::filesystem::exists(dir.file("myshell.ran")));
        EXPECT_TRUE(recorded());
    }
}

TEST_F(FaxSenderTest, AFailingCommandIsReportedAndItsFilesRemoved) {
    // The recording finishes before the exit, so this is a command that ran and failed, unlike a
    // shell that cannot start.
    useCommand(record() + " (PHONE) (TMP); exit 3");
    CapturedStderr err;
    EXPECT_EQ(send(kJob), Outcome::CommandFailed);
    const std::string text = err.Text();
    EXPECT_TRUE(recorded());
    EXPECT_NE(text.find("the fax command exited with status 3"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    EXPECT_EQ(tempFiles(), 0u);
}

// A shell that cannot be started loses no job: it stays in its file, and
// the one line on standard error says where.
TEST_F(FaxSenderTest, ACommandThatCannotStartKeepsTheJob) {
    testfiles::ScopedEnv shell("SHELL", dir.file("no-such-shell"));
    for (const char* pipe : {"FALSE", "TRUE"}) {
        SCOPED_TRACE(pipe);
        useCommand(record() + " (PHONE) (TMP)", pipe);
        XpDefaults::release();
        std::string kept;
        CapturedStderr err;
        {
            testfiles::writeFile(dir.file("job.in"), kJob);
            UniqueFd in(::open(dir.file("job.in").c_str(), O_RDONLY | O_CLOEXEC));
            FaxSender sender(in.Get());
            sender.Send();
            EXPECT_EQ(sender.GetOutcome(), Outcome::NotStarted);
            // Copied out because the file is checked after the sender is gone: its destructor must
            // leave a kept job alone.
            kept = sender.GetKeptJob().str();
        }
        const std::string text = err.Text();
        EXPECT_FALSE(recorded());
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(testfiles::readFile(kept), kJob);
        EXPECT_NE(text.find("exec failed: " + dir.file("no-such-shell")), std::string::npos) << text;
        EXPECT_NE(text.find("the job is kept in " + kept + "\n"), std::string::npos) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_EQ(tempFiles(), 1u);
        // Otherwise the second pass would count two temporary files.
        std::filesystem::remove(kept);
    }
}

// A job that cannot be captured whole is not sent.
TEST_F(FaxSenderTest, AJobThatCannotBeCapturedIsNotSent) {
    const struct {
        const char* what;
        bool noTempDir;
    } cases[] = {{"no temporary directory", true}, {"a read error", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir.file("tmp"));
        testfiles::ScopedEnv tmp("TMPDIR", c.noTempDir ? dir.file("missing") : dir.file("tmp"));
        // A directory opened for reading fails on read.
        UniqueFd in(::open(c.noTempDir ? "/dev/null" : dir.file("home").c_str(), O_RDONLY | O_CLOEXEC));
        CapturedStderr err;
        {
            FaxSender sender(in.Get());
            EXPECT_FALSE(sender.IsCaptured());
            // Called despite the failed capture: it must run no command and add no second line to
            // the message.
            sender.Send();
            EXPECT_EQ(sender.GetOutcome(), Outcome::NotCaptured);
        }
        const std::string text = err.Text();
        EXPECT_TRUE(text.starts_with("the print job could not be captured: ")) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
        EXPECT_FALSE(recorded());
        EXPECT_EQ(tempFiles(), 0u);
    }
}

}  // namespace
