// The printer object on a private installation: which printer it stands
// for, the PostScript it writes (comments, feature code of the printer's
// setup, escaped outside strings, gradients by level), rendered with
// Ghostscript, and the job handed to the port's command with its outcome
// coming back as a user event on the GUI thread.

#include "platform/printer/Printer.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/RenderedPage.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// A name with every character a PostScript string has to escape.
const char* const kOddName = "Odd (name) \\ one";

// Fixture whose printers share a few drivers and differ in port command or setup group. The "cat"
// ports write the job to job.ps, so a test reads back exactly what the command received on its
// standard input.
class PrinterTest : public PrivateInstallation {
protected:
    PrinterTest() {
        // The recursive copy makes its target directory but not that directory's parents, so
        // xprinter has to exist first.
        std::filesystem::create_directories(dir.file("xprinter"));
        std::filesystem::copy(testfiles::sourceDir() + "/demo/xprinter/ppds", driverDir(),
                              std::filesystem::copy_options::recursive);
        // A setup group is named by driver and port, not by printer. Laser and Turned share a
        // driver, so Turned needs a port of its own to be the only landscape one, although both
        // ports run the same command. "nowhere" is left out of [ports] on purpose, and "failing"
        // reads the job to its end before it exits with 3.
        writeProfile("[windows]\n"
                     "device=Laser,KESTREL_LASER PostScript,file\n"
                     "[devices]\n"
                     "Laser=KESTREL_LASER PostScript,file\n"
                     "Office=KESTREL_OFFICE PostScript,file\n" +
                         std::string(kOddName) + "=KESTREL_LASER PostScript,file\n" +
                         "Grey=KESTREL_COLOR PostScript,level2\n"
                         "Failing=KESTREL_LASER PostScript,failing\n"
                         "Slow=KESTREL_LASER PostScript,slow\n"
                         "Unconnected=KESTREL_LASER PostScript,nowhere\n"
                         "Turned=KESTREL_LASER PostScript,turned\n"
                         "[ports]\n"
                         "file=cat > '" + job() + "'\n"
                         "level2=cat > '" + job() + "'\n"
                         "turned=cat > '" + job() + "'\n"
                         "failing=cat >/dev/null; echo no paper >&2; exit 3\n"
                         "slow=sleep 30\n"
                         "[KESTREL_OFFICE,PostScript,file]\n"
                         "PPD_Duplex=DuplexTumble\n"
                         "InputSlot=2\n"
                         "Paper=Letter\n"
                         "PPD_PageSize=Letter\n"
                         "[KESTREL_LASER,PostScript,turned]\n"
                         "Orientation=Landscape\n"
                         "[KESTREL_COLOR,PostScript,level2]\n"
                         "PSLevel=2\n");
    }
    // The constructor has run by now, so this reload sees the profile written there.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clears what outlives a single test in this process: the loaded profile and the queued user
    // events. In TearDown the fixture is still alive, so a late notification finds a valid handler
    // object.
    static void reset() {
        reloadProfile();
        Application::DispatchUserEvents();
    }

    // Every "cat" port writes to this one path and truncates it, so a test has to read a job
    // before it prints the next one.
    std::string job() const { return dir.file("job.ps"); }

