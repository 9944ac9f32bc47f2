// The paper, device and other settings pages on a dialog that is not run:
// lists that follow the PPD's constraints (and say why values are
// missing), the level range, margins from the profile and from the PPD.
#include "jobsetup/SetupFixture.hpp"

#include "jobsetup/PPDTexts.hpp"
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSOtherPage.hpp"
#include "jobsetup/RTSPaperPage.hpp"

#include <gtest/gtest.h>

namespace {

class SetupPagesTest : public SetupFixture {
protected:
    // A setup of the printer with its paper given by size.
    static SetupPtr sizedSetup(const char* printer, std::uint32_t width, std::uint32_t height) {
        SetupPtr setup = setupOf(printer);
        setup->nPaper = XQEM_PAPER_USER;
        setup->nPaperWidth = width;
        setup->nPaperHeight = height;
        return setup;
    }
};

TEST_F(SetupPagesTest, PaperSizeFromTheSetupWinsOverItsOptionData) {
    struct Case {
        const char* what;
        std::uint16_t code;
        std::uint32_t width, height;
        const char* paper;
    } cases[] = {
        {"code 8, 21000 by 29700: the paper matchPaper finds for 595 by 841", XQEM_PAPER_USER, 21000, 29700, "A4"},
        {"code 8, an envelope's size", XQEM_PAPER_USER, 10477, 24130, "Env10"},
        {"the code of Letter", 5, 0, 0, "Letter"},
        {"the code of a paper the PPD lacks: its default paper", 0 /* A3 */, 0, 0, "A4"},
    };
    // A tray and no stapling that every paper takes.
    group("SLOTS,PostScript,lp0").WriteKey("PPD_InputSlot", "Manual");
    group("SLOTS,PostScript,lp0").WriteKey("PPD_Stapling", "");
    for (const Case& c : cases) {
        SetupPtr setup = setupOf("Slots");
        setup->nPaper = c.code;
        setup->nPaperWidth = c.width;
        setup->nPaperHeight = c.height;
        RTSDialog d(setup.get(), false);
        EXPECT_EQ(current(d, "PageSize"), c.paper) << c.what;
        EXPECT_EQ(d.getPaperSize(), c.paper) << c.what;
        EXPECT_EQ(d.getSetup()->nPaper, XQEM_PAPER_USER) << c.what;
        EXPECT_EQ(d.getPaperPage()->getPaperBox().GetSelectEntry(),
                  PPDValueText(*key(d, "PageSize")->getValue(String(c.paper))))
            << c.what;
    }
}

// Trays an envelope rules out leave the list and come back at its end when
// a paper allows them again; each list says which choice keeps values out.
TEST_F(SetupPagesTest, ForbiddenTraysLeaveTheListAndComeBackAtItsEnd) {
    // The manual feed and no stapling, as an envelope needs.
    group("SLOTS,PostScript,lp0").WriteKey("PPD_InputSlot", "Manual");
    group("SLOTS,PostScript,lp0").WriteKey("PPD_Stapling", "");
    SetupPtr setup = sizedSetup("Slots", 10477, 24130);  // Env10
    RTSDialog d(setup.get(), false);
    RTSPaperPage& page = *d.getPaperPage();
    EXPECT_EQ(current(d, "PageSize"), "Env10");
    EXPECT_EQ(entries(page.getSlotBox()), "(printer default)|Manual Feed");
    EXPECT_EQ(page.getSlotBox().GetSelectEntry(), "Manual Feed");
    EXPECT_EQ(entries(page.getDuplexBox()), "(printer default)|Off");
    EXPECT_EQ(entries(page.getPaperBox()), "A4|US Letter|Envelope #10");  // EnvDL takes no tray
    EXPECT_EQ(page.getExplanation().GetText(),
              "Not offered while Paper Tray is Manual Feed: Envelope DL\n"
              "Not offered while Paper Size is Envelope #10: Long Edge, Short Edge\n"
              "Not offered while Paper Size is Envelope #10: Upper Tray, Lower Tray");

    choose(page.getPaperBox(), "A4");
    EXPECT_EQ(entries(page.getSlotBox()), "(printer default)|Manual Feed|Upper Tray|Lower Tray");
    EXPECT_EQ(entries(page.getDuplexBox()), "(printer default)|Off|Long Edge|Short Edge");
    // Two choices rule out EnvDL: the first of them is named.
    choose(page.getDuplexBox(), "Long Edge");
    EXPECT_EQ(page.getExplanation().GetText(),
              "Not offered while Double-Sided Printing is Long Edge: Envelope #10\n"
              "Not offered while Paper Tray is Manual Feed: Envelope DL");
    choose(page.getDuplexBox(), "Off");

    // No tray: EnvDL comes back, and it rules out every tray.
    choose(page.getSlotBox(), "(printer default)");
    EXPECT_EQ(entries(page.getPaperBox()), "A4|US Letter|Envelope #10|Envelope DL");
    choose(page.getPaperBox(), "Envelope DL");
    EXPECT_EQ(entries(page.getSlotBox()), "(printer default)");
    EXPECT_EQ(page.getSlotBox().GetSelectEntry(), "(printer default)");
}

TEST_F(SetupPagesTest, EmptyDuplexChoiceClearsTheValue) {
    SetupPtr setup = setupOf("Slots");
    RTSDialog d(setup.get(), false);
    RTSPaperPage& page = *d.getPaperPage();
    EXPECT_EQ(page.getDuplexBox().GetSelectEntry(), "Off");
    choose(page.getDuplexBox(), "Short Edge");
    EXPECT_EQ(current(d, "Duplex"), "DuplexTumble");
    choose(page.getDuplexBox(), "(printer default)");
    EXPECT_EQ(current(d, "Duplex"), "<none>");
    EXPECT_EQ(page.getDuplexBox().GetSelectEntry(), "(printer default)");
    // The orientation goes to the setup copy at once; no PPD value changes.
    choose(page.getOrientationBox(), "Landscape");
    EXPECT_EQ(d.getSetup()->nOrientation, 1);
}

TEST_F(SetupPagesTest, DevicePageListsUserOptionsAndTheLevelRange) {
    SetupPtr setup = setupOf("Slots");
    RTSDialog d(setup.get(), false);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    RTSDevicePage& page = *d.getDevicePage();
    // No paper page key, no PageRegion, no keyword that is no user option.
    EXPECT_EQ(entries(page.getOptionBox()), "Resolution|Stapling");
    EXPECT_EQ(entries(page.getLevelBox()), "1|2|3");
    EXPECT_EQ(page.getLevelBox().GetMin(), 1);
    EXPECT_EQ(page.getLevelBox().GetMax(), 3);
    EXPECT_EQ(page.getLevel(), 3);
    EXPECT_EQ(entries(page.getColorBox()), "Colour|Grey scale");
    EXPECT_TRUE(page.isColorSelected());
    EXPECT_EQ(page.getDepth(), 24);

    choose(page.getOptionBox(), "Resolution");
    EXPECT_EQ(entries(page.getValueBox()), "300 dpi|600 dpi");
    EXPECT_EQ(page.getValueBox().GetSelectEntry(), "600 dpi");
    choose(page.getValueBox(), "300 dpi");
    EXPECT_EQ(current(d, "Resolution"), "300dpi");
    EXPECT_EQ(page.getValueBox().GetSelectEntry(), "300 dpi");
}

// An option whose values the paper rules out altogether shows an empty
// value list, and says why.
TEST_F(SetupPagesTest, OptionWithEveryValueForbiddenShowsNoValues) {
    SetupPtr setup = sizedSetup("Slots", 10477, 24130);  // Env10
    RTSDialog d(setup.get(), false);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    RTSDevicePage& page = *d.getDevicePage();
    choose(page.getOptionBox(), "Stapling");
    EXPECT_EQ(page.getValueBox().GetEntryCount(), 0);
    EXPECT_EQ(page.getExplanation().GetText(),
              "Not offered while Paper Size is Envelope #10: One Staple, Two Staples");
    choose(page.getOptionBox(), "Resolution");
    EXPECT_EQ(page.getValueBox().GetEntryCount(), 2);
    EXPECT_EQ(page.getExplanation().GetText(), "");
}

// A level-1 grey printer: one level, grey selected.
TEST_F(SetupPagesTest, DevicePageOfALevelOnePrinter) {
    SetupPtr setup = setupOf("Single");
    RTSDialog d(setup.get(), false);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    EXPECT_EQ(entries(d.getDevicePage()->getLevelBox()), "1");
    EXPECT_FALSE(d.getDevicePage()->isColorSelected());
    EXPECT_EQ(d.getDevicePage()->getOptionBox().GetEntryCount(), 0);
}

TEST_F(SetupPagesTest, MarginsComeFromTheDefaultsAndThePrintersGroup) {
    group("SLOTS,PostScript,lp0").WriteKey("MarginBottom", "250");
    SetupPtr setup = setupOf("Slots");
    RTSDialog d(setup.get(), true);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
    RTSOtherPage& page = *d.getOtherPage();
    EXPECT_EQ(page.getLeftField().GetValue(), 500);   // from the defaults
    EXPECT_EQ(page.getTopField().GetValue(), 300);    // an empty value never overrides
    EXPECT_FALSE(page.getTopField().IsEmptyFieldValue());
    EXPECT_TRUE(page.getRightField().IsEmptyFieldValue());
    EXPECT_EQ(page.getBottomField().GetValue(), 250);
    EXPECT_EQ(page.getCommentEdit().GetText(), "Second floor");

    page.getTopField().SetEmptyFieldValue();
    page.getRightField().SetValue(1200);
    page.save();
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "MarginLeft"), "500");
    EXPECT_TRUE(hasKey("SLOTS,PostScript,lp0", "MarginTop"));
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "MarginTop"), "");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "MarginRight"), "1200");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "MarginBottom"), "250");
    EXPECT_EQ(value("Xprinter,PostScript", "MarginRight"), "");  // the defaults are only read
}

