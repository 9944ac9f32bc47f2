// The font manager's installation runs end to end: real URW fonts copied
// into temporary directories, real Ghostscript for missing metrics, a
// private X server whose font path starts with its built-in fonts only,
// and the dialogs answered by the scripted user.

#include "fonts/FontDialogsFixture.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/FontPathListDlg.hpp"
#include "fonts/XFontPath.hpp"
#include "fonts/XpdFontManager.hpp"
#include "support/PrivateX.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

using namespace fontdlgtest;

namespace {

ListBox& fontList(FontListDlg& d) { return *FindControl<ListBox>(d, 2); }

}  // namespace

class FontRuns : public FontDialogTest {
protected:
    void SetUp() override {
        FontDialogTest::SetUp();
        if (IsSkipped()) return;
        std::string error;
        if (!server.Start(error)) GTEST_SKIP() << "no private X server: " << error;
        m_display.emplace("DISPLAY", server.Display());
        _XDisplay* d = OpenXDisplay(String(server.Display()));
        ASSERT_NE(d, nullptr);
        // Only the server's own fonts: no system font directory is touched.
        ASSERT_TRUE(SetXFontPath(d, {"built-ins"}));
        CloseXDisplay(d);
        testfiles::writeFile(psstd(), "# installed fonts\n");
    }

    // The user clicks OK in the directory dialog.
    static void acceptDirectories(ScriptedUser& user) {
        user.onDialog<FontPathListDlg>([](FontPathListDlg& d) { FindControl<OKButton>(d, 1)->Click(); });
    }
    // The user clicks OK in the next font list dialog, after noting its
    // title and entries in shown.
    void acceptList(ScriptedUser& user) {
        user.onDialog<FontListDlg>([this](FontListDlg& d) {
            shown.push_back(d.GetText());
            for (const String& e : entries(fontList(d))) shown.push_back(e);
            FindControl<OKButton>(d, 1)->Click();
        });
    }
    // Runs Update on the directories (the manager's psstd.fonts is
    // written when it goes).
    static void update(const std::vector<std::string>& dirs) {
        XpdFontManager manager(nullptr);
        for (const std::string& d : dirs) manager.GetFontPathList().push_back(String(d));
        manager.Update();
    }
    void acceptNameDialog(ScriptedUser& user) {
        user.onDialog<FontNameDlg>([](FontNameDlg& d) { FindControl<OKButton>(d, 16)->Click(); });
    }
    // The XLFD name fonts.dir gives the file.
    std::string fontsDirName(const std::string& folderPath, const std::string& file) {
        const std::string text = testfiles::readFile(folderPath + "/fonts.dir");
        const std::size_t at = text.find("\n" + file + " ");
        if (at == std::string::npos) return "";
        const std::size_t from = at + file.size() + 2;
        return text.substr(from, text.find('\n', from) - from);
    }
    bool listedByServer(const std::string& xlfd) {
        std::string out;
        server.RunClient({"xlsfonts", "-fn", xlfd}, out);
        return ("\n" + out).find("\n" + xlfd + "\n") != std::string::npos;
    }
    bool onServerPath(const std::string& folderPath) {
        std::string out;
        server.RunClient({"xset", "q"}, out);
        return out.find(folderPath) != std::string::npos;
    }
    static bool isLinkTo(const std::string& link, const std::string& target) {
        std::error_code ec;
        return fs::is_symlink(link, ec) && fs::read_symlink(link, ec) == fs::path(target);
    }

    PrivateX server;
    std::optional<testfiles::ScopedEnv> m_display;
    std::vector<String> shown;
};

// A font with its AFM file beside it: a fonts.dir entry, both links, a
// psstd.fonts entry, and the server lists the font after the information box.
TEST_F(FontRuns, UpdateInstallsAFontWithItsMetrics) {
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");
    ScriptedUser user;
    acceptDirectories(user);
    acceptList(user);
    acceptNameDialog(user);
    user.acceptNextMessage();
    update({fonts});

    EXPECT_EQ(shown, (std::vector<String>{"Install Fonts", "sans.pfb (nimbus sans-medium-r-normal)"}));
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1409);
    EXPECT_TRUE(isLinkTo(fontLinks() + "/sans.pfb", fonts + "/sans.pfb"));
    EXPECT_TRUE(isLinkTo(metricLinks() + "/sans.afm", fonts + "/sans.afm"));
    EXPECT_NE(testfiles::readFile(psstd()).find("\nsans, -"), std::string::npos) << testfiles::readFile(psstd());
    const std::string xlfd = fontsDirName(fonts, "sans.pfb");
    ASSERT_FALSE(xlfd.empty());
    EXPECT_TRUE(onServerPath(fonts));
    EXPECT_TRUE(listedByServer(xlfd)) << xlfd;
}

