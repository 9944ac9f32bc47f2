// The setup dialog and its two entries, through the scripted user: what
// the job entry hands back, what Cancel leaves, what configurePrinter
// stores, and the dialog without its driver.
#include "jobsetup/SetupFixture.hpp"

#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSOtherPage.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "jobsetup/SetupEntries.hpp"
#include "platform/printer/PPDContext.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SetupDialogTest : public SetupFixture {
protected:
    // The block as a byte string, for comparisons.
    static std::string bytes(const XQemPrinterSetup* s) {
        return std::string(reinterpret_cast<const char*>(s), XQemGetSetupSize(s));
    }
};

// A block without option data opens with the PPD's defaults and comes back
// with the context's full option data; a paper code comes back as code 8
// with the PPD paper's size in hundredths of a millimetre.
TEST_F(SetupDialogTest, JobEntryReturnsFullOptionDataAndThePaperSize) {
    SetupPtr setup = setupOf("Slots");
    ASSERT_NE(setup, nullptr);
    XQemPrinterSetup fixed = *setup;
    fixed.nPaper = 1;  // A4 by its code
    fixed.nPaperWidth = fixed.nPaperHeight = 0;
    SetupPtr job(XQemNewSetup(fixed, nullptr, 0));

    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        EXPECT_EQ(d.getTabControl().GetPageCount(), 2);  // no other settings page
        EXPECT_EQ(d.getTabControl().GetPagePos(RTSDialog::PAGE_OTHER), TAB_PAGE_NOTFOUND);
        EXPECT_EQ(current(d, "PageSize"), "A4");
        d.getOKButton().Click();
    });
    SetupPtr result(Qem_SetupPrinterDriver(job.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nPaper, XQEM_PAPER_USER);
    EXPECT_EQ(result->nPaperWidth, 20990u);
    EXPECT_EQ(result->nPaperHeight, 29703u);
    EXPECT_EQ(PPDParser::getParser("SLOTS")->matchPaper(XQemMM100ToPoints(result->nPaperWidth),
                                                         XQemMM100ToPoints(result->nPaperHeight)),
              "A4");

    PPDContext defaults(PPDParser::getParser("SLOTS"));
    ULONG length = 0;
    std::unique_ptr<char[]> data(defaults.getStreamableBuffer(length));
    ASSERT_GT(length, 0u);
    ASSERT_EQ(result->nDataLength, length);
    EXPECT_EQ(std::string(XQemGetSetupData(result.get()), length), std::string(data.get(), length));
    EXPECT_EQ(job->nDataLength, 0u);
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
}

// Choices on every page reach the returned block; the caller's block and
// the profile stay as they were.
TEST_F(SetupDialogTest, JobEntryCarriesEveryPageAndWritesNoProfileKey) {
    SetupPtr setup = setupOf("Slots");
    const std::string before = bytes(setup.get());
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        RTSPaperPage& paper = *d.getPaperPage();
        choose(paper.getPaperBox(), "US Letter");
        choose(paper.getOrientationBox(), "Landscape");
        choose(paper.getSlotBox(), "Lower Tray");
        paper.getScaleField().SetValue(150);
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
        RTSDevicePage& device = *d.getDevicePage();
        choose(device.getOptionBox(), "Resolution");
        choose(device.getValueBox(), "300 dpi");
        device.getLevelBox().SetValue(2);
        choose(device.getColorBox(), "Grey scale");
        device.getDepthBox().SetValue(8);
        device.getCompressBox().Check(false);
        d.getOKButton().Click();
    });
    SetupPtr result(Qem_SetupPrinterDriver(setup.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(bytes(setup.get()), before);
    EXPECT_EQ(result->nPaper, XQEM_PAPER_USER);
    EXPECT_EQ(result->nPaperWidth, XQemPointsToMM100(612));
    EXPECT_EQ(result->nPaperHeight, XQemPointsToMM100(792));
    EXPECT_EQ(result->nOrientation, 1);
    EXPECT_EQ(result->nScale, 150);
    EXPECT_EQ(result->nInputSlot, 1);
    EXPECT_EQ(XQemGetLanguageLevel(result.get()), 2);
    EXPECT_EQ(XQemGetColorSpace(result.get()), 0);
    EXPECT_EQ(XQemGetDepth(result.get()), 8);
    EXPECT_FALSE(XQemGetBmpCompression(result.get()));
    PPDContext context(PPDParser::getParser("SLOTS"));
    context.rebuildFromStreamBuffer(XQemGetSetupData(result.get()), result->nDataLength);
    EXPECT_EQ(context.getValue(context.getParser()->getKey(String("Resolution")))->getOption(), "300dpi");
    EXPECT_EQ(context.getValue(context.getParser()->getKey(String("InputSlot")))->getOption(), "Lower");
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
}

TEST_F(SetupDialogTest, CancelReturnsNullAndLeavesTheBlockAlone) {
    SetupPtr setup = setupOf("Slots");
    const std::string before = bytes(setup.get());
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        choose(d.getPaperPage()->getPaperBox(), "US Letter");
        choose(d.getPaperPage()->getOrientationBox(), "Landscape");
        d.getCancelButton().Click();
    });
    EXPECT_EQ(Qem_SetupPrinterDriver(setup.get()), nullptr);
    EXPECT_EQ(bytes(setup.get()), before);
}

