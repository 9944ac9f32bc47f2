// The port dialog, driven through the scripted user.
#include "queues/DialogFixture.hpp"

#include "common/XpResId.hpp"
#include "fax/FaxConfDialog.hpp"
#include "queues/PortDialog.hpp"
#include "support/PrivateCups.hpp"

#include "platform/toolkit/ResMgr.hpp"

namespace {

// The dialog's controls, by resource id.
struct PortControls {
    explicit PortControls(PortDialog& d)
        : box(*FindControl<ComboBox>(d, 3)),
          printer(*FindControl<FixedText>(d, 2)),
          connection(*FindControl<FixedText>(d, 1)),
          create(*FindControl<PushButton>(d, 12)),
          remove(*FindControl<PushButton>(d, 13)),
          ok(*FindControl<PushButton>(d, 4)),
          cancel(*FindControl<PushButton>(d, 11)) {}
    // Copies the list's lines in display order, so a result stays comparable after the dialog
    // refills the list.
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) out.push_back(box.GetEntry(i).str());
        return out;
    }
    ComboBox& box;
    FixedText& printer;
    FixedText& connection;
    PushButton& create;
    PushButton& remove;
    PushButton& ok;
    PushButton& cancel;
};

using Lines = std::vector<std::string>;

class PortDialogTest : public QueueDialogTest {
protected:
    // Runs the dialog for the printer modally; act plays the user.
    template <class F>
    short run(const char* printer, F act) {
        String name(printer);
        PortDialog dialog(nullptr, name);
        user.onDialog<PortDialog>([&](PortDialog& d) {
            PortControls c(d);
            act(d, c);
        });
        // Returns once act has closed the dialog. The result is 0 after OK and after Cancel alike
        // in these tests, so what was stored has to be checked in the profile.
        return dialog.Execute();
    }
};

TEST_F(PortDialogTest, OpensWithDiscoveredQueuesFaxQueueAndTheConnectedPort) {
    String name("Color");
    // Constructing the dialog is enough here: the discovery, the list and the initial selection
    // are done before Execute.
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);

    // The first three lines come from the profile. The configured listing prints "sys1|", which is
    // cut at "|" and gets the default print command; the fax queue is added last.
    EXPECT_EQ(c.entries(), (Lines{"lp0=lp -d lp0", "lp1=lpr -P lp1", "default_queue=lp",
                                  "sys1=lp -d sys1", "fax_queue=(FAX)"}));
    // The list shows "(FAX)", but the profile stores a program path: the directory of the program
    // file set by the fixture, with the fax program's name.
    EXPECT_EQ(value("ports", "fax_queue").str(), kFaxProgram);
    EXPECT_EQ(c.printer.GetText().str(), "Color");
    EXPECT_EQ(c.box.GetText().str(), "lp1=lpr -P lp1");
    // Color is connected to lp1, the second key of the ports group, hence position 1.
    EXPECT_EQ(dialog.GetSelectedPort(), 1);
    // The label's own text followed by the port's name.
    const DialogResource* layout = XpGetResMgr()->GetDialog(1001);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(c.connection.GetText(), layout->FindControl(1)->GetText() + "lp1");
    // The entry field holds an existing line unchanged, so there is nothing to create or change.
    EXPECT_FALSE(c.create.IsEnabled());
    EXPECT_TRUE(c.remove.IsEnabled());
    EXPECT_EQ(XpDefaults::getXpDefaults()->GetGroup().str(), "ports");
}

TEST_F(PortDialogTest, PrinterOnAMissingPortOpensOnTheFirstPort) {
    String name("Office");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);
    // Office names the port "gone", which has no key in the ports group. The selection falls back
    // to position 0, while the label still shows the name from the device line.
    EXPECT_EQ(dialog.GetSelectedPort(), 0);
    EXPECT_EQ(c.box.GetText().str(), "lp0=lp -d lp0");
    EXPECT_TRUE(c.connection.GetText().view().ends_with(": gone"));
}

