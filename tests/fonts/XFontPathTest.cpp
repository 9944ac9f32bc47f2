/*
 * Checks how font directories get onto the font path of a running X server, and how the font
 * manager finds directories through that path. The fixture starts a private server and opens a
 * display on it, install() fills a directory with fonts and an index, and AddToXFontPath then
 * offers it to the server. Results are read back through the display and through the client
 * programs xset and xlsfonts. The last tests cover which display FontPathDisplay hands out.
 */
#include "fonts/XFontPath.hpp"

#include "fonts/FontsTestSupport.hpp"
#include "fonts/XpdFontManager.hpp"
#include "support/CapturedStderr.hpp"
#include "support/PrivateX.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/qt/InstallPresenter.hpp"
#include "support/ScriptedUser.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

using namespace fontstest;

namespace {

// Each test gets an X server of its own, whose font path holds only its
// built-in fonts at the start, and font directories made from copies of
// the URW fonts, indexed by the font manager.
class XFontPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(std::string(X11Type1Dir) + "/NimbusSans-Bold.pfb"))
            GTEST_SKIP() << "the URW base 35 fonts are not installed (fonts-urw-base35)";
        std::string error;
        // The display can be opened only once the server runs, and a skip here keeps the test body
        // from running.
        if (!server.Start(error)) GTEST_SKIP() << "no private X server: " << error;
        display = OpenXDisplay(server.Display());
        ASSERT_NE(display, nullptr) << server.Display();
        // Only the server's own fonts: the machine's font directories stay
        // out of reach of the index writers under test.
        ASSERT_TRUE(SetXFontPath(display, {"built-ins"}));
        ASSERT_EQ(GetXFontPath(display), StringList{"built-ins"});
    }
    void TearDown() override { CloseXDisplay(display); }

    // Copies the fonts into dir and writes its fonts.dir; answers their XLFD names.
    std::vector<std::string> install(const TempDir& dir, const std::vector<std::string>& fonts) {
        // The index is opened, filled and written in that order. The names come back in the order
        // of fonts, so names[0] belongs to the first file.
        XpdFontManager m(nullptr);
        m.InitFontsDir(dir.path());
        std::vector<std::string> names;
        for (const std::string& f : fonts)
            names.push_back(m.AddFontToFontsDir(DirEntry(String(copyUrwFont(f, dir.path())))).str());
        m.WriteFontsDir(dir.path());
        return names;
    }

    std::string client(const std::vector<std::string>& argv) {
        std::string out;
        // A client that fails is reported with its output, but the test goes on.
        EXPECT_EQ(server.RunClient(argv, out), 0) << argv[0] << ": " << out;
        return out;
    }
    // Whether xlsfonts lists the name (on a line of its own: a name it does
    // not know comes back inside its complaint).
    bool listed(const std::string& xlfd) {
        std::string out;
        // The exit status is ignored, because a name the server does not know is an expected
        // answer here.
        server.RunClient({"xlsfonts", "-fn", xlfd}, out);
        // The newline put in front lets a name on the first line of the output match too.
        return ("\n" + out).find("\n" + xlfd + "\n") != std::string::npos;
    }
    std::size_t onPath(const std::string& dir) {
        const StringList path = GetXFontPath(display);
        // Counts instead of just searching, so that a directory entered twice is noticed.
        return static_cast<std::size_t>(std::count(path.begin(), path.end(), String(dir)));
    }
    // Dates the file later, as a write some seconds after the last one
    // would (the server compares modification times in seconds).
    static void touchLater(const std::string& file) {
        struct stat st {};
        ::stat(file.c_str(), &st);
        // The first element is the access time, which stays; the second is the modification time,
        // moved on by ten seconds.
        timespec times[2] = {st.st_atim, st.st_mtim};
        times[1].tv_sec += 10;
        ::utimensat(AT_FDCWD, file.c_str(), times, 0);
    }

    // Declared before the other members, so it is destroyed after them, and TearDown has closed
    // the display by then.
    PrivateX server;
    _XDisplay* display = nullptr;
    TempDir config;
    // Takes its value from config, which therefore has to be declared first.
    ScopedEnv xppath{"XPPATH", config.path()};
    ScriptedUser user;
};

