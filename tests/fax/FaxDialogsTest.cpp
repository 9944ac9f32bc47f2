// The phone dialog and the fax settings dialog, driven through the
// scripted user.
#include "fax/FaxConfDialog.hpp"
#include "fax/FaxDialog.hpp"
#include "fax/FaxFixture.hpp"

#include "common/XpResId.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Edit.hpp"

namespace {

// The controls both dialogs share, by resource id.
struct FaxControls {
    // Each lookup is dereferenced at once, so the dialog must contain all five controls with these
    // ids and types. The references point into the dialog, and the object must not be used after
    // it.
    explicit FaxControls(ModalDialog& d)
        : ok(*FindControl<PushButton>(d, 1)),
          cancel(*FindControl<PushButton>(d, 2)),
          command(*FindControl<Edit>(d, 6)),
          pipe(*FindControl<RadioButton>(d, 7)),
          file(*FindControl<RadioButton>(d, 8)) {}
    PushButton& ok;
    PushButton& cancel;
    Edit& command;
    RadioButton& pipe;
    RadioButton& file;
};

// Converts pixels to app-font units, so that sizes compare with layout numbers such as 60 and 100
// rather than with whatever the current font yields in pixels.
long innerHeight(const Window& w) { return Window::PixelToLogic(w.GetOutputSizePixel(), MAP_APPFONT).Height; }
long innerWidth(const Window& w) { return Window::PixelToLogic(w.GetOutputSizePixel(), MAP_APPFONT).Width; }

using FaxDialogTest = FaxTest;

TEST_F(FaxDialogTest, OkGivesTheCallerTheFieldsAndTheChosenWay) {
    // The stale number shows that the dialog starts with an empty number field whatever the caller
    // passes.
    String command("faxspool (PHONE) (TMP)"), phone("stale");
    bool usePipe = true;
    auto dialog = FaxDialog::Create(nullptr, command, usePipe, phone);
    FaxControls c(*dialog);
    EXPECT_EQ(c.command.GetText(), command);
    EXPECT_TRUE(c.pipe.IsChecked());
    EXPECT_FALSE(c.file.IsChecked());
    EXPECT_EQ(FindControl<Edit>(*dialog, 4)->GetText().str(), "");  // the number is not pre-filled

    // Has to be set up before Execute(), which does not return until this step has clicked a
    // button that closes the dialog.
    user.onDialog<FaxDialog>([](FaxDialog& d) {
        FaxControls run(d);
        FindControl<Edit>(d, 4)->UserSetText("555-0100");
        run.command.UserSetText("sendit (TMP) (PHONE)");
        run.file.Click();
        EXPECT_FALSE(run.pipe.IsChecked());
        run.ok.Click();
    });
    EXPECT_EQ(dialog->Execute(), 1);
    EXPECT_FALSE(usePipe);
    EXPECT_EQ(command.str(), "sendit (TMP) (PHONE)");
    EXPECT_EQ(phone.str(), "555-0100");
}

TEST_F(FaxDialogTest, CancelLeavesTheCallersVariables) {
    String command("faxspool (PHONE) (TMP)"), phone;
    // Starts as false so that the click on the pipe button below would show up if Cancel let it
    // through.
    bool usePipe = false;
    auto dialog = FaxDialog::Create(nullptr, command, usePipe, phone);
    EXPECT_TRUE(FaxControls(*dialog).file.IsChecked());
    user.onDialog<FaxDialog>([](FaxDialog& d) {
        FaxControls c(d);
        FindControl<Edit>(d, 4)->UserSetText("555-0100");
        c.command.UserSetText("other (PHONE)");
        c.pipe.Click();
        c.cancel.Click();
    });
    EXPECT_EQ(dialog->Execute(), 0);
    EXPECT_EQ(command.str(), "faxspool (PHONE) (TMP)");
    EXPECT_FALSE(usePipe);
    EXPECT_EQ(phone.str(), "");
}

TEST_F(FaxDialogTest, ButtonFiveExpandsAndCollapses) {
    String command, phone;
    bool usePipe = false;
    auto dialog = FaxDialog::Create(nullptr, command, usePipe, phone);
    PushButton& expand = *FindControl<PushButton>(*dialog, 5);
    // Taken while collapsed, since expanding may change the height only.
    const long width = innerWidth(*dialog);
    EXPECT_EQ(innerHeight(*dialog), FaxDialog::CollapsedHeight);
    EXPECT_FALSE(dialog->IsExpanded());

    expand.Click();
    EXPECT_TRUE(dialog->IsExpanded());
    EXPECT_EQ(innerHeight(*dialog), 100);
    EXPECT_EQ(innerWidth(*dialog), width);
    EXPECT_EQ(expand.GetText(), XpResString(1202));

    expand.Click();
    EXPECT_FALSE(dialog->IsExpanded());
    // With the check against CollapsedHeight above, this pins that constant to 60.
    EXPECT_EQ(innerHeight(*dialog), 60);
    EXPECT_EQ(innerWidth(*dialog), width);
    EXPECT_EQ(expand.GetText(), XpResString(1201));
    // If both captions were the same text, the caption checks above could not tell the two states
    // apart.
    EXPECT_NE(XpResString(1201), XpResString(1202));
}

using FaxConfDialogTest = FaxTest;

TEST_F(FaxConfDialogTest, WithoutSettingsShowsTheDefaultAndOkStoresItAsShown) {
    // Writes a profile without either fax key; it comes before the dialog is built because the
    // fields are already filled before Execute().
    useCommand("");
    FaxConfDialog dialog(nullptr);
    FaxControls c(dialog);
    EXPECT_EQ(c.command.GetText().str(), "faxspool (PHONE) (TMP)");
    EXPECT_TRUE(c.file.IsChecked());
    user.onDialog<FaxConfDialog>([](FaxConfDialog& d) { FaxControls(d).ok.Click(); });
    EXPECT_EQ(dialog.Execute(), 1);
    // The default is written out although nothing was edited, so the keys exist from then on.
    EXPECT_EQ(testfiles::sharedValue("OrvoPrinter", "FaxCmdLine").str(), "faxspool (PHONE) (TMP)");
    EXPECT_EQ(testfiles::sharedValue("OrvoPrinter", "FaxUsePipe").str(), "FALSE");
}

TEST_F(FaxConfDialogTest, ShowsTheStoredSettingsAndOkWritesTheEditedOnes) {
    // The flag is given in lower case here, while the dialog writes its own value in capitals.
    useCommand("mysend (TMP) (PHONE)", "true");
    FaxConfDialog dialog(nullptr);
    FaxControls c(dialog);
    EXPECT_EQ(c.command.GetText().str(), "mysend (TMP) (PHONE)");
    EXPECT_TRUE(c.pipe.IsChecked());
    user.onDialog<FaxConfDialog>([](FaxConfDialog& d) {
        FaxControls run(d);
        run.command.UserSetText("faxspool -n (PHONE) (TMP)");
        run.file.Click();
        run.ok.Click();
    });
    EXPECT_EQ(dialog.Execute(), 1);
    EXPECT_EQ(testfiles::sharedValue("OrvoPrinter", "FaxCmdLine").str(), "faxspool -n (PHONE) (TMP)");
    EXPECT_EQ(testfiles::sharedValue("OrvoPrinter", "FaxUsePipe").str(), "FALSE");
}

TEST_F(FaxConfDialogTest, CancelWritesNothing) {
    useCommand("");
    FaxConfDialog dialog(nullptr);
    user.onDialog<FaxConfDialog>([](FaxConfDialog& d) {
        FaxControls c(d);
        c.command.UserSetText("other (PHONE)");
        c.pipe.Click();
        c.cancel.Click();
    });
    EXPECT_EQ(dialog.Execute(), 0);
    // The profile started without these keys, so finding none shows that not even the defaults
    // were stored.
    EXPECT_FALSE(testfiles::sharedHasKey("OrvoPrinter", "FaxCmdLine"));
    EXPECT_FALSE(testfiles::sharedHasKey("OrvoPrinter", "FaxUsePipe"));
    // Nothing may be left pending in memory either, since a later save could write it.
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
}

}  // namespace
