// The test page: its geometry and colours on a recording page, and the
// test-page button of the administration dialog through the scripted user:
// the driver file check, the confirmation, one job at a time, the job's end
// and its failures, and a real queue of a private scheduler whose job is
// rendered with Ghostscript.

#include "admin/RecordingPage.hpp"
#include "admin/TestPage.hpp"
#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "common/XpResId.hpp"
#include "platform/printer/Printer.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "support/PrivateCups.hpp"
#include "support/RenderedPage.hpp"
#include "support/ScriptedUser.hpp"

#include <sys/stat.h>

#include <memory>
#include <thread>

namespace {

using Op = RecordingPage::Operation;

// A4 portrait, all of it printable.
constexpr Size kA4{21000, 29700};

// Lengths are hundredths of a millimetre, so kA4 is 210 by 297 mm. The expected positions are
// written out as numbers, so a margin changed in testpage::Draw shows up here.
TEST(TestPageDrawing, FramesTextPictureAndBarsWhereTheGeometrySays) {
    RecordingPage page(kA4);
    testpage::Draw(page, "the text", "/pictures/1047.png");

    const auto rects = page.Of(Op::Kind::Rect);
    // The count is asserted because the code below indexes up to rects[3]; a wrong count has to
    // end the test before that. The other counts in this test guard their vectors in the same way.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].rect, Rectangle(Point{0, 0}, kA4));
    for (int i = 1; i < 4; ++i) {
        const long d = 100 * i;
        // Each inner frame lies 1 mm further in on all four sides: for i = 3 the corner is (300,
        // 300) and the size 20400 by 29100.
        EXPECT_EQ(rects[i].rect, Rectangle(Point{d, d}, Size{21000 - 2 * d, 29700 - 2 * d})) << d;
    }
    const auto texts = page.Of(Op::Kind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rect, Rectangle(Point{1000, 2000}, Size{19000, 25700}));
    EXPECT_EQ(texts[0].text, "the text");
    const auto pictures = page.Of(Op::Kind::Bitmap);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].rect, Rectangle(Point{17000, 1000}, Size{3000, 3000}));
    EXPECT_EQ(pictures[0].text, "/pictures/1047.png");

    const struct {
        long y;
        std::uint32_t from, to;
    } bars[] = {{5500, 0x000000, 0xFFFFFF}, {6300, 0x400000, 0x0000FF}, {7100, 0x000040, 0x00FF00},
                {7900, 0x004000, 0xFF0000}};
    const auto gradients = page.Of(Op::Kind::Gradient);
    ASSERT_EQ(gradients.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // The bars are 500 high and start 800 apart, which leaves gaps of 300: the first ends at
        // 6000 and the second starts at 6300.
        EXPECT_EQ(gradients[i].rect, Rectangle(Point{1000, bars[i].y}, Size{19000, 500})) << i;
        EXPECT_EQ(testpage::ToRgb(gradients[i].gradient.start), bars[i].from) << i;
        EXPECT_EQ(testpage::ToRgb(gradients[i].gradient.end), bars[i].to) << i;
        EXPECT_EQ(gradients[i].gradient.angle, 900) << i;
    }
    // The frames come first, the spiral last.
    EXPECT_EQ(page.Operations().front().kind, Op::Kind::Rect);
    EXPECT_EQ(page.Operations().back().kind, Op::Kind::Line);
}

