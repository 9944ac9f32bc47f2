// The printer list, the default printer and the operations on printers.

#include "registry/RegistryFixture.hpp"

using Interactions = std::vector<Interaction>;

TEST_F(RegistryTest, LoadShowsPrintersDefaultAndItsPort) {
    load();
    // Lines follow the order of the devices section. An entry "Laser=KESTREL_LASER PostScript,lp0"
    // with "lp0=lp -d lp0" among the ports becomes name, separator, port and the port's command in
    // parentheses.
    EXPECT_EQ(owner.printers.Entries(),
              (Texts{"Laser : lp0 (lp -d lp0)", "Color : lp1 (lpr -P lp1)", "Office : lp1 (lpr -P lp1)"}));
    EXPECT_EQ(owner.printers.SelectedPos(), 0u);
    EXPECT_EQ(owner.defaultLabel.GetText(), "Laser");
    EXPECT_EQ(owner.portLabel.GetText(), ": lp0=lp -d lp0");
    EXPECT_EQ(SelectedName(), "Laser");
}

// The profile holds the port twice, in windows/device and in the printer's own devices entry. Here
// they disagree, "gone" against "lp1", and the devices entry wins.
TEST_F(RegistryTest, DefaultPortFollowsThePrintersOwnEntry) {
    std::string profile = kStandardProfile;
    // The 41 is the length of the text searched for, so exactly that text is replaced and the line
    // break stays. It has to change along with the search text.
    profile.replace(profile.find("device=Laser,KESTREL_LASER PostScript,lp0"), 41,
                    "device=Color,KESTREL_COLOR PostScript,gone");
    profile += "[extra]\n";
    writeProfile(profile);
    // A marker text proves that loading leaves the label alone; an empty label could not be told
    // from one that was set to empty. The ports section has no "gone".
    owner.portLabel.SetText("before");
    load();
    // The labels are shown before the list corrects the port...
    EXPECT_EQ(owner.portLabel.GetText(), "before");
    EXPECT_EQ(registry.GetDefaultPort(), "lp1");
    registry.UpdateDefText();
    EXPECT_EQ(owner.portLabel.GetText(), ": lp1=lpr -P lp1");
    // ...and windows/device is not rewritten by loading.
    EXPECT_EQ(value("windows", "device"), "Color,KESTREL_COLOR PostScript,gone");
}

TEST_F(RegistryTest, PortWithoutCommandShowsEmptyParentheses) {
    std::string profile = kStandardProfile;
    // No port "nowhere" is defined, so the command is empty, but the printer is still listed.
    // Office is the last devices entry, hence back() below.
    profile.replace(profile.find("Office=KESTREL_OFFICE PostScript,lp1"), 36, "Office=KESTREL_OFFICE PostScript,nowhere");
    writeProfile(profile);
    load();
    EXPECT_EQ(owner.printers.Entries().back(), "Office : nowhere ()");
}

struct Redundancy {
    const char* what;
    const char* devices;  // the devices section
    const char* defaultPrinter;
    bool askFirst;
    std::vector<bool> answers;
    Interactions expected;
    Texts left;
};
// Test names and failure messages show the row's description.
void PrintTo(const Redundancy& c, std::ostream* os) { *os << c.what; }

class RedundancyTest : public RegistryTest, public testing::WithParamInterface<Redundancy> {};

TEST_P(RedundancyTest, RemovesDuplicatesAsAnswered) {
    const Redundancy& c = GetParam();
    writeProfile(std::string("[windows]\ndevice=") + c.defaultPrinter + ",X,lp0\n[devices]\n" + c.devices);
    owner.answers.assign(c.answers.begin(), c.answers.end());
    // The default has to be known before duplicates go, because its entry is the one to keep.
    // load() would not do here, since it asserts that nothing was asked.
    registry.LoadDefaultPrinter();
    registry.RemoveRedundancies(c.askFirst);
    EXPECT_EQ(owner.log, c.expected) << c.what;
    EXPECT_EQ(keys("devices"), c.left) << c.what;
}

const Interactions kAsked = {{Interaction::Question, 1012, 0, {}, false}};

