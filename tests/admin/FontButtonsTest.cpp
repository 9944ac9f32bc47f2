// The administration dialog's two font buttons run the font manager:
// Manage offers the installed fonts in the font name dialog and writes
// their psstd.fonts entries; a cancelled Update changes nothing.

#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "fonts/FontDialogsFixture.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/FontPathListDlg.hpp"
#include "support/ScriptedUser.hpp"

#include <memory>

namespace fs = std::filesystem;

namespace {

class FontButtonsTest : public XpDialogFixture {
protected:
    void SetUp() override {
        XpDialogFixture::SetUp();
        if (!fontdlgtest::haveUrwFonts()) GTEST_SKIP() << "the URW base 35 fonts (fonts-urw-base35) are not installed";
        // An installed font: its file and metrics elsewhere, linked in.
        const std::string fonts = dir.file("fonts");
        fs::create_directories(fonts);
        fs::create_directories(config() + "/pssoftfonts");
        fs::create_directories(config() + "/fontmetrics/afm");
        fs::copy_file(fontdlgtest::urwFont("NimbusSans-Regular"), fonts + "/sans.pfb");
        fs::copy_file(fontdlgtest::urwMetric("NimbusSans-Regular"), fonts + "/sans.afm");
        fs::create_symlink(fonts + "/sans.pfb", config() + "/pssoftfonts/sans.pfb");
        fs::create_symlink(fonts + "/sans.afm", config() + "/fontmetrics/afm/sans.afm");
        testfiles::writeFile(psstd(), Entries);
    }
    static constexpr const char* Entries =
        "# installed fonts\n"
        "sans, -urw-nimbus sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "gone, -urw-gone-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n";
    std::string config() const { return dir.file("xprinter"); }
    std::string psstd() const { return config() + "/psstd.fonts"; }
    void click(std::uint16_t id) {
        std::unique_ptr<XpDialog> dlg(XpDialog::Create(nullptr, false));
        FindControl<PushButton>(*dlg, id)->Click();
    }

    // No X display: the font path steps stay away from the machine's.
    testfiles::ScopedEnv m_noDisplay{"DISPLAY", std::nullopt};
};

// A font whose file has gone is offered first and removed; the font left
// is shown in the name dialog under the family of its entry.
TEST_F(FontButtonsTest, ManageRemovesDeadFontsAndShowsTheInstalledOnes) {
    fs::create_symlink(dir.file("fonts/gone.pfb"), config() + "/pssoftfonts/gone.pfb");
    std::vector<String> shown, dead;
    {
        ScriptedUser user;
        user.onDialog<FontListDlg>([&](FontListDlg& d) {
            dead = fontdlgtest::entries(*FindControl<ListBox>(d, 2));
            FindControl<OKButton>(d, 1)->Click();
        });
        user.onDialog<FontNameDlg>([&](FontNameDlg& d) {
            shown = fontdlgtest::entries(*FindControl<ListBox>(d, 20));
            FindControl<OKButton>(d, 16)->Click();
        });
        click(23);
    }
    EXPECT_EQ(dead, std::vector<String>{"gone.pfb"});
    EXPECT_EQ(shown, std::vector<String>{"sans.pfb=nimbus sans"});
    EXPECT_EQ(fontdlgtest::namesIn(config() + "/pssoftfonts"), (std::vector<std::string>{"sans.pfb"}));
    const std::string written = testfiles::readFile(psstd());
    EXPECT_NE(written.find("\nsans, -urw-nimbus sans-medium-r-normal-"), std::string::npos) << written;
    EXPECT_EQ(written.find("gone"), std::string::npos) << written;
}

TEST_F(FontButtonsTest, UpdateCancelledInTheDirectoryDialogChangesNothing) {
    {
        ScriptedUser user;
        user.onDialog<FontPathListDlg>([](FontPathListDlg& d) { FindControl<CancelButton>(d, 2)->Click(); });
        click(22);
    }
    EXPECT_EQ(testfiles::readFile(psstd()), Entries);
    EXPECT_EQ(fontdlgtest::namesIn(config() + "/pssoftfonts"), (std::vector<std::string>{"sans.pfb"}));
}

}  // namespace
