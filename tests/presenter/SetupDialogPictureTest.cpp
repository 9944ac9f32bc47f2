// The printer setup dialog through the Qt presenter, offscreen: pictures of
// its three pages on a real driver with many options (and of the paper page
// explaining the options a real driver's constraints keep out) go to
// <build>/pictures for a person to look at.
#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/qt/InstallPresenter.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestFiles.hpp"

#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Qt reads the variable when the application object is created, so it is set during static
// initialisation, ahead of the environment's SetUp. The final 0 keeps a value that is already set.
const bool g_offscreen = ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new presenter_test::PresenterEnvironment);

class SetupDialogPictureTest : public PrivateInstallation {
protected:
    // Builds the installation before any test body: drivers first, then a profile whose [devices]
    // entries name them by file name without the extension, as in Colour=HP_CM3530. A new driver
    // needs both.
    SetupDialogPictureTest() {
        namespace fs = std::filesystem;
        // copy_file does not create missing directories, so this has to come first.
        fs::create_directories(driverDir());
        // With an error code, copy_file does not throw when a PPD is absent. The tests assert on
        // getParser instead, with a message naming the PPD they need.
        std::error_code ec;
        fs::copy_file("/usr/share/ppd/cupsfilters/HP-Color_LaserJet_CM3530_MFP-PDF.ppd",
                      dir.file("xprinter/ppds/HP_CM3530.PPD"), ec);
        fs::copy_file("/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd",
                      dir.file("xprinter/ppds/FUJI_CM305.PPD"), ec);
        fs::copy_file("/usr/share/ppd/cupsfilters/pxlcolor.ppd", dir.file("xprinter/ppds/PXLCOLOR.PPD"), ec);
        writeProfile("[devices]\nColour=HP_CM3530 PostScript,colour\nFuji=FUJI_CM305 PostScript,office\n"
                     "Pxl=PXLCOLOR PostScript,office\n"
                     "[ports]\ncolour=lp -d colour\noffice=lp -d office\n"
                     "[HP_CM3530,PostScript,colour]\nMarginLeft=500\nComment=Colour printer by the window\n");
    }
    struct Free {
        void operator()(XQemPrinterSetup* s) const { XQemFreeSetup(s); }
    };
    // The caller owns the setup and frees it through XQemFreeSetup. The tests declare it before
    // the dialog, which receives the raw pointer, so it is destroyed after the dialog. A null
    // result is possible to hold and is asserted against.
    static std::unique_ptr<XQemPrinterSetup, Free> setupOf(const char* printer) {
        return std::unique_ptr<XQemPrinterSetup, Free>(qem_PrinterExport::createSetupFromPrinterName(printer));
    }

    // Saves the picture; the page shown is the tab control's current one.
    static void save(RTSDialog& dialog, const char* file) {
        const char* build = std::getenv("KESTREL_BUILD_DIR");
        const std::string path = std::string(build ? build : ".") + "/pictures/" + file;
        // Removes the picture of an earlier run, so that an old file cannot satisfy the size
        // check.
        std::filesystem::remove(path);
        // A failed ASSERT here leaves save, not the calling test, which goes on with its next
        // line.
        ASSERT_TRUE(kestrel::qt::SaveWindowPicture(dialog, path));
        EXPECT_GT(std::filesystem::file_size(path), 1000u) << path;
        // The page's widget is really shown inside the dialog.
        TabPage* page = dialog.getTabControl().GetTabPage(dialog.getTabControl().GetCurPageId());
        ASSERT_NE(page, nullptr);
        QWidget* peer = presenter_test::presenter().PeerOf(*page);
        ASSERT_NE(peer, nullptr);
        EXPECT_FALSE(peer->isHidden()) << file;
    }
};

TEST_F(SetupDialogPictureTest, AllThreePagesOfARealDriver) {
    auto setup = setupOf("Colour");
    ASSERT_NE(setup, nullptr);
    RTSDialog dialog(setup.get(), true);
    ASSERT_NE(dialog.getParser(), nullptr) << "cups-filters' HP Color LaserJet CM3530 PPD is needed";
    // Taken before any page is selected, so this is the page the dialog opens on.
    save(dialog, "setup-paper-page.png");

    dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    ListBox& options = dialog.getDevicePage()->getOptionBox();
    ASSERT_GT(options.GetEntryCount(), 20);
    // The position is looked up by the caption shown, so the test does not depend on the order of
    // options in the PPD.
    options.UserSelect(options.GetEntryPos(String("Resolution")));
    save(dialog, "setup-device-page.png");

    dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_OTHER);
    save(dialog, "setup-other-page.png");
}

TEST_F(SetupDialogPictureTest, PaperPageSaysWhyValuesAreMissing) {
    auto setup = setupOf("Fuji");
    ASSERT_NE(setup, nullptr);
    RTSDialog dialog(setup.get(), false);
    ASSERT_NE(dialog.getParser(), nullptr) << "cups-filters' Fuji Xerox DocuPrint CM305 PPD is needed";
    ListBox& duplex = dialog.getPaperPage()->getDuplexBox();
    // Captions come from the driver: this one says "Long-Edge binding" where pxlcolor has "Long
    // Edge (Standard)". Choosing it must make the page give a reason for the values it leaves out.
    duplex.UserSelect(duplex.GetEntryPos(String("Long-Edge binding")));
    EXPECT_FALSE(dialog.getPaperPage()->getExplanation().GetText().IsEmpty());
    save(dialog, "setup-paper-page-constraints.png");
}

// An installable option and the feature it enables rule each other out:
// the paper page and the device page both say why.
TEST_F(SetupDialogPictureTest, DevicePageSaysWhyValuesAreMissing) {
    auto setup = setupOf("Pxl");
    ASSERT_NE(setup, nullptr);
    RTSDialog dialog(setup.get(), false);
    ASSERT_NE(dialog.getParser(), nullptr) << "cups-filters' pxlcolor PPD is needed";
    // One line for each ruling choice, with the values it keeps out joined by commas. Nothing has
    // been selected yet, so these follow from the initial settings.
    EXPECT_EQ(dialog.getPaperPage()->getExplanation().GetText(),
              "Not offered while Duplexer is Not Installed: Long Edge (Standard), Short Edge (Flip)\n"
              "Not offered while Media Size is US Letter: Envelope Feed");

    dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    RTSDevicePage& device = *dialog.getDevicePage();
    // The option is selected before the value, because the value box belongs to the option
    // currently chosen.
    device.getOptionBox().UserSelect(device.getOptionBox().GetEntryPos(String("Duplexer")));
    device.getValueBox().UserSelect(device.getValueBox().GetEntryPos(String("Installed")));
    dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_PAPER);
    ListBox& duplex = dialog.getPaperPage()->getDuplexBox();
    // This entry was kept out while the duplexer was missing. It can be chosen now that the device
    // page has set Duplexer to "Installed".
    duplex.UserSelect(duplex.GetEntryPos(String("Long Edge (Standard)")));
    dialog.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    device.getOptionBox().UserSelect(device.getOptionBox().GetEntryPos(String("Duplexer")));
    // The constraint now works the other way round: duplex printing is on, so "Not Installed" is
    // withheld and one value remains. Selecting Duplexer again just above brings its values into
    // the box.
    EXPECT_EQ(device.getValueBox().GetEntryCount(), 1);
    EXPECT_EQ(device.getExplanation().GetText(),
              "Not offered while Double-Sided Printing is Long Edge (Standard): Not Installed");
    save(dialog, "setup-device-page-constraints.png");
}

}  // namespace