TEST_F(XFontPathTest, AnIndexedDirectoryGoesOnThePathOnceAndTheServerListsItsFonts) {
    TempDir fonts;
    const std::vector<std::string> names = install(fonts, {"NimbusSans-Bold.pfb"});
    ASSERT_EQ(names[0], "-misc-nimbus sans-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    const std::size_t before = GetXFontPath(display).size();

    AddToXFontPath(String(fonts.path()), display);
    EXPECT_NE(client({"xset", "q"}).find(fonts.path()), std::string::npos);
    EXPECT_TRUE(listed(names[0]));
    // The colon separates directories. This one is named twice and is already on the path, yet the
    // path may grow by one entry in total.
    AddToXFontPath(String(fonts.path() + ":" + fonts.path()), display);
    EXPECT_EQ(onPath(fonts.path()), 1u);
    EXPECT_EQ(GetXFontPath(display).size(), before + 1);
}

TEST_F(XFontPathTest, FontsAddedToADirectoryOnThePathBecomeVisible) {
    TempDir fonts;
    const std::string first = install(fonts, {"NimbusSans-Bold.pfb"})[0];
    AddToXFontPath(String(fonts.path()), display);
    ASSERT_TRUE(listed(first));

    const std::string second = install(fonts, {"NimbusMonoPS-Regular.pfb"})[0];
    // Both index writes may fall within one second, and the server would then see no change in the
    // date.
    touchLater(fonts.file("fonts.dir"));
    EXPECT_FALSE(listed(second));  // the server has not read the new index yet
    // The directory is already on the path, so this call must make the server read the index again
    // without entering it a second time.
    AddToXFontPath(String(fonts.path()), display);
    EXPECT_TRUE(listed(second));
    EXPECT_EQ(onPath(fonts.path()), 1u);
}

TEST_F(XFontPathTest, DirectoriesWithoutIndexOrRefusedByTheServerStayOff) {
    TempDir bare, broken, good;
    // The first line of a fonts.dir is the number of entries. This index exists but has no number
    // there, so it is left to the server to refuse it.
    writeFile(broken.file("fonts.dir"), "not a count\n");
    install(good, {"NimbusSans-Bold.pfb"});
    const StringList before = GetXFontPath(display);
    // One directory without a fonts.dir and one empty list: the path must stay the same in content
    // and order.
    AddToXFontPath(String(bare.path()), display);
    AddToXFontPath(String(), display);
    EXPECT_EQ(GetXFontPath(display), before);

    CapturedStderr err;
    // The leading colons give empty elements, which must be passed over. The broken directory
    // stands before the good one to show that a refusal does not end the work on the rest.
    AddToXFontPath(String("::" + broken.path() + ":" + good.path()), display);
    const std::string said = err.Text();
    EXPECT_EQ(onPath(broken.path()), 0u);
    EXPECT_EQ(onPath(good.path()), 1u);
    EXPECT_NE(said.find(broken.path()), std::string::npos) << said;
}

TEST_F(XFontPathTest, UpdateFontsDirFindsTheDirectoriesOfUnplacedFontsOnTheServersPath) {
    TempDir onServer, offServer;
    install(onServer, {"NimbusSans-Bold.pfb"});
    install(offServer, {"NimbusRoman-Bold.pfb"});
    AddToXFontPath(String(onServer.path()), display);
    const std::string offBefore = readFile(offServer.file("fonts.dir"));

    Type1FontFileList list;
    for (const char* file : {"NimbusSans-Bold.pfb", "NimbusRoman-Bold.pfb"}) {
        // The list holds plain pointers; DeleteFontRecords frees the records at the end of the
        // test.
        auto* r = new Type1FontFile;
        // The test puts no font at this path and leaves fontDir unset. UpdateFontsDir has to fill
        // it in for a font it finds on the server's path.
        r->fontFile = DirEntry(String(config.file("pssoftfonts/") + file));
        // The four %d places are written to fonts.dir as zeros, as the expected index below shows.
        r->fontName = "-urw-renamed-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1";
        list.push_back(r);
    }
    {
        // Set before the manager is created and restored after it is destroyed, so the manager
        // sees the private server throughout.
        ScopedEnv name("DISPLAY", server.Display());
        XpdFontManager m(nullptr);
        m.UpdateFontsDir(list);
    }
    EXPECT_EQ(readFile(onServer.file("fonts.dir")),
              "1\nNimbusSans-Bold.pfb -urw-renamed-bold-r-normal--0-0-0-0-p-0-iso8859-1\n");
    EXPECT_EQ(list[0]->fontDir.GetFull().str(), onServer.path());
    EXPECT_EQ(readFile(offServer.file("fonts.dir")), offBefore);
    // The second font does lie in an indexed directory, but the server does not have that
    // directory on its path, so the record stays without one.
    EXPECT_FALSE(IsSetPath(list[1]->fontDir));
    DeleteFontRecords(list);
}

TEST_F(XFontPathTest, TheRunsDisplayIsTheOneDisplayNames) {
    {
        ScopedEnv name("DISPLAY", server.Display());
        FontPathDisplay d;
        EXPECT_NE(d.Get(), nullptr);
        // The two displays are separate connections, and equal paths show that they reach the same
        // server.
        EXPECT_EQ(GetXFontPath(d.Get()), GetXFontPath(display));
    }
    ScopedEnv name("DISPLAY", ":999999");
    CapturedStderr err;
    FontPathDisplay d;
    EXPECT_EQ(d.Get(), nullptr);
    // Asked twice on purpose: the failure must be remembered and not reported again.
    EXPECT_EQ(d.Get(), nullptr);
    const std::string said = err.Text();
    EXPECT_NE(said.find(":999999 cannot be opened"), std::string::npos) << said;
    // Searches on from one character past the first complaint, so a second one would be found.
    EXPECT_EQ(said.find("cannot be opened", said.find("cannot be opened") + 1), std::string::npos) << said;
}

TEST_F(XFontPathTest, ThePresentersOwnDisplayServesWhenItShowsTheWindowsOnX) {
    TempDir fonts;
    install(fonts, {"NimbusSans-Bold.pfb"});
    // Both variables must be set before the presenter is installed, as Qt picks its platform when
    // it starts.
    ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    ScopedEnv name("DISPLAY", server.Display());
    // Static so that they outlive the call: Qt's application object refers to argc and argv for as
    // long as it exists.
    static int argc = 1;
    static char program[] = "test_fonts";
    static char* argv[] = {program, nullptr};
    ASSERT_TRUE(kestrel::qt::InstallPresenter(argc, argv));
    // Uninstalls on each way out of the test, the skip below included. It is declared before d, so
    // d is destroyed while the presenter still exists.
    struct Uninstall {
        ~Uninstall() { kestrel::qt::UninstallPresenter(); }
    } uninstall;
    if (kestrel::qt::PlatformName() != "xcb") GTEST_SKIP() << "Qt runs on " << kestrel::qt::PlatformName().str();

    FontPathDisplay d;
    ASSERT_NE(d.Get(), nullptr);
    // The same pointer, not just the same server: no second connection is opened.
    EXPECT_EQ(d.Get(), Application::GetPresenter()->GetXDisplay());
    AddToXFontPath(String(fonts.path()), d.Get());
    EXPECT_EQ(onPath(fonts.path()), 1u);
}

}  // namespace
