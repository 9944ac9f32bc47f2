// The administration dialog's configure button: the setup dialog of the
// selected printer, with its driver's options and the other settings page,
// stored in the printer's setup group and written when the dialog goes.

#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/RTSOtherPage.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "support/ScriptedUser.hpp"

#include <memory>

namespace {

class ConfigureButtonTest : public XpDialogFixture {};

TEST_F(ConfigureButtonTest, EditsAndStoresTheSelectedPrintersSetup) {
    std::unique_ptr<XpDialog> dlg(XpDialog::Create(nullptr, false));
    ListBox& printers = *FindControl<ListBox>(*dlg, 5);
    // Printer lines also hold the port and its command, so the line is found by its prefix; with
    // several matches the last one stays selected.
    for (std::uint16_t i = 0; i < printers.GetEntryCount(); ++i)
        if (printers.GetEntry(i).StartsWith("Office")) printers.UserSelect(i);
    ASSERT_TRUE(printers.GetSelectEntry().StartsWith("Office"));

    // The steps are queued before the click below, because the setup dialog opens and closes
    // inside Click().
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        EXPECT_EQ(d.getXpDefaultsGroup(), "KESTREL_OFFICE,PostScript,lp1");
        EXPECT_EQ(d.getTabControl().GetPageCount(), 3);
        ListBox& duplex = d.getPaperPage()->getDuplexBox();
        EXPECT_GT(duplex.GetEntryCount(), 2);
        // With more than two entries the last position is at least 2, so this never picks the
        // first entry.
        duplex.UserSelect(duplex.GetEntryCount() - 1);
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
        EXPECT_GT(d.getDevicePage()->getOptionBox().GetEntryCount(), 0);
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
        d.getOtherPage()->getCommentEdit().SetText("By the window");
        d.getOKButton().Click();
    });
    FindControl<PushButton>(*dlg, 16)->Click();
    // Zero pending steps proves the setup dialog really opened; without this, the expectations
    // inside the lambda could be skipped unnoticed.
    EXPECT_EQ(user.pendingSteps(), 0u);
    dlg.reset();  // writes the profile
    EXPECT_EQ(fileValue(systemProfile(), "KESTREL_OFFICE,PostScript,lp1", "Comment"), "By the window");
    // The duplex value depends on the driver's last entry, so only its presence is checked, as
    // with the paper, which the script never touches.
    EXPECT_FALSE(fileValue(systemProfile(), "KESTREL_OFFICE,PostScript,lp1", "PPD_Duplex").IsEmpty());
    EXPECT_FALSE(fileValue(systemProfile(), "KESTREL_OFFICE,PostScript,lp1", "Paper").IsEmpty());
}

}  // namespace
