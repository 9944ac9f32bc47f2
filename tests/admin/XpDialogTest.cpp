// The administration dialog headless, driven through the scripted user: its
// controls, the enabling rules, the handlers and the messages of the
// registry operations it owns, and one whole session written to the file.

#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "common/QueryString.hpp"
#include "common/XpResId.hpp"
#include "queues/PortDialog.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "support/ScriptedUser.hpp"

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Drives the printer administration dialog against a private copy of the demo profile and compares
// control states, message boxes and the saved file with what each step should give. A test opens
// the dialog, queues the scripted user's answers, then selects lines and clicks buttons by their
// control ids. Answers must be queued before the action that raises the box, and before open()
// when start-up itself asks. Edits stay in memory until the dialog is destroyed, so tests call
// dlg.reset() before they read a saved edit back. The profile and the installation check are
// shared between tests, which is why the fixture resets both around each one.
class XpDialogTest : public XpDialogFixture {
protected:
    // Create returns a raw pointer, and the unique_ptr lets a test choose the moment of
    // destruction, which is also the moment the profile is saved. Boxes raised while the dialog is
    // being built appear inside this call.
    std::unique_ptr<XpDialog> open(bool advanced = false) {
        return std::unique_ptr<XpDialog>(XpDialog::Create(nullptr, advanced));
    }
    // The ASSERT macros return void and cannot stand in a function that returns a reference, so
    // the check is an EXPECT that names the id it looked for.
    static PushButton& button(XpDialog& d, std::uint16_t id) {
        auto* b = FindControl<PushButton>(d, id);
        EXPECT_NE(b, nullptr) << "push button " << id;
        return *b;
    }
    static ListBox& printers(XpDialog& d) { return *FindControl<ListBox>(d, 5); }
    static ListBox& drivers(XpDialog& d) { return *FindControl<ListBox>(d, 6); }
    // Matches by prefix because a printer's line goes on with the separator, the port and its
    // command. The first match wins. With no match it records a failure and returns 0, so the test
    // continues on the first line.
    static std::uint16_t line(ListBox& list, const char* prefix) {
        for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i)
            if (list.GetEntry(i).StartsWith(prefix)) return i;
        ADD_FAILURE() << "no line starting with " << prefix;
        return 0;
    }
};

// Checks all 22 controls by id and type: two lists, thirteen push buttons, three group boxes,
// three texts and the cancel button.
TEST_F(XpDialogTest, BuiltFromResource1000WithEveryControl) {
    auto dlg = open();
    EXPECT_EQ(dlg->GetResId(), 1000);
    const struct {
        std::uint16_t id;
        WindowType type;
    } controls[] = {
        {5, WindowType::ListBox},     {2, WindowType::PushButton},  {6, WindowType::ListBox},
        {12, WindowType::PushButton}, {25, WindowType::PushButton}, {26, WindowType::PushButton},
        {4, WindowType::PushButton},  {16, WindowType::PushButton}, {3, WindowType::PushButton},
        {17, WindowType::PushButton}, {20, WindowType::PushButton}, {7, WindowType::GroupBox},
        {11, WindowType::GroupBox},   {10, WindowType::GroupBox},   {8, WindowType::FixedText},
        {9, WindowType::FixedText},   {14, WindowType::FixedText},  {23, WindowType::PushButton},
        {22, WindowType::PushButton}, {21, WindowType::PushButton}, {24, WindowType::PushButton},
        {1, WindowType::CancelButton},
    };
    // The lookup uses ASSERT so that a missing control ends the test before GetType() is called on
    // a null pointer.
    for (const auto& c : controls) {
        Window* w = dlg->FindChild(c.id);
        ASSERT_NE(w, nullptr) << "control " << c.id;
        EXPECT_EQ(w->GetType(), c.type) << "control " << c.id;
    }
    // Thirteen push buttons are connected to the dialog's click handler.
    int connected = 0;
    // Each matching link adds 1, so one push button without the handler brings the sum down to 12.
    // The cancel button has a type of its own and is not counted, and the type test is what makes
    // the cast to Button valid.
    for (Window* w : dlg->GetChildren())
        if (w->GetType() == WindowType::PushButton)
            connected += static_cast<Button*>(w)->GetClickHdl() == LINK(dlg.get(), XpDialog, ClickBtnHdl);
    EXPECT_EQ(connected, 13);
    EXPECT_EQ(dlg->GetEntrySeparator(), XpResString(15));
}