// Printers are duplicates when driver and port both agree: in "no duplicates", A and B share only
// the driver and A and C only the port. The first entry of a group survives unless the default is
// in it, as with A3. In the last row the default Z has no devices entry, so A stays. Cases are
// named by index because gtest allows no blanks in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, RedundancyTest,
    testing::Values(
        Redundancy{"one printer asks nothing", "A=D PostScript,q\n", "A", true, {}, {}, {"A"}},
        Redundancy{"no duplicates", "A=D PostScript,q\nB=D PostScript,r\nC=E PostScript,q\n", "A", true, {}, {},
                   {"A", "B", "C"}},
        Redundancy{"yes removes every duplicate with one question",
                   "A=D PostScript,q\nB=E PostScript,q\nA2=D PostScript,q\nB2=E PostScript,q\nA3=D PostScript,q\n",
                   "A", true, {true}, kAsked, {"A", "B"}},
        Redundancy{"no keeps every duplicate", "A=D PostScript,q\nA2=D PostScript,q\nB=E PostScript,r\nB2=E PostScript,r\n",
                   "A", true, {false}, kAsked, {"A", "A2", "B", "B2"}},
        Redundancy{"without the flag nothing is asked", "A=D PostScript,q\nA2=D PostScript,q\n", "A", false, {}, {},
                   {"A"}},
        Redundancy{"the default printer keeps its entry", "A=D PostScript,q\nA2=D PostScript,q\nA3=D PostScript,q\n",
                   "A3", true, {true}, kAsked, {"A3"}},
        Redundancy{"the first printer keeps its place and loses every duplicate",
                   "A=D PostScript,q\nA2=D PostScript,q\nA3=D PostScript,q\nB=E PostScript,q\n", "Z", true, {true},
                   kAsked, {"A", "B"}}),
    [](const testing::TestParamInfo<Redundancy>& p) { return "case" + std::to_string(p.index); });

TEST_F(RegistryTest, MakingAPrinterTheDefault) {
    load();
    // The focus starts on the remove button, so the last check shows that it moves to the list
    // when that button is disabled.
    owner.removePrinter.SetFocus(true);
    owner.selectPrinter("Office");
    registry.UpdateDefPrt();
    EXPECT_EQ(value("windows", "device"), "Office,KESTREL_OFFICE PostScript,lp1");
    EXPECT_EQ(registry.GetDefaultName(), "Office");
    EXPECT_EQ(owner.defaultLabel.GetText(), "Office");
    EXPECT_EQ(owner.portLabel.GetText(), ": lp1=lpr -P lp1");
    EXPECT_FALSE(owner.removePrinter.IsEnabled());
    EXPECT_TRUE(owner.printers.HasFocus());
}

// A printer named with a comma, written before such names were refused,
// cannot become the default: "windows"/"device" would read back as another
// printer. The user is told to rename it.
TEST_F(RegistryTest, APrinterNamedWithACommaIsNotMadeTheDefault) {
    // Written to windows/device, "Old, name,KESTREL_OFFICE PostScript,lp0" would split at its
    // first comma and name a printer "Old".
    loadWithInserted("Office=", "Old, name=KESTREL_OFFICE PostScript,lp0\n");
    owner.selectPrinter("Old, name");
    registry.UpdateDefPrt();
    EXPECT_EQ(owner.log, (Interactions{{Interaction::Error, 1069, 1038, {"Old, name"}, false}}));
    EXPECT_EQ(value("windows", "device"), "Laser,KESTREL_LASER PostScript,lp0");
    EXPECT_EQ(registry.GetDefaultName(), "Laser");
}

TEST_F(RegistryTest, RemovingAPrinterKeepsItsSetupAndSelectsTheDefault) {
    // A printer whose name begins with the default's, listed first.
    loadWithInserted("Laser=KESTREL_LASER", "LaserPlus=KESTREL_LASER PostScript,lp1\n");
    owner.selectPrinter("Color");
    registry.RemDevice();
    EXPECT_EQ(keys("devices"), (Texts{"LaserPlus", "Laser", "Office"}));
    EXPECT_EQ(owner.printers.Entries(),
              (Texts{"LaserPlus : lp1 (lpr -P lp1)", "Laser : lp0 (lp -d lp0)", "Office : lp1 (lpr -P lp1)"}));
    // LaserPlus stands at position 0, so a search for the bare prefix "Laser" would select the
    // wrong line.
    EXPECT_EQ(SelectedName(), "Laser");
    EXPECT_TRUE(owner.printers.HasFocus());
    // The setup group is named after driver and port, not after the printer, and outlives the
    // devices entry.
    EXPECT_EQ(value("KESTREL_COLOR,PostScript,lp1", "PageSize"), "A4");
    // The default is selected now and the button is still enabled, so RemDevice itself has to
    // refuse the default, which the next test checks.
    EXPECT_TRUE(owner.removePrinter.IsEnabled());
}

TEST_F(RegistryTest, TheDefaultPrinterIsNeverRemoved) {
    load();
    owner.selectPrinter("Laser");
    registry.RemDevice();
    EXPECT_EQ(keys("devices").size(), 3u);
    EXPECT_EQ(owner.printers.Count(), 3u);
}

