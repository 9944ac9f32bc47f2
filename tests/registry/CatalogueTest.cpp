// The driver catalogue and the operations on drivers: rebuilding it from
// the driver directory, adding a printer for a driver, removing a driver.

#include "registry/DriverScan.hpp"
#include "registry/RegistryFixture.hpp"
#include "registry/RegistryTexts.hpp"
#include "support/PpdCorpus.hpp"

#include <sys/stat.h>

#include <optional>
#include <regex>
#include <vector>
#include <ostream>


TEST_F(RegistryTest, CatalogueListsTheDriverFilesUnderTheirPrinterNames) {
    load();
    EXPECT_EQ(keys("other-devices"), (Texts{"Kestrel ColorJet 2400", "Kestrel LaserWriter 600", "Kestrel Office Duplex 900"}));
    EXPECT_EQ(value("other-devices", "Kestrel Office Duplex 900"), "KESTREL_OFFICE PostScript,default_queue");
    EXPECT_FALSE(hasKey("other-devices", "Stale entry"));
    EXPECT_EQ(owner.drivers.Entries(), keys("other-devices"));
    EXPECT_EQ(owner.drivers.SelectedPos(), RegistryListView::NoSelection);
    EXPECT_TRUE(owner.removeDriver.IsEnabled());
}

TEST_F(RegistryTest, CatalogueTakesOnlyUsableDriverFilesAndTheLaterOfTwoNames) {
    std::filesystem::remove_all(driverDir());
    installDriver("laser.PPD", "A.PPD");
    installDriver("color.PPD", "B.ppd");   // lower case: not a driver
    installDriver("color.PPD", "C.Ps");    // mixed case: not a driver
    installDriver("office.PPD", "D.PS");
    installDriver("laser.PPD", "E.PPD");   // same printer name as A.PPD, listed later
    installDriver("noname.PPD", "F.PPD");  // states no printer name
    installDriver("color.PPD", "A B.PPD");   // a blank would cut the base name to "A"
    installDriver("color.PPD", "A,B.PPD");   // a comma would cut the port
    std::filesystem::create_directories(driverDir() + "/G.PPD");  // a directory, not a file
    // Neither a FIFO, nor a link to a device, nor a dangling link is a driver
    // file: none states a printer name, and none may be listed under its
    // base name (nor hang the rebuild).
    ASSERT_EQ(::mkfifo((driverDir() + "/FIFO.PPD").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", driverDir() + "/ZERO.PPD");
    std::filesystem::create_symlink(driverDir() + "/gone", driverDir() + "/DANGLING.PPD");
    std::filesystem::create_symlink(driverDir() + "/A.PPD", driverDir() + "/LINK.PS");  // a live link to a driver is one
    installDriver("noname.PPD", "NL\nNAME.PPD");  // a newline cannot stand in the profile
    // A printer name holding the separator of the printer lines.
    std::string text = testfiles::readFile(testfiles::testData("registry/color.PPD"));
    text.replace(text.find("Kestrel ColorJet"), 16, "Kestrel : ColorJet");
    testfiles::writeFile(driverDir() + "/H.PPD", text);
    load();
    EXPECT_EQ(keys("other-devices"), (Texts{"Kestrel LaserWriter 600", "Kestrel Office Duplex 900", "F", "H"}));
    // A, E and LINK state the same name; the directory lists them in name order.
    EXPECT_EQ(value("other-devices", "Kestrel LaserWriter 600"), "LINK PostScript,default_queue");
    EXPECT_EQ(value("other-devices", "F"), "F PostScript,default_queue");
}

TEST_F(RegistryTest, CatalogueOfRealDriverFiles) {
    // Driver files from the system's PPD packages, copied under upper-case
    // names; the expected names are taken from the files' *NickName lines.
    const std::vector<std::string> sources = {"/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd",
                                              "/usr/share/ppd/cupsfilters/pxlcolor.ppd"};
    std::filesystem::remove_all(driverDir());
    Texts expected;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!std::filesystem::exists(sources[i])) GTEST_SKIP() << sources[i] << " is not installed";
        std::string text = testfiles::readFile(sources[i]);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, std::regex("\\*NickName:[ \t]*\"([^\"]*)\""))) << sources[i];
        expected.push_back(String(m[1].str()));
        testfiles::writeFile(driverDir() + "/REAL" + std::to_string(i) + ".PPD", text);
    }
    load();
    EXPECT_EQ(keys("other-devices"), expected);
    EXPECT_EQ(value("other-devices", expected[1]), "REAL1 PostScript,default_queue");
}