TEST_F(XpDialogTest, InitialisationFillsTheListsAndSetsTheControls) {
    auto dlg = open();
    // Taken from the dialog, which loads it from a string resource, so the expected lines below
    // follow the resource's text.
    const String sep = dlg->GetEntrySeparator();
    ASSERT_EQ(printers(*dlg).GetEntryCount(), 3);
    EXPECT_EQ(printers(*dlg).GetEntry(0), "Laser" + sep + "lp0 (lp -d lp0)");
    EXPECT_EQ(printers(*dlg).GetSelectEntry(), printers(*dlg).GetEntry(0));  // the default printer
    EXPECT_EQ(drivers(*dlg).GetEntryCount(), 3);
    EXPECT_EQ(drivers(*dlg).GetSelectEntryCount(), 0);
    EXPECT_EQ(FindControl<FixedText>(*dlg, 8)->GetText(), "Laser");
    // This label writes the port as port=command, while the list line above writes the same port
    // as port (command).
    EXPECT_EQ(FindControl<FixedText>(*dlg, 9)->GetText(), sep.Copy(1) + "lp0=lp -d lp0");
    EXPECT_EQ(FindControl<FixedText>(*dlg, 14)->GetText(), XpResString(1051) + String(systemProfile()));
    EXPECT_FALSE(button(*dlg, 12).IsEnabled()) << "add: no driver selected";
    // Start-up selects Laser, which is the default printer, and the default cannot be removed, so
    // this button begins disabled.
    EXPECT_FALSE(button(*dlg, 3).IsEnabled()) << "remove printer";
    EXPECT_TRUE(button(*dlg, 26).IsEnabled()) << "remove driver: more than one driver";
    for (std::uint16_t id : {2, 4, 16, 17, 22, 23}) EXPECT_TRUE(button(*dlg, id).IsEnabled()) << id;
    EXPECT_TRUE(drivers(*dlg).IsEnabled());
    // The caption depends on the profile in use. It offers a private copy while the system profile
    // is open and changes to string 1031 once a private one is.
    EXPECT_EQ(button(*dlg, 21).GetText(), "Make Pri~vate Copy") << "the resource's fetch caption";
}

TEST_F(XpDialogTest, AdvancedButtonShownOnlyWhenAskedFor) {
    for (bool advanced : {false, true}) {
        auto dlg = open(advanced);
        // Only visibility follows the argument; the button stays enabled in both runs.
        EXPECT_EQ(button(*dlg, 24).IsVisible(), advanced);
        EXPECT_TRUE(button(*dlg, 24).IsEnabled());
        // The dialog must go first because its destructor still works on the open profile. Only
        // then may reset() forget that profile, so the second round reads the files again.
        dlg.reset();
        reset();
    }
}

// Walks through off, on, off and on again: the dialog starts on Laser with the button disabled, so
// each selection below has to change its state.
TEST_F(XpDialogTest, RemovePrinterEnabledForEveryLineButTheDefaultPrinters) {
    auto dlg = open();
    ListBox& list = printers(*dlg);
    list.UserSelect(line(list, "ColorJet"));
    EXPECT_TRUE(button(*dlg, 3).IsEnabled());
    list.UserSelect(line(list, "Laser"));
    EXPECT_FALSE(button(*dlg, 3).IsEnabled());
    list.UserSelect(line(list, "Office"));
    EXPECT_TRUE(button(*dlg, 3).IsEnabled());
}

TEST_F(XpDialogTest, RemovePrinterAsksAndOnlyYesRemoves) {
    auto dlg = open();
    ScriptedUser user;
    printers(*dlg).UserSelect(line(printers(*dlg), "Office"));
    // Queued ahead of the click because Click() returns only after the question has been answered.
    // After No the selection is still on Office, so the second click asks about the same printer.
    user.answerNextMessage(RET_NO);
    button(*dlg, 3).Click();
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 3);
    user.answerNextMessage(RET_YES);
    button(*dlg, 3).Click();
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 2);
    ASSERT_EQ(user.messages().size(), 2u);
    // Both questions must look alike whatever the answer was, with No preselected so that a plain
    // Enter removes nothing.
    for (const auto& m : user.messages()) {
        EXPECT_EQ(m.kind, MessBox::Kind::Query);
        EXPECT_EQ(m.textId, 1059);
        EXPECT_EQ(m.titleId, 1036);
        EXPECT_TRUE(m.style & WB_DEF_NO);
    }
}

