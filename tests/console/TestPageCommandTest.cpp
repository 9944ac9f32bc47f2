// The "test-page" command: the page printed through the printer's port as
// the dialog's button prints it (the confirmation, the end reported), and
// the preview: the very document rendered by Ghostscript into a PNG whose
// pixels show the page or a PDF, with the print command never run.

#include "console/PrinterCommandFixture.hpp"

#include "admin/TestPageJob.hpp"
#include "common/XpResId.hpp"
#include "console/TestPageCommand.hpp"
#include "support/PrivateCups.hpp"
#include "support/RenderedPage.hpp"
#include "support/ScopedGuards.hpp"
#include "platform/toolkit/Application.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

// Runs the command inside the test process through invoke(), and in the last test as the built
// program, then checks the exit status, the messages put to the user and whether the port's print
// command ran. That command writes to the file marker() names, so printed() and the file's
// contents show what reached the printer. The marker stays behind after a run, so tests that print
// more than once remove it or redirect over it in between.
class TestPageCommandTest : public PrinterCommandFixture {
protected:
    std::string file(const char* name) const { return dir.file(std::string("out/") + name); }
    void SetUp() override {
        PrinterCommandFixture::SetUp();
        // A missing directory is one of the failures tested below, so the normal one has to exist
        // beforehand.
        std::filesystem::create_directories(dir.file("out"));
    }
    // The command is stored in the shared "ports" group, and the loaded defaults are released
    // afterwards so that the next run does not go on with the old command.
    static void setPort(const char* port, const std::string& command) {
        testfiles::sharedGroup("ports").WriteKey(port, String(command));
        XpDefaults::release();
    }
};

// Shifts of 16, 8 and 0 pick the three bytes of 0xRRGGBB: channel(0x004000, 8) is 0x40. The result
// is signed so that near() can subtract two channels without wrapping below zero.
int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
// Each channel may be off by up to 0x30, that value included: 0x30 matches 0x00 and 0x31 does not.
// The allowance is needed because the bars are sampled a little inside their ends, where the
// gradient has already moved on.
bool near(std::uint32_t got, std::uint32_t want) {
    for (int shift : {16, 8, 0})
        if (std::abs(channel(got, shift) - channel(want, shift)) > 0x30) return false;
    return true;
}

TEST_F(TestPageCommandTest, PngPreviewShowsThePageAndPrintsNothing) {
    const std::string png = file("page.png");
    const Outcome o = invoke("test-page", {"Laser"}, {{"--preview", png}});
    ASSERT_EQ(o.status, ConsoleExit::Ok) << o.err;
    EXPECT_TRUE(o.messages.empty()) << "a preview asks nothing";
    EXPECT_FALSE(printed());
    EXPECT_EQ(testfiles::strayFiles(png), 0);

    RenderedPage page;
    page.resolution = PreviewResolution;
    String error;
    ASSERT_TRUE(ReadPngImage(String(png), page.image, error)) << error.str();
    EXPECT_NEAR(page.image.width, 595 * PreviewResolution / 72.0, 1) << "A4";
    EXPECT_NEAR(page.image.height, 842 * PreviewResolution / 72.0, 1) << "A4";

    // The drawing is placed from the printable area's corner, 12 points in
    // on the Laser's A4; at(x, y) in hundredths of a millimetre from there.
    const auto at = [&](long x, long y) { return page.AtPoints(12 + x * 72.0 / 2540, 12 + y * 72.0 / 2540); };
    // Counts the samples that are not pure white, one every quarter of a millimetre, the far edges
    // excluded. For the text block that is 280 columns by 64 rows, of which over 100 must be
    // inked; the strip below gives 440 by 44, all white.
    const auto inked = [&](long x0, long y0, long x1, long y1) {
        int n = 0;
        for (long y = y0; y < y1; y += 25)
            for (long x = x0; x < x1; x += 25) n += at(x, y) != 0xFFFFFFu;
        return n;
    };
    // Outside the printable area the sheet is white, at the frame it is not.
    EXPECT_EQ(page.AtPoints(5, 5), 0xFFFFFFu);
    EXPECT_EQ(page.AtPoints(5, 421), 0xFFFFFFu);
    EXPECT_NE(at(0, 14000), 0xFFFFFFu) << "the outer frame";
    // The text's three lines are inked, the space below them is not.
    EXPECT_GT(inked(1000, 2000, 8000, 3600), 100);
    EXPECT_EQ(inked(1000, 4200, 12000, 5300), 0);
    // The gradient bars from their first colour to their last.
    const struct {
        // Top of the bar in hundredths of a millimetre from the printable corner. Colours are
        // sampled 250 below it; the sample 150 above it, such as 6150 for the second bar, shows
        // that the bar before has ended.
        long y;
        std::uint32_t left, right;
    } bars[] = {{5500, 0x000000, 0xFFFFFF}, {6300, 0x400000, 0x0000FF}, {7100, 0x000040, 0x00FF00},
                {7900, 0x004000, 0xFF0000}};
    for (const auto& bar : bars) {
        EXPECT_TRUE(near(at(1300, bar.y + 250), bar.left)) << bar.y << std::hex << " " << at(1300, bar.y + 250);
        EXPECT_TRUE(near(at(19000, bar.y + 250), bar.right)) << bar.y << std::hex << " " << at(19000, bar.y + 250);
        EXPECT_EQ(at(10000, bar.y - 150), 0xFFFFFFu) << "above the bar at " << bar.y;
    }
}