// Button 11 resets the margins to the stored ones, then takes the PPD's
// margins of the current paper; an edited comment stays.
TEST_F(SetupPagesTest, DriverMarginsButtonKeepsTheTypedComment) {
    SetupPtr setup = setupOf("Slots");
    RTSDialog d(setup.get(), true);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
    RTSOtherPage& page = *d.getOtherPage();
    page.getCommentEdit().SetText("typed, not saved");
    page.getLeftField().SetValue(9999);
    page.getPPDMarginsButton().Click();
    // A4's imageable area "18 36 577 806" on 595 by 842 points.
    EXPECT_EQ(page.getLeftField().GetValue(), 635);
    EXPECT_EQ(page.getTopField().GetValue(), XQemPointsToMM100(842 - 806));
    EXPECT_EQ(page.getRightField().GetValue(), XQemPointsToMM100(595 - 577));
    EXPECT_EQ(page.getBottomField().GetValue(), XQemPointsToMM100(36));
    EXPECT_EQ(page.getCommentEdit().GetText(), "typed, not saved");

    // Another paper, other margins.
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_PAPER);
    choose(d.getPaperPage()->getPaperBox(), "US Letter");  // "18 18 594 774" on 612 by 792
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
    page.getPPDMarginsButton().Click();
    EXPECT_EQ(page.getTopField().GetValue(), 635);
    EXPECT_EQ(page.getBottomField().GetValue(), 635);
}

}  // namespace