TEST_F(XpDialogTest, AddButtonFollowsTheDriverSelectionAndAddsAPrinter) {
    auto dlg = open();
    ListBox& list = drivers(*dlg);
    list.UserSelect(line(list, "Kestrel Office"));
    ASSERT_TRUE(button(*dlg, 12).IsEnabled());
    button(*dlg, 12).Click();
    // The three demo printers become four. The new one takes the driver's name and is selected,
    // and since it is not the default, the remove button comes on with it.
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 4);
    EXPECT_TRUE(printers(*dlg).GetSelectEntry().StartsWith("Kestrel Office Duplex 900" + dlg->GetEntrySeparator()));
    EXPECT_TRUE(button(*dlg, 3).IsEnabled());
    list.SetNoSelection();
    list.Select();  // the handler, as after a click that leaves nothing selected
    EXPECT_FALSE(button(*dlg, 12).IsEnabled());
}

TEST_F(XpDialogTest, DoubleClicksMakeTheDefaultAndAddAPrinter) {
    auto dlg = open();
    ListBox& list = printers(*dlg);
    // The double click moves the default from Laser to Office, and the remove button has to follow
    // at once although the selected line stays on Office.
    list.UserDoubleClick(line(list, "Office"));
    EXPECT_EQ(dlg->GetDefaultPrinterName(), "Office");
    EXPECT_EQ(FindControl<FixedText>(*dlg, 8)->GetText(), "Office");
    EXPECT_FALSE(button(*dlg, 3).IsEnabled()) << "the new default printer cannot be removed";

    drivers(*dlg).UserDoubleClick(line(drivers(*dlg), "Kestrel ColorJet"));
    ASSERT_EQ(list.GetEntryCount(), 4);
    // A new printer is appended, so among four lines it stands at index 3.
    EXPECT_TRUE(list.GetEntry(3).StartsWith("Kestrel ColorJet 2400" + dlg->GetEntrySeparator()));

    dlg.reset();  // writes the profile
    // The device value joins printer name, driver entry and port with commas. A printer added from
    // the driver list starts on the port default_queue, as the next line shows.
    EXPECT_EQ(fileValue(systemProfile(), "windows", "device"), "Office,KESTREL_OFFICE PostScript,lp1");
    EXPECT_EQ(fileValue(systemProfile(), "devices", "Kestrel ColorJet 2400"), "KESTREL_COLOR PostScript,default_queue");
}

TEST_F(XpDialogTest, RegistryQuestionsAndErrorsUseTheirBoxes) {
    // A duplicate of the default printer: the start-up asks once (No
    // preselected) and Yes removes it; removing the default printer's
    // driver is refused with an error titled 1038.
    std::string text = testfiles::readFile(systemProfile());
    // Inserts the key just before the [ports] heading, so it belongs to the group that ends there.
    // If the heading were absent, find() would give npos and replace() would throw instead of
    // leaving the text unchanged.
    text.replace(text.find("[ports]"), 0, "Laser2=KESTREL_LASER PostScript,lp0\n\n");
    testfiles::writeFile(systemProfile(), text);
    ScriptedUser user;
    // The question comes up while the dialog is being built, so the answer has to wait before
    // open().
    user.answerNextMessage(RET_YES);
    auto dlg = open();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Query);
    EXPECT_EQ(user.messages()[0].textId, 1012);
    EXPECT_EQ(user.messages()[0].titleId, 1036);
    // Masking with both bits and comparing with both requires the two together; a bare & test
    // would pass with just one of them set.
    EXPECT_EQ(user.messages()[0].style & (WB_YES_NO | WB_DEF_NO), WB_YES_NO | WB_DEF_NO);
    // Three lines and not four: the duplicate is gone before the list is shown.
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 3);

    user.acceptNextMessage();
    drivers(*dlg).UserSelect(line(drivers(*dlg), "Kestrel LaserWriter"));
    button(*dlg, 26).Click();
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].kind, MessBox::Kind::Error);
    EXPECT_EQ(user.messages()[1].textId, 1063);
    EXPECT_EQ(user.messages()[1].titleId, 1038);
    // The refusal leaves the driver list as it was, with all three drivers.
    EXPECT_EQ(drivers(*dlg).GetEntryCount(), 3);
}