TEST_F(RegistryTest, RemovingDownToOnePrinterDisablesRemoval) {
    load();
    for (const char* name : {"Color", "Office"}) {
        owner.selectPrinter(name);
        registry.RemDevice();
    }
    EXPECT_EQ(owner.printers.Entries(), (Texts{"Laser : lp0 (lp -d lp0)"}));
    EXPECT_FALSE(owner.removePrinter.IsEnabled());
}

struct Rename {
    const char* what;
    const char* printer;
    std::optional<String> typed;  // nullopt: the prompt is cancelled
    Interactions messages;        // after the prompt
    Texts devices;
    Texts lines;
    const char* windowsDevice;
};
void PrintTo(const Rename& c, std::ostream* os) { *os << c.what; }

class RenameTest : public RegistryTest, public testing::WithParamInterface<Rename> {};

TEST_P(RenameTest, RenamesAsTyped) {
    const Rename& c = GetParam();
    std::string profile = kStandardProfile;
    // A third token that a rename does not keep.
    profile.replace(profile.find("Color=KESTREL_COLOR PostScript,lp1"), 34, "Color=KESTREL_COLOR PostScript,lp1,extra");
    writeProfile(profile);
    load();
    owner.selectPrinter(c.printer);
    // The queue gets one entry even for a cancel: a nullopt in the queue closes the prompt
    // unchanged, while an empty queue would fail the test as an unexpected prompt.
    owner.promptResults = {c.typed};
    registry.RenameDevice();

    Interactions expected = {{Interaction::Prompt, 1022, 0, {c.printer}, false}};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(owner.log, expected);
    EXPECT_EQ(keys("devices"), c.devices);
    std::vector<String> names;
    // Cuts "Colour : lp1 (lpr -P lp1)" to "Colour". This works only while no row leaves a printer
    // with a blank in its name.
    for (const String& line : owner.printers.Entries()) names.push_back(line.GetToken(0, ' '));
    EXPECT_EQ(names, c.lines);
    EXPECT_EQ(value("windows", "device"), c.windowsDevice);
}

const Texts kUnchanged = {"Laser", "Color", "Office"};
const char* const kDefaultDevice = "Laser,KESTREL_LASER PostScript,lp0";

// A rename drops the old entry and appends a new one, so Color as Colour gives Laser, Office,
// Colour. A cancelled prompt still holds "Color" and ends up last in the same way, while an empty
// name changes nothing. Error 1068 means the name is taken, 1069 that it holds '=', the separator,
// a comma or a control character; both leave file and list as they were. Renaming the default also
// rewrites windows/device.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenameTest,
    testing::Values(
        Rename{"new name", "Color", String("Colour"), {}, {"Laser", "Office", "Colour"},
               {"Laser", "Office", "Colour"}, kDefaultDevice},
        Rename{"blanks around the name are dropped", "Color", String("  Colour "), {}, {"Laser", "Office", "Colour"},
               {"Laser", "Office", "Colour"}, kDefaultDevice},
        Rename{"empty name changes nothing", "Color", String(""), {}, kUnchanged, kUnchanged, kDefaultDevice},
        Rename{"cancel rewrites the printer at the end", "Color", std::nullopt, {}, {"Laser", "Office", "Color"},
               {"Laser", "Office", "Color"}, kDefaultDevice},
        Rename{"the default printer", "Laser", String("Main"), {}, {"Color", "Office", "Main"},
               {"Color", "Office", "Main"}, "Main,KESTREL_LASER PostScript,lp0"},
        Rename{"another printer's name is refused", "Color", String("Office"),
               {{Interaction::Error, 1068, 1038, {"Office"}, false}}, kUnchanged, kUnchanged, kDefaultDevice},
        Rename{"a name the file cannot hold is refused", "Color", String("a=b"),
               {{Interaction::Error, 1069, 1038, {"a=b"}, false}}, kUnchanged, kUnchanged, kDefaultDevice},
        Rename{"a name holding the separator is refused", "Color", String("a : b"),
               {{Interaction::Error, 1069, 1038, {"a : b"}, false}}, kUnchanged, kUnchanged, kDefaultDevice},
        // "windows"/"device" splits the default printer at commas.
        Rename{"a name holding a comma is refused", "Laser", String("Sharp MX-2300FG PS, 1.1"),
               {{Interaction::Error, 1069, 1038, {"Sharp MX-2300FG PS, 1.1"}, false}}, kUnchanged, kUnchanged,
               kDefaultDevice},
        Rename{"a name holding a control character is refused", "Color", String("a\tb"),
               {{Interaction::Error, 1069, 1038, {"a\tb"}, false}}, kUnchanged, kUnchanged, kDefaultDevice}),
    [](const testing::TestParamInfo<Rename>& p) { return "case" + std::to_string(p.index); });

