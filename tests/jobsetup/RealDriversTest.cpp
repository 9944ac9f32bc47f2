// The setup dialog on real drivers from Debian's cups-filters package: a
// colour laser printer with many options, and a printer whose constraints
// tie paper sizes and trays to double-sided printing.
#include "jobsetup/SetupFixture.hpp"

#include "jobsetup/RTSDevicePage.hpp"
#include "jobsetup/RTSPaperPage.hpp"
#include "jobsetup/SetupEntries.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

class RealDriversTest : public SetupFixture {
protected:
    // The translations of the file's user options ("*OpenUI *Key/Text:" and
    // the JCL variant), read straight from the file, without the paper
    // page's keys.
    static std::string deviceOptionsOf(const char* path) {
        std::ifstream in(path);
        const std::regex openUI(R"(^\*(?:JCL)?OpenUI\s+\*([^/:\s]+)(?:/([^:]*))?:)");
        std::string out, line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, openUI)) continue;
            const std::string name = m[1];
            if (name == "PageSize" || name == "PageRegion" || name == "Duplex" || name == "InputSlot") continue;
            out += (out.empty() ? "" : "|") + (m[2].length() ? m[2].str() : name);
        }
        return out;
    }
};

TEST_F(RealDriversTest, DevicePageOffersEveryUserOptionOfTheDriver) {
    SetupPtr setup = setupOf("Colour");
    ASSERT_NE(setup, nullptr);
    RTSDialog d(setup.get(), true);
    ASSERT_NE(d.getParser(), nullptr);
    d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
    RTSDevicePage& page = *d.getDevicePage();
    const std::string expected = deviceOptionsOf(kHPSource);
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '|'), 23);
    EXPECT_EQ(entries(page.getOptionBox()), expected);
    EXPECT_EQ(entries(page.getLevelBox()), "1|2|3");
    // Every option shows values, and the current one is selected.
    for (std::uint16_t i = 0; i < page.getOptionBox().GetEntryCount(); ++i) {
        page.getOptionBox().UserSelect(i);
        EXPECT_GT(page.getValueBox().GetEntryCount(), 0) << page.getOptionBox().GetEntry(i);
        EXPECT_EQ(page.getValueBox().GetSelectEntryCount(), 1) << page.getOptionBox().GetEntry(i);
    }
}

// Configuring stores a changed option under its key; the printer's setup
// made afterwards carries it.
TEST_F(RealDriversTest, ConfigureStoresTheDriversOptions) {
    ScriptedUser user;
    user.onDialog<RTSDialog>([](RTSDialog& d) {
        d.getTabControl().UserSelectPage(RTSDialog::PAGE_DEVICE);
        choose(d.getDevicePage()->getOptionBox(), "Job Offset");
        choose(d.getDevicePage()->getValueBox(), "Off");  // option "off"
        d.getOKButton().Click();
    });
    configurePrinter("Colour");
    EXPECT_EQ(value("HP_CM3530,PostScript,colour", "PPD_joboffset"), "off");
    EXPECT_EQ(value("HP_CM3530,PostScript,colour", "PPD_PageSize"), "Letter");
    SetupPtr setup = setupOf("Colour");
    RTSDialog d(setup.get(), false);
    EXPECT_EQ(current(d, "joboffset"), "off");
}

// Double-sided printing rules out small papers and the manual feeder: the
// lists lose them and say why, in the driver's own texts.
TEST_F(RealDriversTest, DuplexRulesOutPapersAndTrays) {
    SetupPtr setup = setupOf("Fuji");
    ASSERT_NE(setup, nullptr);
    RTSDialog d(setup.get(), false);
    RTSPaperPage& page = *d.getPaperPage();
    ASSERT_NE(page.getPaperBox().GetEntryPos(String("A5")), LISTBOX_ENTRY_NOTFOUND);
    ASSERT_NE(page.getSlotBox().GetEntryPos(String("Manual Feeder")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(page.getExplanation().GetText(), "");

    choose(page.getDuplexBox(), "Long-Edge binding");
    EXPECT_EQ(current(d, "Duplex"), "DuplexNoTumble");
    EXPECT_EQ(page.getPaperBox().GetEntryPos(String("A5")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(page.getSlotBox().GetEntryPos(String("Manual Feeder")), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(page.getPaperBox().GetSelectEntry(), "A4");
    const std::string sheets = entries(page.getPaperBox());
    const String why = page.getExplanation().GetText();
    EXPECT_NE(why.Search("Not offered while Double-Sided Printing is Long-Edge binding: A5, B5"), String::NotFound)
        << why;
    EXPECT_NE(why.Search("Not offered while Double-Sided Printing is Long-Edge binding: Manual Feeder"),
              String::NotFound)
        << why;

    choose(page.getDuplexBox(), "Off");
    // Back, at the end of the list, in the driver's order.
    EXPECT_EQ(entries(page.getPaperBox()), sheets + "|A5|B5|Executive|Monarch|DL|C5|Com 10");
    EXPECT_EQ(page.getExplanation().GetText(), "");
}

}  // namespace