TEST_F(XpDialogTest, WithoutSystemProfileTheFontButtonsAreOffAndWarn) {
    // The private copy is in use and the installation has no profile.
    std::filesystem::rename(systemProfile(), privateProfile());
    reset();
    auto dlg = open();
    EXPECT_FALSE(button(*dlg, 22).IsEnabled());
    EXPECT_FALSE(button(*dlg, 23).IsEnabled());
    EXPECT_EQ(button(*dlg, 21).GetText(), XpResString(1031));
    EXPECT_EQ(FindControl<FixedText>(*dlg, 14)->GetText(), XpResString(1051) + String(privateProfile()));

    ScriptedUser user;
    for (std::uint16_t id : {22, 23}) {
        user.acceptNextMessage();
        // Calls the handler directly, past the disabled state, to show that it checks for the
        // system profile itself and reports an error.
        dlg->ClickBtnHdl(&button(*dlg, id));  // a click that reaches the disabled button
    }
    ASSERT_EQ(user.messages().size(), 2u);
    for (const auto& m : user.messages()) {
        EXPECT_EQ(m.kind, MessBox::Kind::Error);
        EXPECT_EQ(m.textId, 1014);
        EXPECT_EQ(m.titleId, 1035);
        // The message has to name the installation directory where the profile was looked for.
        EXPECT_NE(m.text.Search(String(dir.file("xprinter"))), String::NotFound) << m.text;
    }
}

TEST_F(XpDialogTest, UnwritableProfileIsReportedAndLocksTheEditingControls) {
    // A profile path that is not a regular file cannot be written, also
    // for root (who may write read-only files).
    std::filesystem::remove(systemProfile());
    // The directory takes the profile's own path, so the path exists but cannot be opened as a
    // file for writing.
    std::filesystem::create_directory(systemProfile());
    reset();
    ScriptedUser user;
    user.acceptNextMessage();
    // Opened in advanced mode so that button 24 is shown and its disabling below is tested on a
    // visible control.
    auto dlg = open(true);
    ASSERT_EQ(user.messages().size(), 1u);
    const auto& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Error);
    EXPECT_EQ(m.textId, 1009);
    EXPECT_EQ(m.titleId, 1032);
    // The text is the path, the resource string and, after an empty line, the particular reason.
    EXPECT_EQ(m.text, String(systemProfile()) + XpResString(1009) + "\n\n(it is a directory)");
    EXPECT_EQ(FindControl<FixedText>(*dlg, 14)->GetText(),
              XpResString(1051) + String(systemProfile()) + " " + XpResString(1052));
    for (std::uint16_t id : {2, 4, 12, 16, 17, 24}) EXPECT_FALSE(button(*dlg, id).IsEnabled()) << id;
    EXPECT_FALSE(drivers(*dlg).IsEnabled());
}

// XPPATH naming the profile itself: the message says so (1071), instead of
// calling ".../Xpdefaults/Xpdefaults" a file that cannot be written.
TEST_F(XpDialogTest, AnXppathThatIsNoDirectoryIsReportedAsSuch) {
    // Set before reset() so that the next installation check sees the new value. It is declared
    // ahead of the dialog and therefore destroyed after it, so the dialog also closes under this
    // path.
    testfiles::ScopedEnv xppath("XPPATH", systemProfile());
    reset();
    ScriptedUser user;
    user.acceptNextMessage();
    auto dlg = open();
    ASSERT_EQ(user.messages().size(), 1u);
    const auto& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Error);
    EXPECT_EQ(m.textId, 1071);
    EXPECT_EQ(m.titleId, 1035);
    EXPECT_EQ(m.text, XpResString(1071).Format({String(systemProfile())}));
    // With no usable profile the editing controls are locked here as well.
    EXPECT_FALSE(button(*dlg, 2).IsEnabled());
}

