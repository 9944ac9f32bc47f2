// The built administration program with a subcommand, end to end: no
// display, the exit status and what it prints.

#include "admin/XpDialogFixture.hpp"
#include "platform/osl/Process.hpp"

#include <gtest/gtest.h>

namespace {

// Prepares the environment for the program: no X or Wayland display, and a CUPS server path at
// which no scheduler listens, so the machine's own print queues cannot affect the results. The
// path lies in the base class's directory, which exists before these members are made.
class AdminProgramTest : public XpDialogFixture {
protected:
    AdminProgramTest()
        : m_display("DISPLAY", std::nullopt),
          m_wayland("WAYLAND_DISPLAY", std::nullopt),
          m_cups("CUPS_SERVER", dir.file("no-scheduler")) {}

    // With null input nobody can answer a question from a terminal, so a command that needs an
    // answer has to end by itself. The time limit keeps a hanging program from blocking the test
    // run.
    static ProcessResult run(std::vector<std::string> args) {
        args.insert(args.begin(), testfiles::buildDir() + "/programs/kestrel-admin");
        return Process::Program(std::move(args))
            .Input(ProcessInput::Null())
            .Output(ProcessStream::Capture())
            .Error(ProcessStream::Capture())
            .TimeLimit(std::chrono::seconds(120))
            .Run();
    }

private:
    testfiles::ScopedEnv m_display;
    testfiles::ScopedEnv m_wayland;
    testfiles::ScopedEnv m_cups;
};

TEST_F(AdminProgramTest, SubcommandsRunWithoutADisplayAndAnswerTheirStatus) {
    const std::string demo = testfiles::readFile(systemProfile());
    // Every row must leave the profile as it was, so the rows need no restoring in between. An
    // empty output text demands that nothing is printed; an empty error text demands nothing.
    const struct {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;    // the start of standard output
        std::string error;  // a piece of standard error
    } cases[] = {
        {"a listing as JSON", {"printers", "--json"}, 0,
         "[\n  {\"name\": \"Laser\", \"driver\": \"KESTREL_LASER\", \"port\": \"lp0\", \"command\": \"lp -d lp0\", "
         "\"default\": true, \"duplicateOf\": null},\n",
         ""},
        {"the listing of --list keeps its form", {"--list"}, 0,
         "Printer-defaults file: " + systemProfile() + "\nDefault printer: Laser : lp0=lp -d lp0\nPrinters:\n"
         "  Laser : lp0 (lp -d lp0)\n",
         ""},
        {"a refusal", {"remove", "Laser", "--yes"}, 1, "", "\"Laser\" is the default printer"},
        {"a question without an answer", {"remove", "Office"}, 3, "",
         "run it again with --yes or --no to answer it:\n  Do you really want to remove this printer?"},
        {"a dry run prints the diff", {"add", "Kestrel Office Duplex 900", "--dry-run"}, 0,
         "--- " + systemProfile() + "\n+++ " + systemProfile() + "\n@@ -8,6 +8,7 @@\n", ""},
        {"a wrong line", {"rename", "Office"}, 2, "", "too few arguments"},
        {"an option the command does not take", {"printers", "--yes"}, 2, "", "takes no option --yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = run(c.args);
        // The exit code says something only if the program ended by itself, not by a signal or the
        // time limit.
        ASSERT_EQ(r.ending, ProcessResult::Ending::Exited) << r.Describe();
        EXPECT_EQ(r.exitCode, c.status) << r.error;
        // substr shortens the output to the expected length, so the row fixes just the beginning.
        // Output shorter than that fails the comparison instead of throwing.
        EXPECT_EQ(r.output.substr(0, c.out.size()), c.out);
        // Comparing zero characters succeeds for whatever was printed, so this case needs a check
        // of its own.
        if (c.out.empty()) {
            EXPECT_EQ(r.output, "");
        }
        // An empty piece is found at position 0, so rows without one pass whatever stands on
        // standard error.
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        EXPECT_EQ(testfiles::readFile(systemProfile()), demo);
    }
    // And one that writes.
    const ProcessResult added = run({"add", "Kestrel Office Duplex 900"});
    EXPECT_EQ(added.exitCode, 0) << added.error;
    EXPECT_EQ(added.output, "added the printer Kestrel Office Duplex 900\n");
    EXPECT_EQ(fileValue(systemProfile(), "devices", "Kestrel Office Duplex 900"),
              "KESTREL_OFFICE PostScript,default_queue");
}

}  // namespace