TEST_F(RegistryTest, RenameKeepsOnlyDriverAndPort) {
    std::string profile = kStandardProfile;
    profile.replace(profile.find("Color=KESTREL_COLOR PostScript,lp1"), 34, "Color=KESTREL_COLOR PostScript,lp1,extra");
    writeProfile(profile);
    load();
    owner.selectPrinter("Color");
    owner.promptResults = {String("Colour")};
    registry.RenameDevice();
    EXPECT_EQ(value("devices", "Colour"), "KESTREL_COLOR PostScript,lp1");
    EXPECT_EQ(SelectedName(), "Colour");
}

TEST_F(RegistryTest, ConnectingShowsThePortTheDialogChose) {
    load();
    // Plays the port dialog by rewriting the devices entry while ConnectDevice runs. Token 0, the
    // driver, is kept and the port replaced, so "KESTREL_LASER PostScript,lp0" becomes
    // "KESTREL_LASER PostScript,lp1". SetGroup comes first because keys are read and written in
    // the current group.
    auto movePrinter = [](const String& printer) {
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup("devices");
        p->WriteKey(printer, p->ReadKey(printer).GetToken(0, ',') + ",lp1");
    };
    owner.onPortDialog = movePrinter;
    owner.selectPrinter("Laser");
    registry.ConnectDevice();
    EXPECT_EQ(owner.log, (Interactions{{Interaction::PortDialog, 0, 0, {"Laser"}, false}}));
    // The reconnected printer's line goes to the end, not back to position 0, and the selection
    // goes with it.
    EXPECT_EQ(owner.printers.Entries(),
              (Texts{"Color : lp1 (lpr -P lp1)", "Office : lp1 (lpr -P lp1)", "Laser : lp1 (lpr -P lp1)"}));
    EXPECT_EQ(SelectedName(), "Laser");
    EXPECT_EQ(registry.GetDefaultPort(), "lp1");
    EXPECT_EQ(owner.portLabel.GetText(), ": lp1=lpr -P lp1");
    EXPECT_EQ(value("windows", "device"), kDefaultDevice);  // brought up to date by the next UpdateDefPrt
}

TEST_F(RegistryTest, ConnectingAPrinterTheDialogRemovedLeavesTheList) {
    load();
    // The devices entry is gone when the dialog returns. ConnectDevice then leaves the list alone,
    // so Office keeps its line and the selection although the profile no longer has it.
    owner.onPortDialog = [](const String& printer) {
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup("devices");
        p->DeleteKey(printer);
    };
    owner.selectPrinter("Office");
    registry.ConnectDevice();
    EXPECT_EQ(owner.printers.Count(), 3u);
    EXPECT_EQ(SelectedName(), "Office");
}

TEST_F(RegistryTest, ConfiguringOpensTheSetupOfTheSelectedPrinter) {
    load();
    owner.selectPrinter("Color");
    registry.ConfigureDevice();
    EXPECT_EQ(owner.log, (Interactions{{Interaction::SetupDialog, 0, 0, {"Color"}, false}}));
}

TEST_F(RegistryTest, NothingIsEditedWhenTheProfileCannotBeWritten) {
    load();
    // The baseline is read after loading, so whatever loading writes does not count as an edit.
    std::string before = saved();
    XpDefaults::s_bWriteable = false;
    // A printer and a driver are both selected, so a refusal cannot be put down to a missing
    // selection.
    owner.selectPrinter("Color");
    owner.selectDriver("Kestrel ColorJet 2400");
    registry.UpdateDefPrt();
    registry.RemDevice();
    registry.RenameDevice();
    registry.ConnectDevice();
    registry.ConfigureDevice();
    registry.AddDevice();
    registry.RemOtherDevice();
    // front() is evaluated only when the check fails, and then the log has an entry.
    EXPECT_TRUE(owner.log.empty()) << owner.log.front();
    EXPECT_EQ(owner.printers.Count(), 3u);
    EXPECT_EQ(owner.drivers.Count(), 3u);
    EXPECT_TRUE(driverFileExists("KESTREL_COLOR.PPD"));
    XpDefaults::getXpDefaults();
    // This has to come before saved(), which releases the profile; one opened afresh would tell
    // nothing about the operations above.
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
    EXPECT_EQ(saved(), before);
}

TEST_F(RegistryTest, OperationsOnNoSelectionDoNothing) {
    load();
    std::string before = saved();
    // Loading selects the default printer, so the selection has to be cleared explicitly.
    owner.printers.Select(RegistryListView::NoSelection);
    registry.UpdateDefPrt();
    registry.RemDevice();
    registry.RenameDevice();
    registry.ConnectDevice();
    registry.ConfigureDevice();
    registry.RemOtherDevice();
    EXPECT_TRUE(owner.log.empty());
    EXPECT_FALSE(XpDefaults::getXpDefaults()->IsModified());
    EXPECT_EQ(saved(), before);
}