TEST_F(XpDialogTest, BinaryProfileIsOpenedReadOnlyAndSaysItIsNoProfile) {
    std::string text = testfiles::readFile(systemProfile());
    // The explicit length of 9 covers two NUL bytes and seven letters. Without it the constructor
    // would stop at the first NUL and append nothing.
    text += std::string("\0\0garbage", 9);
    testfiles::writeFile(systemProfile(), text);
    reset();
    ScriptedUser user;
    user.acceptNextMessage();
    auto dlg = open();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1009);
    EXPECT_NE(user.messages()[0].text.Search("NUL bytes"), String::NotFound) << user.messages()[0].text;
    EXPECT_FALSE(button(*dlg, 12).IsEnabled());
    dlg.reset();
    // Closing the dialog normally saves the profile; a read-only one must come out byte for byte
    // as it went in, garbage included.
    EXPECT_EQ(testfiles::readFile(systemProfile()), text);
}

TEST_F(XpDialogTest, ButtonsOpenTheirDialogs) {
    // Discovery must not reach the machine's own print system.
    testfiles::ScopedEnv cups("CUPS_SERVER", dir.file("no-cups-here"));
    const struct {
        std::uint16_t button;
        std::uint16_t dialog;
    } cases[] = {{4, 1001}, {24, 1048}, {25, 1004}};
    for (const auto& c : cases) {
        auto dlg = open(true);
        // Selects a printer other than the default, so each dialog is opened for a known line.
        printers(*dlg).UserSelect(line(printers(*dlg), "Office"));
        ScriptedUser user;
        // The step closes the dialog as soon as it opens. If the button opened nothing, the step
        // would remain queued and pendingSteps() below would be 1.
        user.onDialog(c.dialog, [](ModalDialog& d) { d.EndDialog(RET_CANCEL); });
        button(*dlg, c.button).Click();
        EXPECT_EQ(user.pendingSteps(), 0u) << "button " << c.button;
        dlg.reset();
        reset();
    }
}

TEST_F(XpDialogTest, ConnectMovesThePrinterToThePortChosenInThePortDialog) {
    testfiles::ScopedEnv cups("CUPS_SERVER", dir.file("no-cups-here"));
    auto dlg = open();
    printers(*dlg).UserSelect(line(printers(*dlg), "Office"));
    ScriptedUser user;
    user.onDialog<PortDialog>([](PortDialog& d) {
        // Typed in the port=command form. Office starts on lp1, so choosing lp0 is a real change.
        FindControl<ComboBox>(d, 3)->UserSetText("lp0=lp -d lp0");
        FindControl<OKButton>(d, 4)->Click();
    });
    button(*dlg, 4).Click();
    EXPECT_EQ(printers(*dlg).GetSelectEntry(), "Office" + dlg->GetEntrySeparator() + "lp0 (lp -d lp0)");
    // The count is still three, so the printer was moved and not copied. The file then stores just
    // the port's name, without the command.
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 3);
    dlg.reset();
    EXPECT_EQ(fileValue(systemProfile(), "devices", "Office"), "KESTREL_OFFICE PostScript,lp0");
}

TEST_F(XpDialogTest, ASaveThatFailsWhenTheDialogGoesIsShownWithTheFileAndTheReason) {
    const std::string before = testfiles::readFile(systemProfile());
    auto dlg = open();
    drivers(*dlg).UserSelect(line(drivers(*dlg), "Kestrel Office"));
    button(*dlg, 12).Click();  // adds a printer: the file must grow
    // A full disk: the file may not grow beyond its present length.
    ScriptedUser user;
    {
        // Going past the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write fails with EFBIG instead, and its text is the "File too
        // large" expected below.
        testfiles::ScopedSignal ignored(SIGXFSZ, SIG_IGN);
        testfiles::ScopedLimit full(RLIMIT_FSIZE, before.size());
        ASSERT_TRUE(full.ok());
        user.acceptNextMessage();
        // Saving happens in the destructor, so the dialog must be destroyed inside this block,
        // while the limit is still in force.
        dlg.reset();
    }

    ASSERT_EQ(user.messages().size(), 1u);
    const auto& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Error);
    EXPECT_EQ(m.textId, 1075);
    EXPECT_EQ(m.titleId, 1032);
    EXPECT_NE(m.text.Search(String(systemProfile())), String::NotFound) << m.text;
    EXPECT_NE(m.text.Search("File too large"), String::NotFound) << m.text;
    // A failed save leaves the old profile complete, not cut off or half written.
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
}