// The hand-over of a preview gets the bytes the print command gets, and
// the command does not run.
TEST_F(TestPageCommandTest, ThePreviewGetsTheVeryDocumentThePrintCommandGets) {
    ASSERT_EQ(invoke("test-page", {"Laser"}, {}, false, false, AnswerPolicy::Yes).status, ConsoleExit::Ok);
    const std::string printedDocument = testfiles::readFile(marker());
    // Without this the marker of the first run would make printed() true at the end, whatever the
    // second job did.
    std::filesystem::remove(marker());
    std::string handedOver;
    // The function takes the place of the print command and reports a normal exit with status 0.
    // It writes to handedOver by reference, so that string is declared before the job and outlives
    // it.
    std::unique_ptr<Printer> job = testpage::StartJob(nullptr, String("Laser"), Link(), [&](const std::string& document) {
        handedOver = document;
        ProcessResult done;
        done.ending = ProcessResult::Ending::Exited;
        done.exitCode = 0;
        return done;
    });
    ASSERT_NE(job, nullptr);
    for (int i = 0; i < 1000 && !job->IsJobEnded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(job->IsJobEnded());
    Application::DispatchUserEvents();
    EXPECT_FALSE(printed());
    // Two empty documents would be equal too, so the size rules that out.
    EXPECT_GT(printedDocument.size(), 10000u);
    EXPECT_EQ(handedOver, printedDocument);
}

TEST_F(TestPageCommandTest, PdfPreviewIsADocumentGhostscriptReadsBack) {
    // The capital extension checks that the choice of format ignores case.
    const std::string pdf = file("page.PDF");
    const Outcome o = invoke("test-page", {"Laser"}, {{"--preview", pdf}});
    ASSERT_EQ(o.status, ConsoleExit::Ok) << o.err;
    EXPECT_FALSE(printed());
    EXPECT_EQ(testfiles::readFile(pdf).rfind("%PDF-", 0), 0u);
    std::string error;
    const std::string text = ExtractText(pdf, error);
    ASSERT_TRUE(error.empty()) << error;
    for (const std::string& shown : {std::string("Laser"), std::string("KESTREL_LASER.PS"), "lp1=cat > '" + marker() + "'"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
}

// Ghostscript as a script that writes part of its output, says what went
// wrong and fails.
void installFailingGhostscript(const std::string& bin) {
    std::filesystem::create_directories(bin);
    // The path is taken from the -sOutputFile= argument, and the partial output gives the command
    // something to clean up. Standard input is drained so that the process feeding it does not
    // meet a closed pipe before the script's own error is seen.
    testfiles::writeFile(bin + "/gs", "#!/bin/sh\n"
                                      "for a; do case $a in -sOutputFile=*) printf partial > \"${a#-sOutputFile=}\";; esac; done\n"
                                      "cat > /dev/null\n"
                                      "echo 'Error: /rangecheck in --setpagedevice--' >&2\n"
                                      "exit 1\n");
    ::chmod((bin + "/gs").c_str(), 0755);
}

TEST_F(TestPageCommandTest, APreviewThatFailsLeavesNoFileAndPrintsNothing) {
    installFailingGhostscript(dir.file("bin"));
    const struct {
        const char* what;
        const char* name;
        bool failingGs;
        int status;
        const char* said;
    } cases[] = {
        {"an extension that is neither png nor pdf", "page.gif", false, ConsoleExit::Usage, "must end in .png or .pdf"},
        {"no extension", "page", false, ConsoleExit::Usage, "must end in .png or .pdf"},
        {"Ghostscript's failure with its error output", "page.png", true, ConsoleExit::Failed,
         "Error: /rangecheck in --setpagedevice--"},
        {"a directory that does not exist", "missing/page.png", false, ConsoleExit::Failed, "create a file in"},
    };
    const Outcome nobody = invoke("test-page", {"Nobody"}, {{"--preview", file("page.png")}});
    EXPECT_EQ(nobody.status, ConsoleExit::Failed);
    EXPECT_NE(nobody.err.find("there is no printer named \"Nobody\"; the printers are: Slots, Laser, Lost"),
              std::string::npos)
        << nobody.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<testfiles::ScopedEnv> path;
        // The old PATH stays behind the new directory because the script needs cat. The guard
        // lives in the loop body, so the next case starts with the old PATH again.
        if (c.failingGs) path.emplace("PATH", dir.file("bin") + ":" + std::getenv("PATH"));
        const Outcome o = invoke("test-page", {"Laser"}, {{"--preview", file(c.name)}});
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
        EXPECT_FALSE(printed());
        // Looks at the whole directory, so a temporary file under another name or a newly made
        // "missing" directory would fail the case as well.
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
    }
    // A file of that name stays as it was.
    testfiles::writeFile(file("page.png"), "the old picture");
    testfiles::ScopedEnv path("PATH", dir.file("bin") + ":" + std::getenv("PATH"));
    EXPECT_EQ(invoke("test-page", {"Laser"}, {{"--preview", file("page.png")}}).status, ConsoleExit::Failed);
    // The failing script does write partial output, so the old contents prove that it did not end
    // up under the final name.
    EXPECT_EQ(testfiles::readFile(file("page.png")), "the old picture");
    EXPECT_EQ(testfiles::strayFiles(file("page.png")), 0);
}

TEST_F(TestPageCommandTest, PrintingAsksFirstAndReportsTheEndOfThePrintCommand) {
    const struct {
        const char* what;
        AnswerPolicy policy;
        const char* command;  // for port lp1; null: as set up
        int status;
        // Numbers of the messages in the order shown: 1055 is the question, 1005 follows a
        // successful print and 1076 a failed print command.
        std::vector<long> messages;
        bool printed;
    } cases[] = {
        {"without an answer the question stops the command", AnswerPolicy::Stop, nullptr, ConsoleExit::Unanswered,
         {1055}, false},
        {"No prints nothing", AnswerPolicy::No, nullptr, ConsoleExit::Failed, {1055}, false},
        {"Yes prints through the port's command and says so", AnswerPolicy::Yes, nullptr, ConsoleExit::Ok,
         {1055, 1005}, true},
        {"a failing print command is an error naming it", AnswerPolicy::Yes, "touch '%s'; exit 3", ConsoleExit::Failed,
         {1055, 1076}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(marker());
        if (c.command) {
            std::string command = c.command;
            // The marker's path is known only at run time, so it is put in for the two characters
            // of "%s". The port keeps this command afterwards, so the cases that rely on the port
            // as set up must come earlier in the table.
            command.replace(command.find("%s"), 2, marker());
            setPort("lp1", command);
        }
        const Outcome o = invoke("test-page", {"Laser"}, {}, false, false, c.policy);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.messages, c.messages) << o.err;
        EXPECT_EQ(printed(), c.printed);
    }
    // What the command printed is the page's PostScript.
    setPort("lp1", "cat > '" + marker() + "'");
    ASSERT_EQ(invoke("test-page", {"Laser"}, {}, false, false, AnswerPolicy::Yes).status, ConsoleExit::Ok);
    EXPECT_NE(testfiles::readFile(marker()).find("%%Title: (Velmora Test)\n"), std::string::npos);
}

// The page through a private scheduler's queue: the job it received is
// the test page.
TEST_F(TestPageCommandTest, ThePagePrintsThroughARealQueue) {
    PrivateCups cups;
    if (std::string why; !cups.FiltersCanRun(why)) GTEST_SKIP() << "cannot print on this system: " << why;
    std::string error;
    ASSERT_TRUE(cups.Start(error)) << error;
    ASSERT_TRUE(cups.AddQueue("testpage", error)) << error;
    // Must come before the command runs, so that the lp it starts finds the private scheduler.
    cups.ExportServer();
    setPort("lp1", "lp -d testpage");
    const Outcome o = invoke("test-page", {"Laser"}, {}, false, false, AnswerPolicy::Yes);
    ASSERT_EQ(o.status, ConsoleExit::Ok) << o.err;
    EXPECT_EQ(o.messages, (std::vector<long>{1055, 1005})) << o.err;

    const std::string out = cups.OutputFile("testpage");
    // The command's success means only that lp took the job; the queue may still be converting it.
    // Waits up to 30 seconds, 600 times 50 ms, for the PDF end marker, so that a half-written file
    // is not read.
    for (int i = 0; i < 600 && testfiles::readFile(out).find("%%EOF") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(testfiles::readFile(out).find("%%EOF"), std::string::npos) << cups.ErrorLog();
    const std::string text = ExtractText(out, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_NE(text.find("Laser"), std::string::npos) << text;
    EXPECT_NE(text.find("lp1=lp -d testpage"), std::string::npos) << text;
}

TEST_F(TestPageCommandTest, TheBuiltProgramPreviewsAndStopsAtTheQuestion) {
    const std::string png = file("program.png");
    ProcessResult run = runProgram({"test-page", "Laser", "--preview", png});
    ASSERT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    RgbImage image;
    String error;
    ASSERT_TRUE(ReadPngImage(String(png), image, error)) << error.str();
    EXPECT_NEAR(image.width, 595 * PreviewResolution / 72.0, 1);
    EXPECT_FALSE(printed());

    run = runProgram({"test-page", "Laser", "--preview=" + file("program.txt")});
    EXPECT_EQ(run.exitCode, ConsoleExit::Usage) << run.error;
    run = runProgram({"test-page", "Laser"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Unanswered) << run.error;
    EXPECT_NE(run.error.find(XpResString(1055).str()), std::string::npos) << run.error;
    EXPECT_FALSE(printed());
    run = runProgram({"test-page", "--help"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok);
    EXPECT_NE(run.output.find("--preview FILE"), std::string::npos) << run.output;
    // Comes last because it really prints: the marker it leaves would break the printed() checks
    // above.
    run = runProgram({"test-page", "Laser", "--yes"});
    EXPECT_EQ(run.exitCode, ConsoleExit::Ok) << run.error;
    EXPECT_TRUE(printed());
}

}  // namespace