// Without an AFM file Ghostscript makes one beside the font, with the
// font's own metrics, and the font is installed; a font Ghostscript cannot
// read lands in the list of fonts without metrics, unlinked, with its
// fonts.dir entry.
TEST_F(FontRuns, UpdateMakesMissingMetricsOrListsTheFont) {
    const std::string fonts = folder("fonts");
    copyFont("NimbusRoman-Regular", fonts, "roman.pfb");
    testfiles::writeFile(fonts + "/broken.pfa",
                         "%!PS-AdobeFont-1.0: Broken 001.000\n/FontInfo 8 dict dup begin\n"
                         "/FamilyName (Broken) readonly def\nend readonly def\n/FontName /Broken def\n"
                         "currentfile eexec\n0123456789abcdef\n");
    ScriptedUser user;
    acceptDirectories(user);
    acceptList(user);
    acceptList(user);
    acceptNameDialog(user);
    user.acceptNextMessage();
    update({fonts});

    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], "Fonts Without Metrics");
    EXPECT_EQ(shown[1], "broken.pfa");
    EXPECT_EQ(shown[2], "Install Fonts");
    const std::string made = testfiles::readFile(fonts + "/roman.afm");
    EXPECT_NE(made.find("FontName NimbusRoman-Regular"), std::string::npos);
    EXPECT_TRUE(isLinkTo(metricLinks() + "/roman.afm", fonts + "/roman.afm"));
    EXPECT_FALSE(fs::exists(fontLinks() + "/broken.pfa"));
    EXPECT_FALSE(fontsDirName(fonts, "broken.pfa").empty());
    EXPECT_EQ(testfiles::readFile(psstd()).find("broken,"), std::string::npos);
}

// One file reached through two chosen directories is installed once,
// silently; a different file of the same base name gives warning 1053
// once and stays out.
TEST_F(FontRuns, UpdateInstallsEachBaseNameOnce) {
    const std::string fonts = folder("fonts"), other = folder("other");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");
    fs::create_directory_symlink(fonts, dir.file("fonts-link"));
    copyFont("NimbusSans-Bold", other, "sans.pfb", "sans.afm");
    ScriptedUser user;
    acceptDirectories(user);
    user.acceptNextMessage();  // 1053
    acceptList(user);
    acceptNameDialog(user);
    user.acceptNextMessage();  // 1409
    update({fonts, dir.file("fonts-link"), other});

    EXPECT_EQ(shown, (std::vector<String>{"Install Fonts", "sans.pfb (nimbus sans-medium-r-normal)"}));
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].textId, 1053);
    EXPECT_NE(user.messages()[0].text.Search(String(other + "/sans.pfb")), String::NotFound);
    EXPECT_TRUE(isLinkTo(fontLinks() + "/sans.pfb", fonts + "/sans.pfb"));
}

// Extensions in capitals are passed over: no list, no link, no fonts.dir
// entry; only the information box. A cancelled directory dialog changes
// nothing at all.
TEST_F(FontRuns, UpdateSkipsCapitalExtensionsAndCancelDoesNothing) {
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "SANS.PFB", "SANS.afm");
    {
        ScriptedUser user;
        acceptDirectories(user);
        user.acceptNextMessage();
        update({fonts});
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(namesIn(fontLinks()).empty());
        EXPECT_TRUE(fontsDirName(fonts, "SANS.PFB").empty());
    }
    const std::string other = folder("other");
    copyFont("NimbusSans-Regular", other, "sans.pfb", "sans.afm");
    {
        ScriptedUser user;
        XpdFontManager manager(nullptr);
        manager.GetFontPathList().push_back(String(other));
        user.onDialog<FontPathListDlg>([](FontPathListDlg& d) { FindControl<CancelButton>(d, 2)->Click(); });
        manager.Update();
    }
    EXPECT_EQ(namesIn(other), (std::vector<std::string>{"sans.afm", "sans.pfb"}));
    EXPECT_TRUE(namesIn(fontLinks()).empty());
    EXPECT_EQ(testfiles::readFile(psstd()), "# installed fonts\n");
}

// Manage after an installation, twice: the second run leaves psstd.fonts
// as the first left it. A font whose file has gone is offered as dead and
// its links and entries disappear.
TEST_F(FontRuns, ManageTwiceLeavesTheListAndRemovesDeadFonts) {
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");
    copyFont("NimbusSans-Bold", fonts, "bold.pfb", "bold.afm");
    {
        ScriptedUser user;
        acceptDirectories(user);
        acceptList(user);
        acceptNameDialog(user);
        user.acceptNextMessage();
        update({fonts});
    }
    auto manage = [this] {
        ScriptedUser user;
        acceptNameDialog(user);
        XpdFontManager(nullptr).Manage();
    };
    manage();
    const std::string first = testfiles::readFile(psstd());
    manage();
    EXPECT_EQ(testfiles::readFile(psstd()), first);
    EXPECT_NE(first.find("\nsans, "), std::string::npos) << first;

    fs::remove(fonts + "/bold.pfb");
    shown.clear();
    {
        ScriptedUser user;
        user.onDialog<FontListDlg>([this](FontListDlg& d) {
            shown = entries(fontList(d));
            FindControl<OKButton>(d, 1)->Click();
        });
        acceptNameDialog(user);
        XpdFontManager(nullptr).Manage();
    }
    EXPECT_EQ(shown, (std::vector<String>{"bold.pfb"}));
    EXPECT_EQ(namesIn(fontLinks()), (std::vector<std::string>{"sans.pfb"}));
    EXPECT_EQ(namesIn(metricLinks()), (std::vector<std::string>{"sans.afm"}));
    EXPECT_EQ(testfiles::readFile(psstd()).find("bold,"), std::string::npos);
}