// A single tray: nothing to choose, the block's slot field stays.
TEST_F(SetupDialogTest, SingleInputSlotLeavesTheSlotField) {
    SetupPtr setup = setupOf("Single");
    ASSERT_NE(setup, nullptr);
    setup->nInputSlot = 7;
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        EXPECT_EQ(entries(d.getPaperPage()->getSlotBox()), "(printer default)|Main Tray");
        EXPECT_FALSE(d.getPaperPage()->getDuplexBox().IsEnabled());  // no duplex unit
        d.getOKButton().Click();
    });
    SetupPtr result(Qem_SetupPrinterDriver(setup.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->nInputSlot, 7);
}

// Without the driver's PPD the dialog opens empty; OK keeps the settings of
// the block, which the empty pages would otherwise have overwritten.
TEST_F(SetupDialogTest, MissingDriverOpensEmptyAndOkKeepsTheBlock) {
    SetupPtr setup = setupOf("Lost");
    ASSERT_NE(setup, nullptr);
    setup->nScale = 80;
    setup->nOrientation = 1;
    const std::string before = bytes(setup.get());
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        EXPECT_EQ(d.getParser(), nullptr);
        EXPECT_EQ(d.getXpDefaultsGroup(), "");
        EXPECT_EQ(d.getPaperSize(), "");
        EXPECT_EQ(d.getPaperPage()->getPaperBox().GetEntryCount(), 0);
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
        EXPECT_EQ(d.getDevicePage()->getOptionBox().GetEntryCount(), 0);
        d.getOKButton().Click();
    });
    SetupPtr result(Qem_SetupPrinterDriver(setup.get()));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(bytes(result.get()), before);
}

TEST_F(SetupDialogTest, ConfigureUnknownPrinterOpensAndWritesNothing) {
    ScriptedUser user;  // fails on any dialog
    configurePrinter("Nobody");
    EXPECT_TRUE(user.dialogs().empty());
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
}

// OK stores the block's settings, the margins and the comment in the
// printer's group; Cancel stores nothing.
TEST_F(SetupDialogTest, ConfigureStoresIntoThePrintersGroup) {
    {
        ScriptedUser user;
        user.onDialog<RTSDialog>([](RTSDialog& d) {
            EXPECT_EQ(d.getTabControl().GetPageCount(), 3);
            EXPECT_EQ(d.getXpDefaultsGroup(), "SLOTS,PostScript,lp0");
            choose(d.getPaperPage()->getDuplexBox(), "Long Edge");
            d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
            d.getOtherPage()->getCommentEdit().SetText("Third floor");
            d.getCancelButton().Click();
        });
        configurePrinter("Slots");
    }
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());

    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        choose(d.getPaperPage()->getDuplexBox(), "Long Edge");
        choose(d.getPaperPage()->getOrientationBox(), "Landscape");
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
        d.getOtherPage()->getCommentEdit().SetText("Third floor");
        d.getOKButton().Click();
    });
    configurePrinter("Slots");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "PPD_Duplex"), "DuplexNoTumble");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "Orientation"), "Landscape");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "Comment"), "Third floor");
    EXPECT_EQ(value("SLOTS,PostScript,lp0", "MarginLeft"), "500");
    SetupPtr again = setupOf("Slots");
    EXPECT_EQ(again->nOrientation, 1);
}