TEST(TestPageDrawing, SpiralOfAnA4PageStartsAtItsCentreWithItsVectors) {
    RecordingPage page(kA4);
    // The centre lies 300 left of the middle and half a page width above the bottom edge: 21000 /
    // 2 - 300 = 10200 and 29700 - 10500 = 19200. At 5 degrees a segment, the 648 segments expected
    // below make nine full turns.
    testpage::DrawSpiral(page, kA4);
    const auto lines = page.Of(Op::Kind::Line);
    // Centre (10200, 19200): 102 mm from the left, 192 mm from the top.
    // Inner vector (437, 0), outer (525, 0), seen at 30 degrees:
    // 437 cos 30 = 378.4, 525 cos 30 = 454.7.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].from, (Point{10200 + 378, 19200}));
    // Coordinates are cut to whole units, not rounded: 454.7 gives 454 here, and 18.99 gives 18 in
    // the next segment.
    EXPECT_EQ(lines[0].to, (Point{10200 + 454, 19200}));
    EXPECT_EQ(lines[0].width, 0);
    EXPECT_EQ(testpage::ToRgb(*lines[0].line), 0x00000Au);
    // Turned by 5 degrees and grown: inner (437, 38), outer (525, 45);
    // seen: (378.4 + 16.5, 18.99...) and (454.7 + 19.5, 22.49...), as
    // sin 30 degrees in double precision is a little under one half.
    EXPECT_EQ(lines[1].from, (Point{10200 + 394, 19200 + 18}));
    EXPECT_EQ(lines[1].to, (Point{10200 + 474, 19200 + 22}));
    // The outer vector reaches the centre's distance from the left edge
    // after 648 segments, before the limit of 680.
    EXPECT_EQ(lines.size(), 648u);
    // A page too narrow for the spiral gets none.
    RecordingPage narrow(Size{100, 29700});
    testpage::DrawSpiral(narrow, narrow.GetOutputSize());
    EXPECT_TRUE(narrow.Operations().empty());
}

// A leg between two colours takes 20 steps of 10, so a channel peaks at 200, which is 0xC8. After
// the first leg the walk repeats every 60 segments: blue at 620, green at 640, and 8 steps later
// segment 648 has green 200 - 80 = 0x78 and red 80 = 0x50. The width is the segment number divided
// by 3 and cut to a whole number: 20 gives 6, 648 gives 216.
TEST(TestPageDrawing, SpiralColoursWalkBlueGreenRedInStepsOfTen) {
    RecordingPage page(kA4);
    testpage::DrawSpiral(page, kA4);
    const auto lines = page.Of(Op::Kind::Line);
    const struct {
        const char* what;
        std::size_t segment;  // counted from 1
        std::uint32_t color;
        long width;
    } cases[] = {
        {"first step towards blue", 1, 0x00000A, 0},
        {"second step", 2, 0x000014, 0},
        {"width grows every third segment", 3, 0x00001E, 1},
        {"blue reached", 20, 0x0000C8, 6},
        {"blue falls while green rises", 21, 0x000ABE, 7},
        {"green reached", 40, 0x00C800, 13},
        {"towards red", 41, 0x0ABE00, 13},
        {"red reached", 60, 0xC80000, 20},
        {"back towards blue", 61, 0xBE000A, 20},
        {"blue again", 80, 0x0000C8, 26},
        {"the last segment: 8 steps from green towards red", 648, 0x507800, 216},
    };
    for (const auto& c : cases) {
        // Segments count from 1 and the vector from 0, so a segment equal to the size is still
        // valid and the index is one less.
        ASSERT_LE(c.segment, lines.size()) << c.what;
        EXPECT_EQ(testpage::ToRgb(*lines[c.segment - 1].line), c.color) << c.what;
        EXPECT_EQ(lines[c.segment - 1].width, c.width) << c.what;
    }
    // A step never moves a channel by more than 10.
    testpage::SpiralColors walk;
    std::uint32_t before = walk.Current();
    // The walk runs here without a page for 1000 steps, beyond the spiral's limit of 680 segments,
    // and so passes the turning points many times.
    for (int n = 0; n < 1000; ++n) {
        const std::uint32_t after = walk.Next();
        // The channels are taken apart first, since a difference of the packed values would mix
        // them. They are compared as int because an unsigned subtraction would wrap when a channel
        // falls.
        for (int shift : {16, 8, 0})
            EXPECT_LE(std::abs(int((after >> shift) & 0xFF) - int((before >> shift) & 0xFF)), 10) << n;
        before = after;
    }
}

// The driver is passed without an extension and Text() adds ".PS". The port's name and its command
// are joined by "=" in the queue line.
TEST(TestPageDrawing, TextNamesThePrinterItsDriverAsPSAndItsQueue) {
    EXPECT_EQ(testpage::Text("Laser", "KESTREL_LASER", "lp0", "lp -d lp0"),
              "Name\t: Laser\nPPD\t: KESTREL_LASER.PS\nQueue\t: lp0=lp -d lp0\n");
}