    // Runs a one-page job drawn by draw and waits for its end-of-print
    // notification; answers false when none came.
    template <class Draw>
    bool print(Printer& printer, Draw draw) {
        // waitForEnd compares addresses, and printers made in a loop may reuse the same stack
        // address. A value left from an earlier job would end the wait at once.
        m_ended = nullptr;
        printer.SetEndPrintHdl(LINK(this, PrinterTest, EndPrintHdl));
        // The title holds parentheses and a backslash so that the document test can look for its
        // escaped form in %%Title.
        if (!printer.StartJob("Kestrel (test) \\ job")) return false;
        printer.StartPage();
        draw(printer);
        printer.EndPage();
        // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
        EXPECT_TRUE(printer.EndJob());
        return waitForEnd(&printer);
    }
    bool waitForEnd(Printer* printer) {
        // Up to 1000 rounds of 10 ms, so the wait gives up after roughly ten seconds. The event is
        // delivered inside Reschedule on this thread; sleeping alone would never bring it.
        for (int i = 0; i < 1000 && m_ended != printer; ++i) {
            Application::Reschedule();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return m_ended == printer;
    }

    DECL_LINK(EndPrintHdl, void*);

    // The printer named by the last notification, null when none came. It serves only as an
    // identity to compare and is not dereferenced.
    void* m_ended = nullptr;
    // The thread the handler ran on; a default id stands for no thread.
    std::thread::id m_endThread;
};

// Runs from within Reschedule or DispatchUserEvents and only records who ended and where, leaving
// the checks to the tests.
IMPL_LINK(PrinterTest, EndPrintHdl, void*, pPrinter) {
    m_ended = pPrinter;
    m_endThread = std::this_thread::get_id();
    return 0;
}

// Octal escapes have three digits: LF is 10, hence \012, and 0xFF is 255, hence \377. The bytes C3
// BC decode to U+00FC, which is 252 or \374. The three bytes of a character beyond Latin 1 yield
// one question mark, not three.
TEST(PostScriptStringTest, EveryOutsideTextStaysInsideItsString) {
    const struct {
        const char* what;
        std::string text;
        std::string literal;
    } cases[] = {
        {"plain text", "Laser 1", "(Laser 1)"},
        {"parentheses and backslash are escaped", "a(b)c\\d", "(a\\(b\\)c\\\\d)"},
        {"an unbalanced parenthesis cannot end the string", ") show (x", "(\\) show \\(x)"},
        {"line ends and control bytes become octal", "a\nb\r\tc", "(a\\012b\\015\\011c)"},
        {"a DSC comment cannot start on a new line", "x\n%%EOF", "(x\\012%%EOF)"},
        {"UTF-8 Latin 1 letters become their Latin 1 byte", "K\xC3\xBChler", "(K\\374hler)"},
        {"characters beyond Latin 1 become a question mark", "\xE2\x82\xAC 5", "(? 5)"},
        {"a byte that is no UTF-8 stays itself", "\xFF", "(\\377)"},
        {"empty", "", "()"},
    };
    for (const auto& c : cases) EXPECT_EQ(PostScriptString(c.text), c.literal) << c.what;
}

TEST_F(PrinterTest, StandsForTheNamedPrinterOrTheDefaultOne) {
    const struct {
        const char* what;
        const char* asked;
        const char* name;
        const char* port;
    } cases[] = {
        {"a printer of devices", "Office", "Office", "file"},
        {"a name devices lacks: the default printer", "Nobody", "Laser", "file"},
        {"an empty name: the default printer", "", "Laser", "file"},
    };
    // A name found in devices is kept; otherwise the name comes from "device" in [windows], here
    // Laser. The port follows from the devices entry and the command from that port's line in
    // [ports].
    for (const auto& c : cases) {
        Printer printer{String(c.asked)};
        EXPECT_EQ(printer.GetName(), c.name) << c.what;
        EXPECT_EQ(printer.GetPortName(), c.port) << c.what;
        EXPECT_EQ(printer.GetCommand(), "cat > '" + job() + "'") << c.what;
    }

    // Without a default printer a name devices lacks stands for nothing,
    // and no job starts.
    XpDefaults::getXpDefaults()->SetGroup("windows");
    // This changes the profile that later printers read, so it has to come after the cases that
    // rely on a default printer.
    XpDefaults::getXpDefaults()->DeleteKey("device");
    Printer nobody{String("Nobody")};
    EXPECT_EQ(nobody.GetName(), "");
    EXPECT_FALSE(nobody.StartJob("x"));
    // A printer whose port has no command cannot take a job either.
    Printer unconnected{String("Unconnected")};
    // The name still resolves, because devices lists it; only the command lookup for its port
    // comes up empty.
    EXPECT_EQ(unconnected.GetName(), "Unconnected");
    EXPECT_FALSE(unconnected.StartJob("x"));
}

TEST_F(PrinterTest, OutputSizeIsTheImageableAreaOfTheSetupsPaper) {
    // Laser: A4 (595 x 842 points), imageable 12 12 583 830, 600 dpi.
    Printer laser{String("Laser")};
    // Multiplying before dividing keeps the precision: 571 * 600 / 72 gives 4758 and 818 * 600 /
    // 72 gives 6816, while 600 / 72 taken first would already be cut to 8.
    EXPECT_EQ(laser.GetOutputSizePixel(), (Size{(583 - 12) * 600 / 72, (830 - 12) * 600 / 72}));
    // The logical size is in hundredths of a millimetre, 2540 to the inch, and is derived from the
    // whole pixels above: 20142 by 28854.
    EXPECT_EQ(laser.GetOutputSize(), (Size{4758 * 2540 / 600, 6816 * 2540 / 600}));
    // Office: Letter from its setup group, imageable 14 14 598 778.
    Printer office{String("Office")};
    // 584 and 764 points become 4866 by 6366 pixels, so a fallback to A4 would show here.
    EXPECT_EQ(office.GetOutputSizePixel(), (Size{(598 - 14) * 600 / 72, (778 - 14) * 600 / 72}));
}

TEST_F(PrinterTest, ALandscapePageLiesAcrossTheSheet) {
    Printer turned{String("Turned")};
    Printer laser{String("Laser")};
    // Both printers use the same driver and paper, so only width and height change places: 6816 by
    // 4758.
    EXPECT_EQ(turned.GetOutputSizePixel(), (Size{laser.GetOutputSizePixel().Height, laser.GetOutputSizePixel().Width}));
    // A block in the page's top-left corner and one at its right edge.
    const Size size = turned.GetOutputSize();
    ASSERT_TRUE(print(turned, [&](PageOutput& page) {
        page.SetFillColor(COL_BLACK);
        page.DrawRect(Rectangle(Point{0, 0}, Size{2000, 1000}));
        page.DrawRect(Rectangle(Point{size.Width - 1000, size.Height / 2}, Size{1000, 1000}));
    }));
    EXPECT_NE(testfiles::readFile(job()).find("%%Orientation: Landscape\n"), std::string::npos);
    const RenderedPage page = RenderPostScript(job(), dir.file("turned.png"), 72);
    ASSERT_TRUE(page.error.empty()) << page.error;
    // At 72 dpi one pixel is one point, which lets the checks below use the sheet's coordinates
    // directly.
    ASSERT_EQ(page.image.width, 595) << "the sheet stays portrait";
    // The page's top-left corner is the sheet's bottom-left corner (12
    // points in), its x runs up the sheet and its y to the right.
    EXPECT_EQ(page.AtPoints(12 + 14, 842 - 12 - 28), 0x000000u);
    // AtPoints counts y from the top. The first block is 2000 by 1000 units, about 56.7 by 28.3
    // points, and its width runs up the sheet: 28 points up is inside it, 70 is past it.
    EXPECT_EQ(page.AtPoints(12 + 14, 842 - 12 - 70), 0xFFFFFFu) << "beyond the block's width";
    // The block's height runs to the right, so 34 points lie past its 28.3.
    EXPECT_EQ(page.AtPoints(12 + 34, 842 - 12 - 28), 0xFFFFFFu) << "beyond the block's height";
    // The second block fills the last 28.3 points of the page's width, which end 12 points below
    // the sheet's top; 14 further down is its middle.
    EXPECT_EQ(page.AtPoints(12 + size.Height / 2 * 72.0 / 2540 + 14, 12 + 14), 0x000000u) << "the right edge is at the top";
}

TEST_F(PrinterTest, DocumentCarriesTheCommentsAndTheSetupsFeatureCode) {
    Printer office{String("Office")};
    ASSERT_TRUE(print(office, [](PageOutput& page) { page.DrawRect(Rectangle(Point{0, 0}, Size{100, 100})); }));
    const std::string doc = testfiles::readFile(job());
    EXPECT_EQ(doc, office.GetDocument()) << "the command got the whole document on its standard input";
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(doc.rfind("%!PS-Adobe-3.0\n", 0), 0u);
    for (const char* line : {"%%Title: (Kestrel \\(test\\) \\\\ job)\n", "%%Pages: 1\n", "%%BoundingBox: 14 14 598 778\n",
                             "%%DocumentMedia: Letter 612 792 0 () ()\n", "%%EOF\n"})
        EXPECT_NE(doc.find(line), std::string::npos) << line;
    // Paper, the stored input slot (position 2: Tray3) and duplex, in the
    // driver's order, each between its feature comments.
    const std::size_t paper = doc.find("%%BeginFeature: *PageSize Letter\n<</PageSize[612 792]");
    const std::size_t slot = doc.find("%%BeginFeature: *InputSlot Tray3\n<</MediaPosition 2>>setpagedevice\n%%EndFeature");
    const std::size_t duplex = doc.find("%%BeginFeature: *Duplex DuplexTumble\n<</Duplex true/Tumble true>>");
    const std::size_t resolution = doc.find("%%BeginFeature: *Resolution 600dpi\n");
    // Checked one by one because npos is the largest value: a missing resolution would still pass
    // the order check below.
    EXPECT_NE(paper, std::string::npos);
    EXPECT_NE(slot, std::string::npos);
    EXPECT_NE(duplex, std::string::npos);
    EXPECT_NE(resolution, std::string::npos);
    EXPECT_TRUE(paper < slot && slot < duplex && duplex < resolution) << doc.substr(0, 3000);
    EXPECT_LT(doc.find("%%EndSetup"), doc.find("%%Page: 1 1"));
}

TEST_F(PrinterTest, ANameWithParenthesesAndBackslashRendersAsItIs) {
    Printer odd{String(kOddName)};
    // An unknown name would silently fall back to Laser, and the rest would then test the wrong
    // name.
    ASSERT_EQ(odd.GetName(), kOddName);
    ASSERT_TRUE(print(odd, [&](PageOutput& page) {
        page.DrawText(Rectangle(Point{1000, 1000}, Size{15000, 5000}), "Name\t: " + odd.GetName() + "\nnext line");
    }));
    std::string error;
    const std::string text = ExtractText(job(), error);
    ASSERT_TRUE(error.empty()) << error;
    // The search begins behind the tab, so the result doesn't depend on how the extraction renders
    // the tab.
    EXPECT_NE(text.find(std::string(": ") + kOddName), std::string::npos) << text;
    EXPECT_NE(text.find("next line"), std::string::npos) << text;
}

TEST_F(PrinterTest, GradientsAreShadingsFromLevelThreeAndBandsBelow) {
    const auto drawBar = [](PageOutput& page) {
        page.DrawGradient(Rectangle(Point{1000, 1000}, Size{10000, 1000}), Gradient{COL_BLACK, Color(0, 0, 255), 900});
    };
    // Kept in the build directory so that the pictures can be looked at after the run.
    const std::filesystem::path pictures = testfiles::buildDir() + "/pictures";
    std::filesystem::create_directories(pictures);
    const struct {
        // shfill is an operator of LanguageLevel 3. Grey's setup group sets PSLevel=2, so its
        // gradient has to be drawn without it.
        const char* printer;
        bool shading;
    } cases[] = {{"Laser", true}, {"Grey", false}};
    for (const auto& c : cases) {
        Printer printer{String(c.printer)};
        ASSERT_TRUE(print(printer, drawBar)) << c.printer;
        const std::string doc = testfiles::readFile(job());
        EXPECT_EQ(doc.find("shfill") != std::string::npos, c.shading) << c.printer;
        EXPECT_NE(doc.find(std::string("%%LanguageLevel: ") + (c.shading ? "3" : "2")), std::string::npos);

        // Both run from black at the left to blue at the right, inside the
        // rectangle only. 72 dpi: one pixel per point.
        const RenderedPage page = RenderPostScript(job(), (pictures / (std::string("gradient-") + c.printer + ".png")).string(), 72);
        ASSERT_TRUE(page.error.empty()) << page.error;
        // The two drivers have different imageable areas, so the page origin differs: 12 points in
        // for Laser, 9 for Grey. The lambda adds that origin to a position in page units; x = 1100
        // on Laser is 12 + 31.2 points.
        const double left = c.shading ? 12 : 9, top = 842 - (c.shading ? 830 : 833);
        const auto at = [&](long x, long y) { return page.AtPoints(left + x * 72.0 / 2540, top + y * 72.0 / 2540); };
        const std::uint32_t start = at(1100, 1500), middle = at(6000, 1500), end = at(10900, 1500);
        // The low byte is blue. The bar spans x from 1000 to 11000, so the samples lie at 1, 50
        // and 99 percent, ideally about 3, 128 and 252. The wide limits leave room for the steps
        // of the bands.
        EXPECT_LT(start & 0xFF, 0x20u) << std::hex << start;
        EXPECT_GT(middle & 0xFF, 0x60u) << std::hex << middle;
        EXPECT_LT(middle & 0xFF, 0xA0u) << std::hex << middle;
        EXPECT_GT(end & 0xFF, 0xE0u) << std::hex << end;
        // Red and green have to be zero at the blue end.
        EXPECT_EQ(end >> 8, 0u) << std::hex << end;
        EXPECT_EQ(at(6000, 800), 0xFFFFFFu) << "above the bar";
        EXPECT_EQ(at(11200, 1500), 0xFFFFFFu) << "right of the bar";
    }
}

TEST_F(PrinterTest, TheJobsEndComesOnTheGuiThreadWithTheCommandsOutcome) {
    const struct {
        const char* what;
        const char* printer;
        ProcessResult::Ending ending;
        int exitCode;
    } cases[] = {
        {"the command took the job", "Laser", ProcessResult::Ending::Exited, 0},
        {"the command failed", "Failing", ProcessResult::Ending::Exited, 3},
    };
    for (const auto& c : cases) {
        Printer printer{String(c.printer)};
        // Cleared for each case, so that an id left by the case before cannot satisfy the check.
        m_endThread = {};
        ASSERT_TRUE(print(printer, [](PageOutput&) {})) << c.what;
        EXPECT_EQ(m_endThread, std::this_thread::get_id()) << c.what;
        const ProcessResult result = printer.GetJobResult();
        EXPECT_EQ(result.ending, c.ending) << c.what;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_FALSE(printer.IsPrinting());
    }
    Printer failing{String("Failing")};
    ASSERT_TRUE(print(failing, [](PageOutput&) {}));
    // The text was written to standard error, so the result's output includes that stream, with
    // echo's line end.
    EXPECT_EQ(failing.GetJobResult().output, "no paper\n");

    // A command that outlives its time limit is ended and counts as failed.
    Printer slow{String("Slow")};
    // The command sleeps for 30 seconds, longer than waitForEnd waits, so only the time limit can
    // end the job in time.
    slow.SetTimeLimit(std::chrono::milliseconds(300));
    ASSERT_TRUE(print(slow, [](PageOutput&) {}));
    EXPECT_EQ(slow.GetJobResult().ending, ProcessResult::Ending::TimedOut);
    EXPECT_FALSE(slow.GetJobResult().Succeeded());
}

TEST_F(PrinterTest, APrinterDestroyedDuringItsJobLeavesNoNotificationBehind) {
    // On the heap, so that the test can destroy it while its command is still running.
    auto slow = std::make_unique<Printer>(String("Slow"));
    slow->SetTimeLimit(std::chrono::milliseconds(300));
    slow->SetEndPrintHdl(LINK(this, PrinterTest, EndPrintHdl));
    ASSERT_TRUE(slow->StartJob("x"));
    slow->StartPage();
    ASSERT_TRUE(slow->EndJob());
    // EndJob has returned although the command is still sleeping: it does not wait for the
    // outcome.
    EXPECT_TRUE(slow->IsPrinting());
    slow.reset();  // waits for the command
    // A notification left in the queue would hand the handler a pointer to a destroyed printer.
    // Dispatching afterwards confirms that the handler isn't called.
    EXPECT_EQ(Application::GetPendingUserEventCount(), 0u);
    Application::DispatchUserEvents();
    EXPECT_EQ(m_ended, nullptr);
}

}  // namespace