// A real driver whose name holds a comma, from the installed openprinting
// PPDs. The printer made for it gets a name without the comma, so as the
// default printer it reads back as itself after a restart: it keeps its
// protection, and so does its driver.
TEST_F(RegistryTest, APrinterForADriverNamedWithACommaStaysTheDefaultAfterARestart) {
    const kestrel::test::PpdCorpus::Entry sharp{"/usr/lib/cups/driver/openprinting-ppds",
                                                "openprinting-ppds:0/ppd/openprinting/Sharp/Sharp-MX-2300FG-ps-jp.ppd"};
    testfiles::TempDir extracted;
    std::vector<std::string> files = kestrel::test::PpdCorpus::extract({sharp}, extracted.path(), 1);
    if (files.empty()) GTEST_SKIP() << sharp.uri << " is not installed";
    testfiles::writeFile(driverDir() + "/SHARP.PPD", testfiles::readFile(files[0]));
    load();
    const String driver = "Sharp MX-2300FG PS, 1.1";
    ASSERT_EQ(value("other-devices", driver), "SHARP PostScript,default_queue");
    owner.selectDriver(driver);
    registry.AddDevice();
    const String printer = "Sharp MX-2300FG PS_ 1.1";
    EXPECT_EQ(keys("devices"), (Texts{"Laser", "Color", "Office", printer}));
    owner.selectPrinter(printer);
    registry.UpdateDefPrt();
    EXPECT_EQ(value("windows", "device"), printer + ",SHARP PostScript,default_queue");
    saved();

    // The next start reads the file again.
    XpDefaults::getProfileName(true);
    RecordingOwner next;
    PrinterRegistry restarted(next);
    restarted.Load(true);
    ASSERT_TRUE(next.log.empty()) << next.log.front();
    EXPECT_EQ(restarted.GetDefaultName(), printer);
    next.selectPrinter(printer);
    restarted.RemDevice();
    EXPECT_TRUE(hasKey("devices", printer));
    next.selectDriver(driver);
    next.answers = {true};  // should removal ask, the answer would be Yes
    restarted.RemOtherDevice();
    EXPECT_EQ(next.log, (std::vector<Interaction>{{Interaction::Error, 1063, 1038, {}, false}}));
    EXPECT_TRUE(driverFileExists("SHARP.PPD"));
    EXPECT_TRUE(hasKey("devices", printer));
}

TEST_F(RegistryTest, WithoutDriverDirectoryTheCatalogueStaysAndNothingCanBeAdded) {
    std::filesystem::remove_all(driverDir());
    owner.removeDriver.Enable(false);
    load();
    EXPECT_EQ(keys("other-devices"), (Texts{"Stale entry"}));
    EXPECT_EQ(owner.drivers.Count(), 0u);
    EXPECT_FALSE(owner.removeDriver.IsEnabled());
    registry.AddDevice();
    EXPECT_EQ(keys("devices").size(), 3u);
}

TEST_F(RegistryTest, TheLastDriverCannotBeRemoved) {
    std::filesystem::remove_all(driverDir());
    installDriver("laser.PPD", "KESTREL_LASER.PPD");
    load();
    EXPECT_EQ(owner.drivers.Count(), 1u);
    EXPECT_FALSE(owner.removeDriver.IsEnabled());
}

TEST_F(RegistryTest, AddingADriverRepeatedlyNumbersThePrintersAndReusesFreedNumbers) {
    load();
    const String key = "Kestrel ColorJet 2400";
    auto add = [&] {
        owner.selectDriver(key);
        registry.AddDevice();
        return SelectedName();
    };
    EXPECT_EQ(add(), key);
    EXPECT_EQ(add(), key + "_1");
    EXPECT_EQ(add(), key + "_2");
    EXPECT_EQ(value("devices", key + "_1"), "KESTREL_COLOR PostScript,default_queue");  // the catalogue value
    EXPECT_EQ(owner.printers.Entries().back(), key + "_2 : default_queue (lp)");
    EXPECT_TRUE(owner.removePrinter.IsEnabled());

    owner.selectPrinter(key + "_1");
    registry.RemDevice();
    EXPECT_EQ(add(), key + "_1");
    EXPECT_EQ(keys("devices"), (Texts{"Laser", "Color", "Office", key, key + "_2", key + "_1"}));
    EXPECT_TRUE(owner.log.empty());
}