// The answer rests on the mode bits, not on whether this process could open the file. Mode 0040
// counts as readable though it gives the owner no access, and mode 0000 as unreadable even for
// root, who could open it.
TEST(TestPageDrawing, DriverFileReadableByItsPermissionBits) {
    testfiles::TempDir dir;
    const std::string file = dir.file("driver.PPD");
    testfiles::writeFile(file, "*PPD-Adobe: \"4.3\"\n");
    const struct {
        const char* what;
        mode_t mode;
        bool readable;
    } cases[] = {
        {"owner may read", 0400, true},
        {"the user's group may read", 0040, true},
        {"others may read", 0004, true},
        {"nobody may read, whoever the user is", 0000, false},
        {"only write and execute", 0333, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        EXPECT_EQ(testpage::IsReadable(String(file)), c.readable) << c.what;
    }
    // A missing file has no bits to look at and gives plain false.
    EXPECT_FALSE(testpage::IsReadable(String(dir.file("missing.PPD"))));
}

// The dialog's test-page button on a copy of the demo installation whose
// ports print into files.
class TestPageButtonTest : public XpDialogFixture {
protected:
    // The base class goes first, as setPort() changes the profile of the installation it prepares.
    // The port command takes the page from its standard input; the path stands in single quotes,
    // so it must not contain one itself.
    void SetUp() override {
        XpDialogFixture::SetUp();
        setPort("lp0", "cat > '" + job() + "'");
    }
    // The dialog is a member and would otherwise live until the fixture's destructor, after the
    // base class has been torn down. Events still queued are dispatched between the two steps.
    void TearDown() override {
        m_dlg.reset();
        Application::DispatchUserEvents();
        XpDialogFixture::TearDown();
    }

    std::string job() const { return dir.file("job.ps"); }
    // SetGroup() chooses the group into which the following WriteKey() writes, so the two calls
    // belong together. The tests call this before open().
    static void setPort(const char* port, const std::string& command) {
        XpDefaults* profile = XpDefaults::getXpDefaults();
        profile->SetGroup("ports");
        profile->WriteKey(port, String(command));
    }
    static void addPrinter(const char* name, const char* entry) {
        XpDefaults* profile = XpDefaults::getXpDefaults();
        profile->SetGroup("devices");
        profile->WriteKey(name, entry);
    }
    // The fixture owns the dialog. When a loop calls this again, the new dialog is created before
    // reset() deletes the old one, so references to the old one must not be kept.
    XpDialog& open() {
        m_dlg.reset(XpDialog::Create(nullptr, false));
        return *m_dlg;
    }
    // An entry starts with the printer's name and the separator. Including the separator keeps
    // "Laser" from matching a longer name such as "Laser2". If nothing matches, the failure is
    // recorded but the test runs on with the old selection.
    void select(const char* prefix) {
        ListBox& list = *FindControl<ListBox>(*m_dlg, 5);
        for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i)
            if (list.GetEntry(i).StartsWith(String(prefix) + m_dlg->GetEntrySeparator())) {
                list.UserSelect(i);
                return;
            }
        ADD_FAILURE() << "no printer " << prefix;
    }
    void clickTestPage() { FindControl<PushButton>(*m_dlg, 20)->Click(); }
    // Handles events until the job's end has been reported.
    bool waitForEnd() {
        // Waits 3000 times 10 ms, about 30 seconds, before giving up. A null printer counts as the
        // end, so the result is also true at once when no job was started; tests therefore check
        // the printer or the messages too.
        for (int i = 0; i < 3000 && m_dlg->GetTestPagePrinter(); ++i) {
            Application::Reschedule();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !m_dlg->GetTestPagePrinter();
    }

    std::unique_ptr<XpDialog> m_dlg;
};

// The click returns while the job still runs: one message has been shown and the printer is set.
// The second message comes while waitForEnd() handles events, so the job file is read only after
// that.
TEST_F(TestPageButtonTest, PrintsThePageThroughThePortCommandAndReportsItsEnd) {
    open();
    ScriptedUser user;
    user.answerNextMessage(RET_YES);  // 1055
    user.acceptNextMessage();         // 1005
    select("Laser");
    clickTestPage();
    ASSERT_NE(m_dlg->GetTestPagePrinter(), nullptr);
    ASSERT_EQ(user.messages().size(), 1u) << "the end comes later";
    EXPECT_EQ(user.messages()[0].textId, 1055);
    // The profile was written with LF line ends before printing.
    EXPECT_EQ(fileValue(systemProfile(), "ports", "lp0"), "cat > '" + job() + "'");
    EXPECT_EQ(testfiles::readFile(systemProfile()).find('\r'), std::string::npos);

    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].kind, MessBox::Kind::Info);
    EXPECT_EQ(user.messages()[1].textId, 1005);
    EXPECT_EQ(user.messages()[1].titleId, 1034);

    const std::string doc = testfiles::readFile(job());
    EXPECT_NE(doc.find("%%Title: (Velmora Test)\n"), std::string::npos);
    std::string error;
    // Reading the text back from the stored PostScript checks what is on the page, not just that a
    // job ended well.
    const std::string text = ExtractText(job(), error);
    ASSERT_TRUE(error.empty()) << error;
    // Only KESTREL_LASER.PPD is installed; the page still says ".PS".
    for (const std::string& shown : {std::string("Laser"), std::string("KESTREL_LASER.PS"), "lp0=cat > '" + job() + "'"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << " in\n" << text;
}

TEST_F(TestPageButtonTest, OneJobAtATime) {
    // The delay keeps the first job running while the second click arrives; a command that ended
    // at once could make the check meaningless.
    setPort("lp0", "sleep 0.5; cat > '" + job() + "'");
    open();
    ScriptedUser user;
    user.answerNextMessage(RET_YES);
    user.acceptNextMessage();
    clickTestPage();
    const Printer* running = m_dlg->GetTestPagePrinter();
    ASSERT_NE(running, nullptr);
    clickTestPage();  // asks nothing, starts nothing
    // The same pointer shows that the second click did not replace the running job.
    EXPECT_EQ(m_dlg->GetTestPagePrinter(), running);
    EXPECT_EQ(user.messages().size(), 1u);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(user.messages().size(), 2u);

    // After the end a new page may be printed.
    user.answerNextMessage(RET_NO);
    clickTestPage();
    // The same user serves the whole test, so its count goes on: the new question is the third
    // message.
    EXPECT_EQ(user.messages().size(), 3u);
    EXPECT_EQ(m_dlg->GetTestPagePrinter(), nullptr) << "No prints nothing";
}

// Both commands fail in the shell: the first reads the whole page and then exits with 3, the
// second gives 127, the shell's status for a command it cannot find. No printer is selected, so
// the dialog's initial choice is used, which the expected "Laser" pins down.
TEST_F(TestPageButtonTest, FailedPrintCommandIsAnErrorNamingPrinterAndCommand) {
    const struct {
        const char* what;
        const char* command;
        const char* ending;
    } cases[] = {
        {"exits non-zero", "cat >/dev/null; exit 3", "exited with status 3"},
        {"cannot be found", "kestrel-no-such-print-command", "exited with status 127"},
    };
    for (const auto& c : cases) {
        setPort("lp0", c.command);
        open();
        // A new user for each case starts with an empty message list, so the count of 2 holds in
        // every round.
        ScriptedUser user;
        user.answerNextMessage(RET_YES);
        user.acceptNextMessage();
        clickTestPage();
        ASSERT_TRUE(waitForEnd()) << c.what;
        ASSERT_EQ(user.messages().size(), 2u) << c.what;
        const auto& m = user.messages()[1];
        EXPECT_EQ(m.kind, MessBox::Kind::Error) << c.what;
        EXPECT_EQ(m.textId, 1076) << c.what;
        EXPECT_EQ(m.titleId, 1035) << c.what;
        // The message has to name the printer in quotes, the command as written in the profile and
        // the way it ended.
        for (const char* part : {"\"Laser\"", c.command, c.ending})
            EXPECT_NE(m.text.str().find(part), std::string::npos) << c.what << ": " << part << " in " << m.text.str();
    }
}

TEST_F(TestPageButtonTest, DriverFileMissingOrUnreadableStopsBeforeAsking) {
    const std::string ppd = dir.file("xprinter/ppds/KESTREL_LASER.PPD");
    const struct {
        const char* what;
        bool keepPPD;
        mode_t mode;
        bool withPS;
    } cases[] = {
        {"unreadable PPD", true, 0000, false},
        {"no driver file at all", false, 0644, false},
    };
    for (const auto& c : cases) {
        // The cases build on each other: the first takes the file's read bits away, the second
        // deletes it. The deletion has to stay last, because a later chmod would find no file.
        if (!c.keepPPD) std::filesystem::remove(ppd);
        else ASSERT_EQ(::chmod(ppd.c_str(), c.mode), 0);
        open();
        ScriptedUser user;
        user.acceptNextMessage();
        clickTestPage();
        // The single message is the error itself, so question 1055 was not asked.
        ASSERT_EQ(user.messages().size(), 1u) << c.what;
        EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Error) << c.what;
        EXPECT_EQ(user.messages()[0].textId, 1015) << c.what;
        EXPECT_EQ(user.messages()[0].titleId, 1035) << c.what;
        EXPECT_NE(user.messages()[0].text.str().find("KESTREL_LASER.[PS|PPD]"), std::string::npos) << c.what;
        EXPECT_EQ(m_dlg->GetTestPagePrinter(), nullptr) << c.what;
    }
    // A readable file with the extension "PS" is enough.
    testfiles::writeFile(dir.file("xprinter/ppds/KESTREL_LASER.PS"), testfiles::readFile(testfiles::sourceDir() + "/demo/xprinter/ppds/KESTREL_LASER.PPD"));
    open();
    ScriptedUser user;
    // Reaching question 1055 already proves that the file check passed, so No is enough and
    // nothing is printed.
    user.answerNextMessage(RET_NO);
    clickTestPage();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1055);
}

