// The fax dialogs through the Qt presenter, offscreen: their pictures go to
// <build>/pictures, and the phone dialog works with real input (expanding
// it makes the real window taller).
#include "fax/FaxConfDialog.hpp"
#include "fax/FaxDialog.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Button.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/PrivateInstallation.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Saves pictures of the fax dialogs and drives the phone dialog with real clicks and typing. The
// platform is chosen during static initialisation, ahead of the environment registered below it,
// and a value already set is kept because setenv is told not to overwrite. The interactive test
// runs its steps inside Execute, then checks the strings the dialog was given.
const bool g_offscreen = ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
// Registered before main runs the tests, as googletest requires; googletest owns and deletes the
// environment.
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new presenter_test::PresenterEnvironment);

class FaxDialogPictureTest : public PrivateInstallation {
protected:
    FaxDialogPictureTest() { writeProfile("[OrvoPrinter]\nFaxCmdLine=faxspool -n (PHONE) (TMP)\nFaxUsePipe=FALSE\n"); }
};

TEST_F(FaxDialogPictureTest, PhoneDialogCollapsedAndExpanded) {
    String command("faxspool (PHONE) (TMP)"), phone;
    bool usePipe = false;
    auto dialog = FaxDialog::Create(nullptr, command, usePipe, phone);
    presenter_test::savePicture(*dialog, "fax-dialog.png", 200, 60);
    FindControl<PushButton>(*dialog, 5)->Click();
    presenter_test::savePicture(*dialog, "fax-dialog-expanded.png", 200, 100);
}

TEST_F(FaxDialogPictureTest, FaxSettingsDialog) {
    FaxConfDialog dialog(nullptr);
    presenter_test::savePicture(dialog, "fax-settings-dialog.png", 200, 80);
}

// Real Qt input: button 5 makes the window taller, the typed number and OK
// reach the caller.
TEST_F(FaxDialogPictureTest, ExpandTypeAndOkThroughQt) {
    using namespace presenter_test;
    String command("faxspool (PHONE) (TMP)"), phone;
    bool usePipe = false;
    auto dialog = FaxDialog::Create(nullptr, command, usePipe, phone);
    auto peerOf = [&](std::uint16_t id) -> QWidget* {
        Window* w = dialog->FindChild(id);
        return w ? presenter().PeerOf(*w) : nullptr;
    };
    // Lives outside the steps because the first one stores the height and the second compares with
    // it.
    int collapsed = 0;
    Steps steps;
    steps.then("the dialog on the screen", [&] {
            QWidget* d = presenter().PeerOf(*dialog);
            if (!d || !d->isVisible()) return false;
            collapsed = d->height();
            click(peerOf(5));
            return true;
        })
        .then("the expanded window", [&] {
            QWidget* d = presenter().PeerOf(*dialog);
            // Tried again until the real window has grown, so the fields are not used too early.
            if (d->height() <= collapsed) return false;
            EXPECT_TRUE(dialog->IsExpanded());
            EXPECT_TRUE(peerOf(6)->isVisibleTo(d));
            type(peerOf(4), "555-0100");
            // This click ends Execute, so it is put off until the step has returned.
            later([&] { click(peerOf(1)); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_TRUE(steps.done());
    EXPECT_EQ(phone.str(), "555-0100");
    // The profile's command has an extra -n, so equality here shows that the caller's command was
    // kept.
    EXPECT_EQ(command.str(), "faxspool (PHONE) (TMP)");
    EXPECT_FALSE(usePipe);
}

}  // namespace