TEST_F(PortDialogTest, TypedLineRelabelsTheCreateButton) {
    String name("Laser");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);
    const String change = XpResString(1049), create = XpResString(1050);
    // If both texts were equal, the label checks below could not tell changing from creating.
    ASSERT_NE(change, create);

    struct Case {
        const char* typed;
        const String& label;
        bool enabled;
    } cases[] = {
        {"lp1=lpr -P lp1", change, false},    // an existing line unchanged
        {" lp1 =lpr -P lp1", change, true},   // same name, other text
        {"lp1=lpr -P other", change, true},   // only the command changed
        {"fax_queue=(FAX)", change, false},
        {"lp7=lp -d lp7", create, true},
        {"lp7", create, true},
    };
    // The name before "=", without surrounding blanks, picks the label: a known port gives the
    // change text, a new one the create text. The button is disabled when the whole line equals an
    // existing entry, so " lp1 =lpr -P lp1" still counts as a change.
    for (const Case& k : cases) {
        c.box.UserSetText(k.typed);
        EXPECT_EQ(c.create.GetText(), k.label) << k.typed;
        EXPECT_EQ(c.create.IsEnabled(), k.enabled) << k.typed;
    }
}

TEST_F(PortDialogTest, OkCreatesTheTypedPortAndConnectsThePrinter) {
    short result = run("Laser", [](PortDialog&, PortControls& c) {
        // The create button is not clicked: OK itself writes the typed port, then replaces the
        // port after the comma in the device line and keeps the driver part.
        c.box.UserSetText("lp9=lp -d lp9");
        c.ok.Click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value("ports", "lp9").str(), "lp -d lp9");
    EXPECT_EQ(value("devices", "Laser").str(), "KESTREL_LASER PostScript,lp9");
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(PortDialogTest, CreateButtonWritesPortsButOnlyOkConnects) {
    short result = run("Laser", [this](PortDialog&, PortControls& c) {
        c.box.UserSetText("myqueue");  // no "=": the text is also the command
        c.create.Click();
        // Five entries at opening, as in the first test, and the new one.
        EXPECT_EQ(c.entries().size(), 6u);
        c.box.UserSetText("=nameless");
        // The answer is queued before the click because the message box opens and closes inside
        // Click.
        user.acceptNextMessage();
        c.create.Click();
        c.cancel.Click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value("ports", "myqueue").str(), "myqueue");
    // Cancel does not take back the port already created, but the printer stays on lp0.
    EXPECT_EQ(value("devices", "Laser").str(), "KESTREL_LASER PostScript,lp0");
    // An empty name is refused with a message instead of being lost.
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1210);
    EXPECT_EQ(user.messages()[0].titleId, 1038);
    EXPECT_FALSE(hasKey("ports", ""));
}

TEST_F(PortDialogTest, FaxQueueCannotBeChangedButCanBeConnected) {
    short result = run("Fax", [this](PortDialog&, PortControls& c) {
        // The entry shows the stored path, not "(FAX)".
        EXPECT_EQ(c.box.GetText().str(), std::string("fax_queue=") + kFaxProgram);
        user.acceptNextMessage();
        c.ok.Click();
        // OK with the stored path in the field brings the error, puts the listed text back and
        // still ends the dialog. The controls can be read here because the dialog object lives
        // until run returns.
        EXPECT_EQ(c.box.GetText().str(), "fax_queue=(FAX)");
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Error);
    EXPECT_EQ(user.messages()[0].textId, 1204);
    EXPECT_EQ(user.messages()[0].titleId, 1038);
    EXPECT_EQ(value("ports", "fax_queue").str(), kFaxProgram);
    EXPECT_EQ(value("devices", "Fax").str(), "KESTREL_LASER PostScript,fax_queue");
}

// Button 15 runs the fax settings over the port dialog; they are stored
// whatever the port dialog ends with.
TEST_F(PortDialogTest, FaxButtonOpensTheFaxSettings) {
    short result = run("Laser", [this](PortDialog& d, PortControls& c) {
        // Registered from inside the port dialog's handler and before button 15 is clicked, since
        // that click runs the fax dialog to its end before it returns.
        user.onDialog<FaxConfDialog>([&d](FaxConfDialog& fax) {
            EXPECT_EQ(fax.GetParent(), &d);
            // The fixture's profile has no FaxCmdLine, so this is the default command.
            EXPECT_EQ(FindControl<Edit>(fax, 6)->GetText().str(), "faxspool (PHONE) (TMP)");
            FindControl<Edit>(fax, 6)->UserSetText("faxspool -n (PHONE) (TMP)");
            FindControl<PushButton>(fax, 1)->Click();
        });
        FindControl<PushButton>(d, 15)->Click();
        c.cancel.Click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(user.dialogs(), (std::vector<std::string>{"ModalDialog 1001", "ModalDialog 1203"}));
    EXPECT_EQ(value("OrvoPrinter", "FaxCmdLine").str(), "faxspool -n (PHONE) (TMP)");
    // The test does not touch this setting; the fax dialog writes it along with the command line.
    EXPECT_EQ(value("OrvoPrinter", "FaxUsePipe").str(), "FALSE");
    EXPECT_EQ(value("devices", "Laser").str(), "KESTREL_LASER PostScript,lp0");
}

TEST_F(PortDialogTest, RemovalsThatAreRefusedOrAskedFor) {
    String name("Laser");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);

    // Each line meets a different refusal. The fax check ignores case, accepts a longer name and
    // applies even though no such port exists. For lp0, Laser's own port, the name alone counts,
    // as the typed command differs from the stored one.
    for (const char* refused : {"default_queue=lp", "FAX_QUEUE2=x", "lp0=anything"}) {
        user.acceptNextMessage();
        c.box.UserSetText(refused);
        c.remove.Click();
    }
    ASSERT_EQ(user.messages().size(), 3u);
    EXPECT_EQ(user.messages()[0].textId, 1010);
    EXPECT_EQ(user.messages()[1].textId, 1204);
    EXPECT_EQ(user.messages()[2].textId, 1011);
    for (const ScriptedUser::Message& m : user.messages()) EXPECT_EQ(m.titleId, 1038);

    // lp1 is Color's port: warned first (OK and Cancel, Cancel preselected).
    user.answerNextMessage(RET_CANCEL);
    c.box.UserSetText("lp1=lpr -P lp1");
    c.remove.Click();
    ASSERT_EQ(user.messages().size(), 4u);
    EXPECT_EQ(user.messages()[3].kind, MessBox::Kind::Warning);
    EXPECT_EQ(user.messages()[3].textId, 1007);
    EXPECT_EQ(user.messages()[3].titleId, 1037);
    // Both bits are masked out and compared together, so other style bits do not matter.
    EXPECT_EQ(user.messages()[3].style & (WB_OK_CANCEL | WB_DEF_CANCEL), WB_OK_CANCEL | WB_DEF_CANCEL);
    EXPECT_TRUE(hasKey("ports", "lp1"));

    // Going on, the confirmation comes next; refusing it keeps the port.
    user.answerNextMessage(RET_OK).answerNextMessage(RET_NO);
    c.remove.Click();
    EXPECT_TRUE(hasKey("ports", "lp1"));
    // Four messages so far, then the repeated warning at index 4 and the confirmation at index 5.
    ASSERT_EQ(user.messages().size(), 6u);
    EXPECT_EQ(user.messages()[5].textId, 1061);

    user.answerNextMessage(RET_OK).answerNextMessage(RET_YES);
    c.remove.Click();
    EXPECT_FALSE(hasKey("ports", "lp1"));
    // The refilled list shows the fax queue's stored path; the entry field
    // gets the first line.
    EXPECT_EQ(c.entries(), (Lines{"lp0=lp -d lp0", "default_queue=lp", "sys1=lp -d sys1",
                                  std::string("fax_queue=") + kFaxProgram}));
    EXPECT_EQ(c.box.GetText().str(), "lp0=lp -d lp0");
}

// The selected port is a position among the keys: removing a port before
// it must not make it name another port.
TEST_F(PortDialogTest, RemovingAnEarlierPortKeepsThePrinterOnItsOwnPort) {
    String name("Color");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);
    ASSERT_EQ(dialog.GetSelectedPort(), 1);  // lp1

    // Removing lp0 asks twice, the warning first and then the confirmation, because another
    // printer uses it.
    user.answerNextMessage(RET_OK).answerNextMessage(RET_YES);  // Laser uses lp0
    c.box.UserSetText("lp0=lp -d lp0");
    c.remove.Click();
    ASSERT_FALSE(hasKey("ports", "lp0"));
    // With lp0 gone, lp1 moves from position 1 to 0. A selection left at 1 would name
    // default_queue.
    EXPECT_EQ(dialog.GetSelectedPort(), 0);

    // lp1 is still the port this printer is connected to.
    user.acceptNextMessage();
    c.box.UserSetText("lp1=lpr -P lp1");
    c.remove.Click();
    // Two messages from removing lp0 and one refusal. Had the dialog lost track of its port, lp1
    // would have been treated as removable.
    ASSERT_EQ(user.messages().size(), 3u);
    EXPECT_EQ(user.messages()[2].textId, 1011);
    EXPECT_TRUE(hasKey("ports", "lp1"));
}

TEST_F(PortDialogTest, RemoveButtonNeedsTwoPorts) {
    // There is no ports group, and the configured command "true" prints nothing, so the discovery
    // finds no queues and the fax queue is the one entry.
    writeProfile("[devices]\nSolo=KESTREL_LASER PostScript,fax_queue\n"
                 "[OrvoPrinter]\nOverrideNormalProcedure=TRUE\nPrinterQueueCommand=true\n");
    // Follows the rewrite so that the dialog works from the new profile and not from settings read
    // earlier.
    XpDefaults::release();
    String name("Solo");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);
    EXPECT_EQ(c.entries(), (Lines{"fax_queue=(FAX)"}));
    EXPECT_FALSE(c.remove.IsEnabled());
    c.box.UserSetText("lp5=lp -d lp5");
    c.create.Click();
    // The button's state follows the list while the dialog is open: the second port enables it.
    EXPECT_TRUE(c.remove.IsEnabled());
}

TEST_F(PortDialogTest, ConnectingRefusesADuplicateOfAnotherPrinter) {
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup("devices");
    // Written before the dialog is built. Color2 shares lp0 with Laser, which is no conflict
    // because their drivers differ; on lp1 it would meet Color, which has the same driver.
    p->WriteKey("Color2", "KESTREL_COLOR PostScript,lp0");

    String name("Color2");
    PortDialog dialog(nullptr, name);
    PortControls c(dialog);
    // Kept to show that a refused connection leaves the label as it was.
    const String label = c.connection.GetText();
    user.acceptNextMessage();
    c.box.UserDoubleClick(1);  // lp1: Color has the same driver there
    ASSERT_EQ(user.messages().size(), 1u);
    // The message text is put together from the other printer's name and a resource string, so the
    // text is compared instead of an id.
    EXPECT_EQ(user.messages()[0].text, "Color" + XpResString(1006));
    EXPECT_EQ(user.messages()[0].titleId, 1038);
    EXPECT_EQ(dialog.GetSelectedPort(), 0);
    EXPECT_EQ(c.connection.GetText(), label);

    // Position 3 follows lp0, lp1 and default_queue. No other printer is there, so the selection
    // and the label change at once.
    c.box.UserDoubleClick(3);  // sys1
    EXPECT_EQ(dialog.GetSelectedPort(), 3);
    EXPECT_TRUE(c.connection.GetText().view().ends_with(": sys1"));
    EXPECT_EQ(value("devices", "Color2").str(), "KESTREL_COLOR PostScript,lp0");  // until OK
}

// With the default settings and a real scheduler, the dialog lists the
// scheduler's queues.
TEST_F(PortDialogTest, ListsTheQueuesOfARealScheduler) {
    // Declared before the dialog runs and kept to the end of the test, so the scheduler is there
    // for the whole discovery.
    PrivateCups cups;
    std::string error;
    ASSERT_TRUE(cups.Start(error)) << error;
    ASSERT_TRUE(cups.AddQueue("office_laser", error)) << error;
    cups.ExportServer();
    // Drops the fixture's OrvoPrinter group, whose override would list sys1 instead of asking the
    // scheduler.
    writeProfile("[devices]\nLaser=KESTREL_LASER PostScript,default_queue\n"
                 "[ports]\ndefault_queue=lp\n");
    XpDefaults::release();

    short result = run("Laser", [](PortDialog&, PortControls& c) {
        EXPECT_EQ(c.entries(), (Lines{"default_queue=lp", "office_laser=lp -d office_laser",
                                      "fax_queue=(FAX)"}));
        // Entry 1 is the scheduler's queue. Selecting it and clicking OK is enough to connect the
        // printer, without a double click.
        c.box.UserSelect(1);
        c.ok.Click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(value("devices", "Laser").str(), "KESTREL_LASER PostScript,office_laser");
}

}  // namespace