// The entry names the port "nowhere", for which this test writes no command. The driver file is
// present, so the question still comes first; the error follows within the same click, without
// waitForEnd().
TEST_F(TestPageButtonTest, APrinterThePrintLayerCannotPrintOnIsError1013AndLeavesNoPrinter) {
    addPrinter("Unconnected", "KESTREL_LASER PostScript,nowhere");
    open();
    ScriptedUser user;
    user.answerNextMessage(RET_YES);
    user.acceptNextMessage();
    select("Unconnected");
    clickTestPage();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].kind, MessBox::Kind::Error);
    EXPECT_EQ(user.messages()[1].textId, 1013);
    EXPECT_EQ(user.messages()[1].titleId, 1035);
    EXPECT_NE(user.messages()[1].text.str().find("\"Unconnected\""), std::string::npos);
    EXPECT_EQ(m_dlg->GetTestPagePrinter(), nullptr);
    // No event about a job's end may stay queued for a job that never started.
    EXPECT_EQ(Application::GetPendingUserEventCount(), 0u);
}

// The whole road: a private scheduler's queue that writes into a file,
// the printer's port "lp -d QUEUE", the page printed from the dialog,
// the job the queue wrote rendered with Ghostscript.
TEST_F(TestPageButtonTest, ThePagePrintsThroughARealQueue) {
    PrivateCups cups;
    if (std::string why; !cups.FiltersCanRun(why)) GTEST_SKIP() << "cannot print on this system: " << why;
    std::string error;
    ASSERT_TRUE(cups.Start(error)) << error;
    ASSERT_TRUE(cups.AddQueue("testpage", error)) << error;
    // The lp in the port command has to reach this private scheduler, so the server is exported
    // before the dialog prints.
    cups.ExportServer();
    setPort("lp0", "lp -d testpage");
    open();
    ScriptedUser user;
    user.answerNextMessage(RET_YES);
    user.acceptNextMessage();
    select("Laser");
    clickTestPage();
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(user.messages().size(), 2u);
    ASSERT_EQ(user.messages()[1].textId, 1005) << user.messages()[1].text.str();

    const std::string out = cups.OutputFile("testpage");
    // The port command ends once lp has handed the job over, which can be before the queue has
    // written its file. The loop looks for the closing %%EOF 600 times, 50 ms apart, about 30
    // seconds.
    for (int i = 0; i < 600 && testfiles::readFile(out).find("%%EOF") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(testfiles::readFile(out).find("%%EOF"), std::string::npos) << cups.ErrorLog();

    const std::string text = ExtractText(out, error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_NE(text.find("Laser"), std::string::npos) << text;
    EXPECT_NE(text.find("lp0=lp -d testpage"), std::string::npos) << text;

    const std::string pictures = testfiles::buildDir() + "/pictures";
    std::filesystem::create_directories(pictures);
    // At 50 dots per inch a page 595 points wide gives 595 * 50 / 72 = 413 pixels, with one pixel
    // of tolerance below.
    const RenderedPage page = RenderPostScript(out, pictures + "/test-page-queue.png", 50);
    ASSERT_TRUE(page.error.empty()) << page.error;
    ASSERT_NEAR(page.image.width, 595 * 50 / 72.0, 1) << "A4";

    // Laser's A4 is printable from 12 points inside the top-left corner.
    Printer laser{String("Laser")};
    const Size size = laser.GetOutputSize();
    // Converts hundredths of a millimetre in the printable area to points on the sheet: 2540 of
    // them make an inch of 72 points, and 12 points are added for the margin. For x = 1300 this is
    // 12 + 36.9 = 48.9.
    const auto at = [&](long x, long y) { return page.AtPoints(12 + x * 72.0 / 2540, 12 + y * 72.0 / 2540); };
    const auto channel = [](std::uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); };
    // Each bar at its left end and its right end.
    const struct {
        long y;
        std::uint32_t left, right;
    } bars[] = {{5500, 0x000000, 0xFFFFFF}, {6300, 0x400000, 0x0000FF}, {7100, 0x000040, 0x00FF00},
                {7900, 0x004000, 0xFF0000}};
    for (const auto& bar : bars)
        for (const auto& [x, want] : {std::pair{1300L, bar.left}, std::pair{size.Width - 1300, bar.right}}) {
            // The sample lies at half the bar's height and 300 inside its end, away from the
            // edges. The colour has moved on a little there, which the tolerance of 0x30 per
            // channel absorbs.
            const std::uint32_t got = at(x, bar.y + 250);
            for (int shift : {16, 8, 0})
                EXPECT_NEAR(channel(got, shift), channel(want, shift), 0x30)
                    << std::hex << "bar at " << std::dec << bar.y << " x " << x << ": " << std::hex << got;
        }
    // Between the bars the page is white.
    EXPECT_EQ(at(size.Width / 2, 6150), 0xFFFFFFu);
    // The spiral: the middles of its wide segments have their colours.
    RecordingPage geometry(size);
    // The same drawing is recorded at the printer's real output size, which gives the coordinates
    // and colours to look for in the picture.
    testpage::DrawSpiral(geometry, size);
    const auto lines = geometry.Of(Op::Kind::Line);
    // The loop reads up to lines[600], so more than 600 segments are needed.
    ASSERT_GT(lines.size(), 600u);
    // Late segments are wide enough to sample: number 451, at index 450, is 451 / 3 = 150 units
    // wide, about three pixels of 50.8 units each at this resolution.
    for (std::size_t n : {450u, 500u, 560u, 600u}) {
        const Op& line = lines[n];
        const std::uint32_t got = at((line.from.X + line.to.X) / 2, (line.from.Y + line.to.Y) / 2);
        const std::uint32_t want = testpage::ToRgb(*line.line);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(channel(got, shift), channel(want, shift), 0x30)
                << "segment " << n << std::hex << ": " << got << " for " << want;
    }
    // The spiral's centre is left empty.
    EXPECT_EQ(at(size.Width / 2 - 300, size.Height - size.Width / 2), 0xFFFFFFu);
}

}  // namespace