TEST_F(RegistryTest, AddingWithoutSelectedDriverDoesNothing) {
    load();
    registry.AddDevice();
    EXPECT_EQ(keys("devices").size(), 3u);
    EXPECT_EQ(owner.printers.Count(), 3u);
}

struct DriverRemoval {
    const char* driver;
    bool answer;
    Interaction expected;
    bool removed;
    Texts printersLeft;
};
// Test names and failure messages show the row's driver and answer.
void PrintTo(const DriverRemoval& c, std::ostream* os) { *os << c.driver << ", answered " << (c.answer ? "yes" : "no"); }

class DriverRemovalTest : public RegistryTest, public testing::WithParamInterface<DriverRemoval> {};

TEST_P(DriverRemovalTest, AsksAndRemovesFilesEntryAndPrinters) {
    const DriverRemoval& c = GetParam();
    // A second printer on the colour driver and a PS file beside its PPD.
    std::string profile = kStandardProfile;
    profile.replace(profile.find("Office="), 0, "Color2=KESTREL_COLOR PostScript,lp0\n");
    writeProfile(profile);
    installDriver("color.PPD", "KESTREL_COLOR.PS");
    load();

    owner.selectDriver(c.driver);
    String base = value("other-devices", c.driver).GetToken(0, ' ');
    owner.answers = {c.answer};
    registry.RemOtherDevice();

    EXPECT_EQ(owner.log, (std::vector<Interaction>{c.expected}));
    EXPECT_EQ(keys("devices"), c.printersLeft);
    EXPECT_EQ(hasKey("other-devices", c.driver), !c.removed);
    EXPECT_EQ(driverFileExists(base.str() + ".PPD") || driverFileExists(base.str() + ".PS"), !c.removed);
    EXPECT_EQ(owner.drivers.Count(), c.removed ? 2u : 3u);
    EXPECT_EQ(owner.printers.Count(), c.printersLeft.size());
    // Setup sections are never touched.
    EXPECT_EQ(value("KESTREL_COLOR,PostScript,lp1", "PageSize"), "A4");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriverRemovalTest,
    testing::Values(
        DriverRemoval{"Kestrel ColorJet 2400", true, {Interaction::Confirmation, 1062, 0, {}, false}, true,
                      {"Laser", "Office"}},
        DriverRemoval{"Kestrel ColorJet 2400", false, {Interaction::Confirmation, 1062, 0, {}, false}, false,
                      {"Laser", "Color", "Color2", "Office"}}),
    [](const testing::TestParamInfo<DriverRemoval>& p) { return p.param.answer ? "yes" : "no"; });

TEST_F(RegistryTest, RemovingAnUnusedDriverAsksTheOtherQuestion) {
    installDriver("noname.PPD", "SPARE.PPD");
    load();
    owner.selectDriver("SPARE");
    owner.answers = {true};
    registry.RemOtherDevice();
    EXPECT_EQ(owner.log, (std::vector<Interaction>{{Interaction::Confirmation, 1058, 0, {}, false}}));
    EXPECT_FALSE(driverFileExists("SPARE.PPD"));
    EXPECT_EQ(keys("devices").size(), 3u);
}

TEST_F(RegistryTest, TheDefaultPrintersDriverIsNotRemoved) {
    load();
    std::string before = saved();
    owner.selectDriver("Kestrel LaserWriter 600");
    registry.RemOtherDevice();
    EXPECT_EQ(owner.log, (std::vector<Interaction>{{Interaction::Error, 1063, 1038, {}, false}}));
    EXPECT_TRUE(driverFileExists("KESTREL_LASER.PPD"));
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(owner.drivers.Count(), 3u);
}

TEST_F(RegistryTest, RemovingDownToOneDriverDisablesRemoval) {
    load();
    owner.answers = {true, true};
    owner.selectDriver("Kestrel ColorJet 2400");
    registry.RemOtherDevice();
    EXPECT_TRUE(owner.removeDriver.IsEnabled());
    owner.selectDriver("Kestrel Office Duplex 900");
    registry.RemOtherDevice();
    EXPECT_FALSE(owner.removeDriver.IsEnabled());
    EXPECT_TRUE(owner.drivers.HasFocus());
    EXPECT_EQ(owner.printers.Entries(), (Texts{"Laser : lp0 (lp -d lp0)"}));
}

