// The font directory dialog through the scripted user: the chooser, the
// import and a private X server's font path.

#include "common/ImpPathDialog.hpp"
#include "common/PathDialog.hpp"
#include "fonts/FontDialogsFixture.hpp"
#include "fonts/FontImportDialog.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontPathListDlg.hpp"
#include "platform/toolkit/Edit.hpp"
#include "support/PrivateX.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

using namespace fontdlgtest;

namespace {

ListBox& directoryList(FontPathListDlg& d) { return *FindControl<ListBox>(d, 3); }
OKButton& okButton(FontPathListDlg& d) { return *FindControl<OKButton>(d, 1); }
void press(FontPathListDlg& d, std::uint16_t button) { FindControl<PushButton>(d, button)->Click(); }

// The next directory chooser ends with OK (or Cancel) on path.
void chooseNext(ScriptedUser& user, const std::string& path, bool ok = true) {
    user.onDialog<PathDialog>([path, ok](PathDialog& p) {
        p.SetPath(String(path));
        (ok ? p.GetImpl()->GetOKButton() : p.GetImpl()->GetCancelButton())->Click();
    });
}

}  // namespace

using FontPathList = FontDialogTest;

// OK is enabled only while a directory is listed; each directory is listed
// once; a chooser ended with Cancel adds nothing; OK hands the list over.
TEST_F(FontPathList, ChooserAddsEachDirectoryOnceAndOkNeedsOne) {
    const std::string a = folder("a"), b = folder("b");
    StringList directories;
    ScriptedUser user;
    FontPathListDlg dlg(nullptr, directories);
    user.onDialog<FontPathListDlg>([&](FontPathListDlg& d) {
        EXPECT_FALSE(okButton(d).IsEnabled());
        chooseNext(user, a, false);
        press(d, 4);
        EXPECT_TRUE(entries(directoryList(d)).empty());
        EXPECT_FALSE(okButton(d).IsEnabled());
        chooseNext(user, a);
        press(d, 4);
        EXPECT_TRUE(okButton(d).IsEnabled());
        chooseNext(user, a);
        press(d, 4);
        chooseNext(user, b);
        press(d, 4);
        EXPECT_EQ(entries(directoryList(d)), (std::vector<String>{a, b}));
        // Removing every selected directory leaves none: OK is off again.
        directoryList(d).UserSelect(0);
        directoryList(d).UserToggle(1);
        press(d, 5);
        EXPECT_TRUE(entries(directoryList(d)).empty());
        EXPECT_FALSE(okButton(d).IsEnabled());
        chooseNext(user, b);
        press(d, 4);
        okButton(d).Click();
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(directories, (StringList{b}));
}

TEST_F(FontPathList, CancelKeepsTheCallersList) {
    StringList directories{"/x/one", "/x/two"};
    ScriptedUser user;
    FontPathListDlg dlg(nullptr, directories);
    user.onDialog<FontPathListDlg>([&](FontPathListDlg& d) {
        EXPECT_EQ(entries(directoryList(d)), (std::vector<String>{"/x/one", "/x/two"}));
        EXPECT_TRUE(okButton(d).IsEnabled());
        directoryList(d).UserSelect(1);
        press(d, 5);
        EXPECT_EQ(entries(directoryList(d)), (std::vector<String>{"/x/one"}));
        FindControl<CancelButton>(d, 2)->Click();
    });
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(directories, (StringList{"/x/one", "/x/two"}));
}

// The import's target directory is added once the import went through; a
// cancelled import adds nothing.
TEST_F(FontPathList, ImportAddsItsTargetDirectory) {
    const std::string source = folder("disk"), target = folder("fonts");
    copyFont("NimbusSans-Regular", source, "sans.pfb", "sans.afm");
    StringList directories;
    ScriptedUser user;
    FontPathListDlg dlg(nullptr, directories);
    user.onDialog<FontPathListDlg>([&](FontPathListDlg& d) {
        user.onDialog<FontImportDialog>([](FontImportDialog& i) { FindControl<CancelButton>(i, 2)->Click(); });
        press(d, 10);
        EXPECT_TRUE(entries(directoryList(d)).empty());
        EXPECT_FALSE(okButton(d).IsEnabled());
        for (int run = 0; run < 2; ++run) {
            user.onDialog<FontImportDialog>([&](FontImportDialog& i) {
                FindControl<Edit>(i, 3)->UserSetText(String(source));
                FindControl<Edit>(i, 6)->UserSetText(String(target));
                FindControl<OKButton>(i, 1)->Click();
            });
            user.onDialog<FontListDlg>([](FontListDlg& l) { FindControl<OKButton>(l, 1)->Click(); });
            press(d, 10);
        }
        EXPECT_EQ(entries(directoryList(d)), (std::vector<String>{target}));
        okButton(d).Click();
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(directories, (StringList{target}));
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"sans.afm", "sans.pfb"}));
}

// The directories of a real X server's font path that exist are added,
// once; a second press adds none and says so; a display that cannot be
// opened adds nothing and says so. OK stays off while the list is empty.
TEST_F(FontPathList, AddsTheDirectoriesOfTheServersFontPath) {
    const std::string own = folder("own-fonts");
    copyFont("NimbusSans-Regular", own, "sans.pfb");
    testfiles::writeFile(own + "/fonts.dir", "1\nsans.pfb -misc-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
    PrivateX server;
    std::string why, output;
    if (!server.Start(why)) GTEST_SKIP() << "no private X server: " << why;
    ASSERT_EQ(server.RunClient({"xset", "fp=", own + "," + fontstest::X11Type1Dir + ",built-ins"}, output), 0)
        << output;

    StringList directories{String(fontstest::X11Type1Dir)};
    ScriptedUser user;
    FontPathListDlg dlg(nullptr, directories);
    user.onDialog<FontPathListDlg>([&](FontPathListDlg& d) {
        FindControl<Edit>(d, 6)->UserSetText(String(server.Display()));
        press(d, 7);
        // built-ins names no directory; the listed one stays once.
        EXPECT_EQ(entries(directoryList(d)), (std::vector<String>{fontstest::X11Type1Dir, own}));
        EXPECT_TRUE(user.messages().empty());
        user.acceptNextMessage();
        press(d, 7);
        EXPECT_EQ(directoryList(d).GetEntryCount(), 2);
        FindControl<Edit>(d, 6)->UserSetText(":7999");
        user.acceptNextMessage();
        press(d, 7);
        EXPECT_EQ(directoryList(d).GetEntryCount(), 2);
        okButton(d).Click();
    });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(directories, (StringList{fontstest::X11Type1Dir, own}));
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].textId, 1054);
    EXPECT_EQ(user.messages()[0].titleId, 1037);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Warning);
    EXPECT_EQ(user.messages()[1].textId, 1039);
    EXPECT_NE(user.messages()[1].text.Search(":7999"), String::NotFound);

    // A path that gives an empty list no directory leaves OK disabled.
    ASSERT_EQ(server.RunClient({"xset", "fp=", "built-ins"}, output), 0) << output;
    StringList none;
    ScriptedUser next;
    FontPathListDlg empty(nullptr, none);
    next.onDialog<FontPathListDlg>([&](FontPathListDlg& d) {
        FindControl<Edit>(d, 6)->UserSetText(String(server.Display()));
        next.acceptNextMessage();
        press(d, 7);
        EXPECT_TRUE(entries(directoryList(d)).empty());
        EXPECT_FALSE(okButton(d).IsEnabled());
        FindControl<CancelButton>(d, 2)->Click();
    });
    EXPECT_EQ(empty.Execute(), 0);
    ASSERT_EQ(next.messages().size(), 1u);
    EXPECT_EQ(next.messages()[0].textId, 1054);
}