// The open point: without the driver there is no group to store into, so
// OK stores nothing and tells the user why.
TEST_F(SetupDialogTest, ConfigureWithMissingDriverStoresNothingAndSaysSo) {
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
        d.getOtherPage()->getCommentEdit().SetText("lost");
        d.getOKButton().Click();
    });
    user.answerNextMessage(RET_OK);
    configurePrinter("Lost");
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Error);
    EXPECT_EQ(user.messages()[0].textId, 4007);
    EXPECT_EQ(user.messages()[0].titleId, 1038);
    EXPECT_NE(user.messages()[0].text.Search("GONE"), String::NotFound);
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
    EXPECT_FALSE(XpDefaults::getXpDefaults()->HasGroup(",PostScript,"));
}

}  // namespace

namespace {

// A user's driver that includes itself: the parse stops at the include
// limit and the dialog opens on what was read.
TEST_F(SetupDialogTest, SelfIncludingDriverStillOpens) {
    testfiles::writeFile(dir.file("xprinter/ppds/LOOP.PPD"),
                         "*PPD-Adobe: \"4.3\"\n*NickName: \"Include Loop\"\n"
                         "*OpenUI *PageSize/Paper Size: PickOne\n*DefaultPageSize: A4\n"
                         "*PageSize A4/A4: \"\"\n*CloseUI: *PageSize\n"
                         "*PaperDimension A4/A4: \"595 842\"\n*Include: \"LOOP.PPD\"\n");
    group("devices").WriteKey("Loop", "LOOP PostScript,lp0");
    SetupPtr setup = setupOf("Loop");
    ASSERT_NE(setup, nullptr);
    RTSDialog d(setup.get(), true);
    ASSERT_NE(d.getParser(), nullptr);
    EXPECT_EQ(entries(d.getPaperPage()->getPaperBox()), "A4");
    EXPECT_EQ(d.getPaperSize(), "A4");
}

}  // namespace

// Driver base names longer than the block's 31-byte field (real ones reach
// 32 characters) are cut there; the dialog still finds the one driver file
// the cut name begins, and stores into that driver's group. Two drivers that
// begin alike are not guessed between.
TEST_F(SetupDialogTest, DriverNameLongerThanItsFieldIsFoundByItsBeginning) {
    namespace fs = std::filesystem;
    const std::string longName = "HP-Color_LaserJet_CM3530_MFP-PDF";  // 32 characters
    ASSERT_GT(longName.size(), sizeof(XQemPrinterSetup{}.aPPDName) - 1);
    fs::copy_file(kHPSource, dir.file("xprinter/ppds/" + longName + ".PPD"));
    std::string profile = testfiles::readFile(dir.file("xprinter/Xpdefaults"));
    profile.insert(profile.find("[devices]\n") + 10, "Long=" + longName + " PostScript,colour\n");
    testfiles::writeFile(dir.file("xprinter/Xpdefaults"), profile);
    reloadProfile();
    {
        SetupPtr setup = setupOf("Long");
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(std::string(setup->aPPDName), longName.substr(0, 31));
        EXPECT_EQ(XQemGetDriverName(*setup), longName);
    }
    ScriptedUser user;
    user.onDialog<RTSDialog>([&](RTSDialog& d) {
        EXPECT_NE(d.getParser(), nullptr);
        EXPECT_EQ(d.getXpDefaultsGroup(), longName + ",PostScript,colour");
        choose(d.getPaperPage()->getOrientationBox(), "Landscape");
        d.getOKButton().Click();
    });
    configurePrinter("Long");
    EXPECT_EQ(value((longName + ",PostScript,colour").c_str(), "Orientation"), "Landscape");

    // A second driver beginning with the same 31 characters: no guess.
    fs::copy_file(kHPSource, dir.file("xprinter/ppds/" + longName + "2.PPD"));
    SetupPtr setup = setupOf("Long");
    ASSERT_NE(setup, nullptr);
    EXPECT_EQ(XQemGetDriverName(*setup), longName.substr(0, 31));
}