TEST_F(XpDialogTest, SessionAddRenameDefaultIsWrittenWhenTheDialogGoes) {
    auto dlg = open();
    ScriptedUser user;
    drivers(*dlg).UserSelect(line(drivers(*dlg), "Kestrel Office"));
    button(*dlg, 12).Click();
    // Registered before button 17 is clicked, since the name dialog runs within that click. It
    // must start with the printer's present name.
    user.onDialog<QueryString>([](QueryString& q) {
        EXPECT_EQ(q.GetEdit().GetText(), "Kestrel Office Duplex 900");
        q.GetEdit().UserSetText("Second Office");
        q.GetOKButton().Click();
    });
    button(*dlg, 17).Click();
    // The renamed printer is still selected, so this click makes it the default under its new
    // name.
    button(*dlg, 2).Click();
    EXPECT_EQ(dlg->GetDefaultPrinterName(), "Second Office");
    // Nothing reaches the file before the dialog is destroyed.
    EXPECT_EQ(fileValue(systemProfile(), "windows", "device"), "Laser,KESTREL_LASER PostScript,lp0");
    dlg.reset();

    // Appended last and stored only under the new name; the name it had before the renaming never
    // becomes a key.
    EXPECT_EQ(fileKeys(systemProfile(), "devices"),
              (std::vector<String>{"Laser", "ColorJet", "Office", "Second Office"}));
    EXPECT_EQ(fileValue(systemProfile(), "devices", "Second Office"), "KESTREL_OFFICE PostScript,default_queue");
    EXPECT_EQ(fileValue(systemProfile(), "windows", "device"), "Second Office,KESTREL_OFFICE PostScript,default_queue");
    // The file keeps its comments.
    EXPECT_EQ(testfiles::readFile(systemProfile()).rfind("; Printer defaults", 0), 0u);
}

TEST_F(XpDialogTest, FetchMakesThePrivateCopyThenMergesIntoIt) {
    auto dlg = open();
    ScriptedUser user;
    button(*dlg, 21).Click();
    EXPECT_TRUE(user.messages().empty());
    // The first fetch is a plain copy, equal byte for byte, and there is nothing to ask about.
    EXPECT_EQ(testfiles::readFile(privateProfile()), testfiles::readFile(systemProfile()));
    // The dialog was loaded again from the private copy.
    EXPECT_EQ(button(*dlg, 21).GetText(), XpResString(1031));
    EXPECT_EQ(FindControl<FixedText>(*dlg, 14)->GetText(), XpResString(1051) + String(privateProfile()));
    EXPECT_EQ(printers(*dlg).GetEntryCount(), 3);

    // The next fetch merges: a port the installation changed meanwhile is
    // asked about, as a question box with No preselected.
    Config installation{String(systemProfile())};
    installation.SetGroup("ports");
    installation.WriteKey("lp1", "lp -d lp1 -o sides=two-sided-long-edge");
    ASSERT_TRUE(installation.Flush());
    user.answerNextMessage(RET_YES);
    button(*dlg, 21).Click();
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].textId, 1020);
    EXPECT_EQ(user.messages()[0].titleId, 1036);
    EXPECT_TRUE(user.messages()[0].style & WB_DEF_NO);
    // The merged port is already in the private file while the dialog is still open, unlike the
    // edits made with the other buttons.
    EXPECT_EQ(fileValue(privateProfile(), "ports", "lp1"), "lp -d lp1 -o sides=two-sided-long-edge");
    // ColorJet prints through lp1, so its line shows the new command only if the list was
    // refreshed after the merge.
    EXPECT_NE(printers(*dlg).GetEntry(line(printers(*dlg), "ColorJet")).Search("sides=two-sided"), String::NotFound);
}

}  // namespace