TEST_F(RegistryTest, AnUnchangedCatalogueLeavesTheProfileUnwritten) {
    load();
    std::string rebuilt = saved();
    // The section was rebuilt where it stood.
    EXPECT_LT(rebuilt.find("[other-devices]"), rebuilt.find("[KESTREL_COLOR,PostScript,lp1]"));
    load();
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
}

// The driver directory read ahead on a thread of its own is taken by the
// first rebuild of that directory alone, with the same result as reading
// it there; later rebuilds read the directory anew.
TEST_F(RegistryTest, TheFirstRebuildTakesTheDriverDirectoryReadAhead) {
    const String drivers = PrinterRegistry::DriverDirectory();
    std::optional<std::vector<DriverFile>> scan;
    EXPECT_FALSE(DriverScanAhead::Take(drivers, scan)) << "nothing read ahead";
    {
        const DriverScanAhead ahead(drivers);
        EXPECT_FALSE(DriverScanAhead::Take(drivers + "/other", scan)) << "another directory";
        ASSERT_TRUE(DriverScanAhead::Take(drivers, scan));
        const std::optional<std::vector<DriverFile>> direct = ScanDriverDirectory(drivers);
        ASSERT_TRUE(scan && direct);
        ASSERT_EQ(scan->size(), 3u);
        ASSERT_EQ(scan->size(), direct->size());
        for (std::size_t i = 0; i < scan->size(); ++i) {
            EXPECT_EQ((*scan)[i].base, (*direct)[i].base);
            EXPECT_EQ((*scan)[i].name, (*direct)[i].name);
            EXPECT_EQ((*scan)[i].value, (*direct)[i].value);
            EXPECT_EQ((*scan)[i].named, (*direct)[i].named);
        }
        EXPECT_FALSE(DriverScanAhead::Take(drivers, scan)) << "taken once";
    }
    {
        const DriverScanAhead ahead(drivers);
        const DriverScanAhead second(drivers);  // one at a time: reads nothing
        load();
        EXPECT_EQ(keys("other-devices"),
                  (Texts{"Kestrel ColorJet 2400", "Kestrel LaserWriter 600", "Kestrel Office Duplex 900"}));
        EXPECT_FALSE(DriverScanAhead::Take(drivers, scan)) << "the rebuild took it";
        installDriver("noname.PPD", "NEW.PPD");
        registry.UpdateOtherDevices();
        EXPECT_TRUE(hasKey("other-devices", "NEW")) << "the next rebuild reads the directory";
    }
    const DriverScanAhead none{String()};
    EXPECT_FALSE(DriverScanAhead::Take(String(), scan));
    EXPECT_FALSE(ScanDriverDirectory(drivers + "/missing").has_value()) << "no directory";
}

// A large directory is read in shares on several threads: every file, in
// listing order, with its own name, whatever share it fell into.
TEST_F(RegistryTest, ALargeDriverDirectoryIsReadWholeAndInOrder) {
    std::filesystem::remove_all(driverDir());
    std::filesystem::create_directories(driverDir());
    const struct {
        const char* fixture;
        const char* name;  // stated, or empty: catalogued under the base name
    } kinds[] = {{"laser.PPD", "Kestrel LaserWriter 600"},
                 {"color.PPD", "Kestrel ColorJet 2400"},
                 {"office.PPD", "Kestrel Office Duplex 900"},
                 {"noname.PPD", ""}};
    const std::size_t count = 1999;  // shares of unequal size
    for (std::size_t i = 0; i < count; ++i) {
        char base[16];
        std::snprintf(base, sizeof base, "D%05zu", i);
        std::filesystem::copy_file(testfiles::testData(std::string("registry/") + kinds[i % 4].fixture),
                                   driverDir() + "/" + base + ".PPD");
    }
    const std::optional<std::vector<DriverFile>> scan = ScanDriverDirectory(PrinterRegistry::DriverDirectory());
    ASSERT_TRUE(scan.has_value());
    ASSERT_EQ(scan->size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        char base[16];
        std::snprintf(base, sizeof base, "D%05zu", i);
        const DriverFile& file = (*scan)[i];
        const bool named = *kinds[i % 4].name != '\0';
        EXPECT_EQ(file.base, String(base)) << i;
        EXPECT_EQ(file.name, String(named ? kinds[i % 4].name : base)) << i;
        EXPECT_EQ(file.named, named) << i;
        EXPECT_EQ(file.value, PrinterRegistry::CatalogueValue(base)) << i;
    }
}
