/*
 * Drives the toolkit's window model from code: dialogs and controls are built from fixture
 * resources or bare, a user's input is imitated by calls such as Click and TypeKey, and the
 * resulting state is read back. Modal runs and message boxes are answered by a ScriptedUser, or
 * near the end by a presenter that records what it is told. A script must be listed before Execute
 * is called, because it runs inside that call. Drivers, presenter, font metrics and posted events
 * belong to the whole process, so a test that changes them puts them back before it ends.
 */
#include "platform/toolkit/Toolkit.hpp"
#include "support/ScriptedUser.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Built on first use and then shared by all the tests. The resource a dialog opens stays current
// in it until FreeResource, which is why the same string number can give two texts.
ResMgr& FixtureMgr() {
    static ResMgr mgr(String(KestrelTestData() + "/resources/set"));
    return mgr;
}
ResId Res(std::uint16_t id) { return ResId(id, &FixtureMgr()); }

// The fixture's dialog 100, built as a dialog class of the system would be.
class PromptDialog : public ModalDialog {
public:
    // The base opens dialog 100 first, then the members read their parts in the order they are
    // declared below, not the order written here. Number 99 has no entry in the resource, so that
    // one control shows what happens to a missing one.
    explicit PromptDialog(Window* parent)
        : ModalDialog(parent, Res(100)),
          label(this, Res(1)),
          edit(this, Res(2)),
          ok(this, Res(3)),
          cancel(this, Res(4)),
          check(this, Res(5)),
          list(this, Res(6)),
          metric(this, Res(7)),
          missing(this, Res(99)),
          localText(FixtureMgr().GetString(10)) {
        // Has to follow the last member: localText is looked up while the dialog's own resource is
        // still current. Released earlier, number 10 would give the global text.
        FreeResource();
    }
    FixedText label;
    Edit edit;
    OKButton ok;
    CancelButton cancel;
    CheckBox check;
    ListBox list;
    MetricField metric;
    FixedText missing;
    String localText;

    // Not connected by the constructor. A test that wants it sets it with SetClickHdl; the others
    // see the buttons' built-in behaviour.
    DECL_LINK(ClickHdl, Button*);
    int clicks = 0;
};

// Counts handler calls and remembers the last argument.
struct Recorder {
    int calls = 0;
    void* last = nullptr;
    DECL_LINK(Hdl, void*);
    // The link carries this recorder's address, so the recorder must live as long as something may
    // still call it.
    Link link() { return LINK(this, Recorder, Hdl); }
};
IMPL_LINK(Recorder, Hdl, void*, pArg) {
    ++calls;
    last = pArg;
    return 0;
}

// 7 and 8 lie outside the RET_ values 0 to 3 used here, so a run that answers 7 proves that this
// handler ended it and not the button itself.
IMPL_LINK(PromptDialog, ClickHdl, Button*, pButton) {
    ++clicks;
    EndDialog(pButton == &ok ? 7 : 8);
    return 0;
}

TEST(ToolkitModel, DialogIsBuiltFromItsResource) {
    // Capturing starts before the constructor because the line about the missing control is
    // written while the dialog is being built.
    testing::internal::CaptureStderr();
    PromptDialog dlg(nullptr);
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(dlg.GetType(), WindowType::ModalDialog);
    EXPECT_EQ(dlg.GetResId(), 100);
    EXPECT_EQ(dlg.GetText(), "Prompt");
    // Building a dialog does not show it; Execute does.
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(dlg.label.GetText(), "~Name:");
    EXPECT_EQ(dlg.ok.GetText(), "~OK");  // standard text when the resource gives none
    EXPECT_EQ(dlg.cancel.GetText(), "~Cancel");
    EXPECT_TRUE(dlg.ok.IsDefaultButton());
    EXPECT_TRUE(dlg.edit.GetStyle() & WB_BORDER);
    EXPECT_TRUE(dlg.check.IsChecked());
    // Local text first, then the global one; after FreeResource the global.
    EXPECT_EQ(dlg.localText, "Local ten");
    // The constructor has already released the dialog, so the number that gave "Local ten" there
    // now reaches the global text.
    EXPECT_EQ(FixtureMgr().GetString(10), "Global ten");
    // Sorted entries from items=.
    ASSERT_EQ(dlg.list.GetEntryCount(), 3);
    EXPECT_EQ(dlg.list.GetEntry(0), "apple");
    EXPECT_EQ(dlg.list.GetEntry(2), "pear");
    EXPECT_EQ(dlg.metric.GetUnit(), FieldUnit::MM);
    // The value is a whole number of the smallest shown step: 42 with one decimal digit reads
    // "4.2".
    EXPECT_EQ(dlg.metric.GetValue(), 42);
    EXPECT_EQ(dlg.metric.GetText(), "4.2");
    // Children in declaration order, findable by id and type.
    ASSERT_EQ(dlg.GetChildCount(), 8u);
    // Positions count from 0, so 1 is the second member. The eight children include the missing
    // control, which still exists as a window.
    EXPECT_EQ(dlg.GetChild(1), &dlg.edit);
    EXPECT_EQ(FindControl<Edit>(dlg, 2), &dlg.edit);
    // Number 2 exists but is an Edit; a match needs both the number and the type.
    EXPECT_EQ(FindControl<ListBox>(dlg, 2), nullptr);
    // A missing control gets an empty text and one line naming its number.
    EXPECT_TRUE(dlg.missing.GetText().IsEmpty());
    EXPECT_NE(err.find("control 99 is missing from dialog 100"), std::string::npos) << err;
}

TEST(ToolkitModel, MissingDialogNeverCrashesAndIsReportedOnce) {
    testing::internal::CaptureStderr();
    {
        ModalDialog dlg(nullptr, Res(4242));
        FixedText a(&dlg, Res(1));
        Edit b(&dlg, Res(2));
        // Must also be harmless when the dialog's resource was never found.
        dlg.FreeResource();
        EXPECT_TRUE(a.GetText().IsEmpty());
        EXPECT_TRUE(dlg.GetText().IsEmpty());
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("dialog 4242"), std::string::npos) << err;
    // Controls of a dialog that is itself missing stay silent, unlike control 99 of dialog 100,
    // whose dialog was found.
    EXPECT_EQ(err.find("control"), std::string::npos) << err;  // controls add no noise
}

TEST(ToolkitModel, OkAndCancelEndTheRunWithoutHandlers) {
    struct Case {
        bool pressOk;
        short expected;
    } cases[] = {{true, RET_OK}, {false, RET_CANCEL}};
    for (const Case& c : cases) {
        PromptDialog dlg(nullptr);
        ScriptedUser user;
        // Runs inside Execute, so the dialog is already visible and in its run. The cast to
        // Button& gives both arms of the conditional a common type, as the two button classes
        // differ.
        user.onDialog<PromptDialog>([&](PromptDialog& d) {
            EXPECT_TRUE(d.IsInExecute());
            EXPECT_TRUE(d.IsVisible());
            (c.pressOk ? static_cast<Button&>(d.ok) : d.cancel).Click();
        });
        EXPECT_EQ(dlg.Execute(), c.expected);
        EXPECT_FALSE(dlg.IsVisible());
        EXPECT_FALSE(dlg.IsInExecute());
    }
}

// Escape is the keyboard's Cancel: typed into the dialog or into any of its
// controls it ends the modal run with Cancel, whatever has the focus.
TEST(ToolkitModel, EscapeEndsTheRunWithCancel) {
    const struct {
        const char* what;
        bool intoControl;
    } cases[] = {{"into the dialog", false}, {"into its edit field", true}};
    for (const auto& c : cases) {
        PromptDialog dlg(nullptr);
        // Only OK gets the handler. If Escape were to press the default button, the run would
        // answer 7 and clicks would be 1.
        dlg.ok.SetClickHdl(LINK(&dlg, PromptDialog, ClickHdl));
        ScriptedUser user;
        user.onDialog<PromptDialog>([&](PromptDialog& d) {
            if (c.intoControl) {
                d.edit.GrabFocus();
                d.edit.TypeKey(0, KEY_ESCAPE);
            } else {
                d.TypeKey(0, KEY_ESCAPE);
            }
            EXPECT_TRUE(d.IsEnded()) << c.what;
        });
        EXPECT_EQ(dlg.Execute(), RET_CANCEL) << c.what;
        EXPECT_EQ(dlg.clicks, 0) << c.what;  // no button was pressed
        EXPECT_FALSE(dlg.IsVisible()) << c.what;
    }
}

// A dialog that is already running is not run a second time (a handler
// that calls Execute again, a double click arriving twice): the second call
// answers Cancel at once, says so, and leaves the first run going.
TEST(ToolkitModel, ARunningDialogIsNotRunAgain) {
    PromptDialog dlg(nullptr);
    ScriptedUser user;  // a second run would be an unexpected dialog
    // Declared outside the script, since the script fills it and it is checked after the run.
    std::string err;
    user.onDialog<PromptDialog>([&](PromptDialog& d) {
        testing::internal::CaptureStderr();
        // Called from within the first run. If it were to start another one, it would reach the
        // ScriptedUser, which has no step left, and fail the test.
        const short again = d.Execute();
        err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(again, RET_CANCEL);
        EXPECT_TRUE(d.IsInExecute());
        EXPECT_TRUE(d.IsVisible());
        EXPECT_FALSE(d.IsEnded());
        // Ends the first run. RET_OK from the outer Execute shows that the refused call left no
        // result behind.
        d.ok.Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_OK);
    EXPECT_EQ(user.dialogs().size(), 1u);
    EXPECT_NE(err.find("already running"), std::string::npos) << err;
    EXPECT_FALSE(dlg.IsInExecute());
}

TEST(ToolkitModel, HandlerReplacesTheButtonsOwnBehaviour) {
    PromptDialog dlg(nullptr);
    dlg.ok.SetClickHdl(LINK(&dlg, PromptDialog, ClickHdl));
    ScriptedUser user;
    // This overload picks the dialog by resource number and hands over the base type; the cast
    // below holds because the dialog run here is a PromptDialog.
    user.onDialog(100, [](ModalDialog& d) {
        auto& p = static_cast<PromptDialog&>(d);
        p.ok.Disable();
        p.ok.Click();  // disabled: nothing happens
        EXPECT_EQ(p.clicks, 0);
        p.ok.Enable();
        p.edit.GrabFocus();
        // The key goes to the edit field, yet ends in OK's handler. The handler replaces the
        // button's own action, so the run answers 7 instead of RET_OK.
        p.edit.TypeKey(0, KEY_RETURN);  // Return presses the default button
    });
    EXPECT_EQ(dlg.Execute(), 7);
    EXPECT_EQ(dlg.clicks, 1);
}

TEST(ToolkitModel, TypingEditsAndPreNotifySeesKeysFirst) {
    struct Filter : ModalDialog {
        Filter() : ModalDialog(nullptr), edit(this) {}
        // A result other than 0 swallows the key before the field gets it. The type is tested
        // first, so the key event is asked for only when there is one.
        long PreNotify(NotifyEvent& e) override {
            return e.GetType() == NotifyType::KeyInput && e.GetKeyEvent()->GetCharCode() == 'x';
        }
        Edit edit;
    } dlg;
    Recorder modify;
    dlg.edit.SetModifyHdl(modify.link());
    dlg.edit.TypeText("axb");
    dlg.edit.TypeKey(0, KEY_BACKSPACE);
    EXPECT_EQ(dlg.edit.GetText(), "a");
    // Three edits took place: "a", then "ab", then "a" after Backspace. The swallowed x changed
    // nothing and so made no call.
    EXPECT_EQ(modify.calls, 3);
    EXPECT_EQ(modify.last, &dlg.edit);
    dlg.edit.SetText("program");  // not a user edit
    EXPECT_EQ(modify.calls, 3);
}

TEST(ToolkitModel, RadioButtonsAreExclusiveWithinTheirGroup) {
    TabPage page(nullptr, Res(202));
    RadioButton a(&page, Res(1)), b(&page, Res(2)), c(&page, Res(3));
    page.FreeResource();
    EXPECT_FALSE(a.IsChecked());
    // The resource sets the initial choice; no click has happened yet.
    EXPECT_TRUE(b.IsChecked());
    a.Click();
    EXPECT_TRUE(a.IsChecked());
    EXPECT_FALSE(b.IsChecked());
    c.Check(true);  // another group
    EXPECT_TRUE(a.IsChecked());
    // The group holds the button itself too: a and b form one group of two, c is alone in its own.
    EXPECT_EQ(a.GetRadioGroup().size(), 2u);
    EXPECT_EQ(c.GetRadioGroup().size(), 1u);
}

TEST(ToolkitModel, ListSelectionSingleAndMultiple) {
    ModalDialog dlg(nullptr);
    ListBox single(&dlg);
    MultiListBox multi(&dlg);
    Recorder select, dbl;
    // Only the addresses matter, as tags to find entries by; the values are never read.
    int data[3];
    // The cast gives both list elements the type ListBox*, so that one loop can fill both boxes.
    for (ListBox* l : {&single, static_cast<ListBox*>(&multi)})
        for (int i = 0; i < 3; ++i) l->SetEntryData(l->InsertEntry(String::CreateFromInt(i)), &data[i]);
    single.SetSelectHdl(select.link());
    single.SetDoubleClickHdl(dbl.link());

    single.SelectEntryPos(0);
    single.SelectEntryPos(2);  // single selection: replaces
    EXPECT_EQ(single.GetSelectEntryCount(), 1);
    EXPECT_EQ(single.GetSelectEntry(), "2");
    EXPECT_EQ(select.calls, 0);  // program calls run no handler
    // A double click selects first: one call to the select handler, then one to the double click
    // handler.
    single.UserDoubleClick(1);
    EXPECT_EQ(select.calls, 1);
    EXPECT_EQ(dbl.calls, 1);
    EXPECT_EQ(single.GetSelectEntryPos(), 1);
    EXPECT_EQ(single.GetEntryData(1), &data[1]);
    // The cast chooses the search by entry data over the search by text.
    EXPECT_EQ(single.GetEntryPos(static_cast<const void*>(&data[2])), 2);

    // Chosen in the order 2, 0 to show that the selection is reported by position in the list, not
    // by time.
    multi.UserSelect(2);
    multi.UserToggle(0);
    EXPECT_EQ(multi.GetSelectEntryCount(), 2);
    EXPECT_EQ(multi.GetSelectEntry(0), "0");  // in list order
    EXPECT_EQ(multi.GetSelectEntry(1), "2");
    // The argument counts selected entries, not list entries. Two are selected, so index 2 is past
    // the last.
    EXPECT_EQ(multi.GetSelectEntryPos(2), LISTBOX_ENTRY_NOTFOUND);
    // The selection stays with the entry: "2" moves from position 2 to 1 and remains selected,
    // while the removed entry drops out of the count.
    multi.RemoveEntry(0);
    EXPECT_EQ(multi.GetSelectEntryCount(), 1);
    EXPECT_EQ(multi.GetSelectEntry(0), "2");
}

// List boxes and combo boxes keep their entries by the same rules.
template <class Box>
void CheckEntryRules(const char* what) {
    // Adds the box type to failure messages, since the same checks run for two types.
    SCOPED_TRACE(what);
    ModalDialog dlg(nullptr);
    Box sorted(&dlg, WB_SORT);
    for (const char* t : {"b", "a", "c"}) sorted.InsertEntry(t);
    // The list goes from a, b, c to a, b, b, c.
    EXPECT_EQ(sorted.InsertEntry("b"), 2);  // an equal text goes after the first
    int tag = 0;
    sorted.SetEntryData(2, &tag);
    // Everything moves down by one, giving B, a, b, b, c. The data set at position 2 must travel
    // with its entry to position 3.
    EXPECT_EQ(sorted.InsertEntry("B"), 0);  // byte order: upper case first
    EXPECT_EQ(sorted.GetEntry(3), "b");
    EXPECT_EQ(sorted.GetEntryData(3), &tag);
    // Of two equal texts the first is found.
    EXPECT_EQ(sorted.GetEntryPos(String("b")), 2);

    Box placed(&dlg);
    placed.InsertEntry("x");
    EXPECT_EQ(placed.InsertEntry("first", 0), 0);
    EXPECT_EQ(placed.InsertEntry("last", 40), 2);  // past the end: appended
    placed.RemoveEntry(7);                          // nothing there
    placed.RemoveEntry(String("x"));
    EXPECT_EQ(placed.GetEntryCount(), 2);
    EXPECT_EQ(placed.GetEntry(1), "last");
    // Reading past the end gives an empty text and null data instead of failing.
    EXPECT_EQ(placed.GetEntry(2), "");
    EXPECT_EQ(placed.GetEntryData(2), nullptr);

    Box full(&dlg);
    // 0xFFFE, or 65534, entries is the most a box holds. The next insertion is refused and leaves
    // the count as it was.
    for (int i = 0; i < 0xFFFE; ++i) full.InsertEntry("e");
    EXPECT_EQ(full.InsertEntry("one too many"), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_EQ(full.GetEntryCount(), 0xFFFE);
    full.Clear();
    EXPECT_EQ(full.GetEntryCount(), 0);
}

TEST(ToolkitModel, EntriesSortedPlacedAndBounded) {
    CheckEntryRules<ListBox>("ListBox");
    CheckEntryRules<ComboBox>("ComboBox");

    // Turning multiple selection off keeps the first selected entry only.
    ModalDialog dlg(nullptr);
    MultiListBox multi(&dlg);
    for (const char* t : {"a", "b", "c"}) multi.InsertEntry(t);
    multi.SelectEntryPos(1);
    multi.SelectEntryPos(2);
    multi.EnableMultiSelection(false);
    EXPECT_EQ(multi.GetSelectEntryCount(), 1);
    EXPECT_EQ(multi.GetSelectEntry(), "b");
}

TEST(ToolkitModel, ComboChoiceFillsTheFieldAndRunsHandlers) {
    ModalDialog dlg(nullptr);
    ComboBox combo(&dlg);
    Recorder modify, dbl;
    combo.SetModifyHdl(modify.link());
    combo.SetDoubleClickHdl(dbl.link());
    combo.InsertEntry("lp");
    combo.InsertEntry("fax");
    // Choosing an entry first copies its text into the field, which counts as an edit and calls
    // the modify handler, then reports the double click.
    combo.UserDoubleClick(1);
    EXPECT_EQ(combo.GetText(), "fax");
    EXPECT_EQ(modify.calls, 1);
    EXPECT_EQ(dbl.calls, 1);
    EXPECT_EQ(combo.GetEntryPos(String("lp")), 0);
}

TEST(ToolkitModel, NumericFieldsClampParseAndEmpty) {
    ModalDialog dlg(nullptr);
    NumericField n(&dlg);
    n.SetMin(10);
    n.SetMax(200);
    // Values are now whole hundredths: 10 reads "0.10", and typed "1.5" becomes 150.
    n.SetDecimalDigits(2);
    // Below the minimum, so 10 is stored. This is also the value that unreadable text falls back
    // to further down.
    n.SetValue(5);
    EXPECT_EQ(n.GetValue(), 10);
    EXPECT_EQ(n.GetText(), "0.10");
    n.UserSetText("1.5");
    EXPECT_EQ(n.GetValue(), 150);
    n.UserSetText("3");
    // "3" means 300 hundredths, above the maximum of 200.
    EXPECT_EQ(n.GetValue(), 200);  // clamped to max
    n.UserSetText("junk");
    // Falls back to what SetValue stored, not to the 150 or 200 that came from typing.
    EXPECT_EQ(n.GetValue(), 10);   // the last value set
    n.SetEmptyFieldValue();
    EXPECT_TRUE(n.IsEmptyFieldValue());
    n.SetValue(120);
    EXPECT_FALSE(n.IsEmptyFieldValue());
    n.SetSpinSize(50);
    // One spin step adds the spin size: 120 + 50 = 170, still under the maximum.
    n.Up();
    EXPECT_EQ(n.GetValue(), 170);
    // 10^10 units of 10^-9 do not fit a long: the value is the limit.
    n.SetDecimalDigits(9);
    // With nine decimals the text means 10^10 * 10^9 = 10^19, more than the roughly 9.22 * 10^18 a
    // 64-bit long can hold. It must end at the maximum, not wrap round; the negative one ends at
    // the minimum.
    n.UserSetText("10000000000");
    EXPECT_EQ(n.GetValue(), 200);
    n.UserSetText("-10000000000");
    EXPECT_EQ(n.GetValue(), 10);
}

TEST(ToolkitModel, TabPagesFromTheResourceAndActivation) {
    ModalDialog dlg(nullptr, Res(200));
    TabControl tabs(&dlg, Res(1));
    dlg.FreeResource();
    ASSERT_EQ(tabs.GetPageCount(), 2);
    EXPECT_EQ(tabs.GetPageId(0), 201);
    EXPECT_EQ(tabs.GetPageText(202), "Second");
    EXPECT_EQ(tabs.GetCurPageId(), 201);
    Recorder activate;
    tabs.SetActivatePageHdl(activate.link());
    TabPage second(&dlg, Res(202));
    second.FreeResource();
    // Page 201 is current, so attaching a window to page 202 must leave that window hidden until
    // its page is chosen.
    tabs.SetTabPage(202, &second);
    EXPECT_FALSE(second.IsVisible());
    tabs.UserSelectPage(202);
    EXPECT_EQ(tabs.GetCurPageId(), 202);
    EXPECT_TRUE(second.IsVisible());
    EXPECT_EQ(activate.calls, 1);
    // Removes the page being shown, so the control has to fall back to the remaining page, 201.
    tabs.RemovePage(202);
    EXPECT_EQ(tabs.GetPageCount(), 1);
    EXPECT_EQ(tabs.GetCurPageId(), 201);
    EXPECT_EQ(tabs.GetPagePos(202), TAB_PAGE_NOTFOUND);
}

TEST(ToolkitModel, MessageBoxStylesGiveButtonsAndDefaults) {
    struct Case {
        WinBits style;
        std::vector<short> buttons;
        short def;
    } cases[] = {
        {0x2100000, {RET_OK}, RET_OK},
        {0x2200000, {RET_OK, RET_CANCEL}, RET_OK},
        {WB_OK_CANCEL | WB_DEF_CANCEL, {RET_OK, RET_CANCEL}, RET_CANCEL},
        {0x10400000, {RET_YES, RET_NO}, RET_YES},
        {0x20400000, {RET_YES, RET_NO}, RET_NO},
        {0, {RET_OK}, RET_OK},
    };
    // The numbers themselves are fixed here. A script failure prints them: a missing Yes button is
    // reported as "result 2".
    EXPECT_EQ(RET_OK, 1);
    EXPECT_EQ(RET_CANCEL, 0);
    EXPECT_EQ(RET_YES, 2);
    EXPECT_EQ(RET_NO, 3);
    for (const Case& c : cases) {
        WarningBox box(nullptr, c.style, String("m"));
        EXPECT_EQ(box.GetButtonResults(), c.buttons) << std::hex << c.style;
        EXPECT_EQ(box.GetDefaultResult(), c.def) << std::hex << c.style;
    }
}

TEST(ToolkitModel, MessageBoxesKeepTheirNumbersAndTheScriptAnswers) {
    ScriptedUser user;
    user.answerNextMessage(RET_NO).acceptNextMessage();
    // The two strings replace the placeholders in text 20, giving "Replace a and b". The box
    // defaults to Yes, so the answer No can only come from the script.
    QueryBox query(nullptr, WB_YES_NO | WB_DEF_YES, Res(20), {"a", "b"});
    query.SetTitle(Res(30));
    EXPECT_EQ(query.Execute(), RET_NO);
    // A literal text has no resource number, so the script records -1 for it.
    ErrorBox error(nullptr, WB_OK | WB_DEF_OK, String("plain"));
    EXPECT_EQ(error.Execute(), RET_OK);
    ASSERT_EQ(user.messages().size(), 2u);
    const auto& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Query);
    EXPECT_EQ(m.textId, 20);
    EXPECT_EQ(m.titleId, 30);
    EXPECT_EQ(m.text, "Replace a and b");
    EXPECT_EQ(m.title, "Thirty");
    EXPECT_EQ(user.messages()[1].kind, MessBox::Kind::Error);
    EXPECT_EQ(user.messages()[1].textId, -1);
}

TEST(ScriptedUserTest, UnexpectedRunsAndMessagesFailTheTest) {
    // Passes only if the block raises exactly one non-fatal failure containing the given text. The
    // check inside the block must therefore hold, or it would count as a second failure.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            PromptDialog dlg(nullptr);
            EXPECT_EQ(dlg.Execute(), RET_CANCEL);
        },
        "unexpected modal dialog PromptDialog 100");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            InfoBox(nullptr, WB_OK, Res(30)).Execute();
        },
        "unexpected message box InfoBox 30");
    // The script returns without ending the run, which is an error of the script even though its
    // step matched.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.onDialog<PromptDialog>([](PromptDialog&) {});
            PromptDialog(nullptr).Execute();
        },
        "left modal dialog PromptDialog 100");
    // The failure comes from the destructor, so the user has to live inside the block for it to be
    // caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.answerNextMessage(RET_OK);
        },
        "never used");
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUser user;
            user.answerNextMessage(RET_YES);
            ErrorBox(nullptr, WB_OK, String("x")).Execute();
        },
        "has no button for result 2");
}

TEST(ToolkitModel, WithoutPresenterOrScriptARunAnswersCancel) {
    // With a driver still installed by another test, Execute would ask that one and the case meant
    // here would not arise.
    ASSERT_EQ(Application::GetModalDriver(), nullptr);
    PromptDialog dlg(nullptr);
    testing::internal::CaptureStderr();
    short result = dlg.Execute();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, RET_CANCEL);
    EXPECT_NE(err.find("ModalDialog 100"), std::string::npos) << err;
}

TEST(ToolkitModel, DialogUnitsFollowTheApplicationFont) {
    AppFontMetrics saved = Application::GetAppFontMetrics();
    // A horizontal unit is a quarter of the font width, a vertical one an eighth of its height:
    // 100 * 8 / 4 = 200 and 40 * 16 / 8 = 80.
    Application::SetAppFontMetrics(AppFontMetrics{8, 16});
    EXPECT_EQ(Window::LogicToPixel(Size{100, 40}), (Size{200, 80}));
    EXPECT_EQ(Window::PixelToLogic(Point{200, 80}), (Point{100, 40}));
    // Values already in pixels pass through unchanged.
    EXPECT_EQ(Window::LogicToPixel(Point{7, 7}, MAP_PIXEL), (Point{7, 7}));
    // Widens horizontally by 50 percent: 200 becomes 300, while the height stays 80.
    Application::SetDialogScaleX(50);
    EXPECT_EQ(Window::LogicToPixel(Size{100, 40}), (Size{300, 80}));
    // Back to no widening before the dialog is built, as its size is converted with the scale in
    // force.
    Application::SetDialogScaleX(0);
    ModalDialog dlg(nullptr, Res(100));
    dlg.FreeResource();
    EXPECT_EQ(dlg.GetOutputSizePixel(), (Size{200, 80}));
    // The metrics apply to the whole process, and later tests would otherwise compute sizes with
    // this font.
    Application::SetAppFontMetrics(saved);
}

TEST(ToolkitModel, UserEventsRunLaterInOrder) {
    Recorder a, b;
    int arg = 0;
    Application::PostUserEvent(a.link(), &arg);
    // The returned number is what identifies the event for removal; the handler alone would not,
    // as b is posted twice.
    std::uint32_t dropped = Application::PostUserEvent(b.link());
    Application::PostUserEvent(b.link(), &arg);
    Application::RemoveUserEvent(dropped);
    // Posting calls nothing by itself; the queue is worked off by Reschedule.
    EXPECT_EQ(a.calls, 0);
    Application::Reschedule();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.last, &arg);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(Application::GetPendingUserEventCount(), 0u);
}

TEST(ToolkitModel, DrawProgressPaintsTheBlocksOfTheRange) {
    Window w(nullptr);
    RecordingDrawTarget rec;
    w.SetDrawTarget(&rec);
    w.SetLineColor(COL_BLACK);  // the blocks have no outline all the same
    w.SetFillColor(COL_BLUE);
    // 11 blocks of 909 hundredths, 10 wide, 3 apart: 30 % .. 50 % enters
    // blocks 3 (2727..3636) to 5 (4545..5454).
    DrawProgress(&w, Point{5, 2}, 3, 10, 16, 3000, 5000, 909);
    auto rects = rec.Rects();
    ASSERT_EQ(rects.size(), 3u);
    // Block n starts at 5 + n * (10 + 3), counted from 0, so block 3 starts at 44 and block 5 at
    // 70.
    EXPECT_EQ(rects[0].rect, Rectangle(Point{5 + 3 * 13, 2}, Size{10, 16}));
    EXPECT_EQ(rects[2].rect.Left, 5 + 5 * 13);
    EXPECT_FALSE(rects[0].line.has_value());
    EXPECT_EQ(rects[0].fill, COL_BLUE);
    // Drawing without an outline must not leave the window's own line colour changed.
    EXPECT_EQ(w.GetLineColor(), COL_BLACK);
    rec.Clear();
    DrawProgress(&w, Point{5, 2}, 3, 10, 16, 0, 10000, 909);
    // 11 * 909 = 9999, so the full range of 10000 fills blocks 0 to 10, and the last hundredth
    // adds no twelfth.
    EXPECT_EQ(rec.Rects().size(), 11u);
}

TEST(ToolkitModel, ColourLuminance) {
    Color c(100, 10, 250);
    c.DecreaseLuminance(64);
    // Each channel drops by 64 and stops at 0: green goes from 10 to 0, not below.
    EXPECT_EQ(c, Color(36, 0, 186));
    c.IncreaseLuminance(100);
    // Blue stops at 255, since 186 + 100 = 286. Because of such limits, raising does not undo
    // lowering.
    EXPECT_EQ(c, Color(136, 100, 255));
    EXPECT_EQ(Color(0, 0, 128).GetLuminance(), 14);
}

}  // namespace

namespace {

// A presenter that records what the model tells it and, in a modal run,
// clicks the dialog's default button as a person would.
struct RecordingPresenter : Presenter {
    // The windows may be gone by the time this is read, so the pointers serve for comparison and
    // are not followed.
    std::vector<std::pair<Window*, WindowChange>> changes;
    std::vector<std::pair<Dialog*, bool>> shown;
    int runs = 0, boxes = 0, processed = 0, destroyed = 0;
    short ExecuteModal(ModalDialog& d) override {
        ++runs;
        if (PushButton* b = d.GetDefaultButton()) b->Click();
        // Not what the caller gets here: the click has already ended the dialog with RET_OK, and
        // Execute answers with that.
        return RET_CANCEL;
    }
    short ExecuteMessBox(MessBox& box) override {
        ++boxes;
        return box.GetDefaultResult();
    }
    void ShowModeless(Dialog& d, bool visible) override { shown.emplace_back(&d, visible); }
    void ProcessEvents() override { ++processed; }
    void WindowChanged(Window& w, WindowChange c) override { changes.emplace_back(&w, c); }
    void WindowDestroyed(Window&) override { ++destroyed; }
    void SetWaitPointer(bool) override {}
    // Searches the whole record since the presenter was installed, whatever the order or number of
    // reports.
    bool Saw(const Window* w, WindowChange c) const {
        for (const auto& [win, ch] : changes)
            if (win == w && ch == c) return true;
        return false;
    }
};

TEST(PresenterSeam, ModelRunsThroughThePresenterAndReportsEveryChange) {
    RecordingPresenter presenter;
    // Set before the block and removed after it, so that the windows inside are both created and
    // destroyed while the presenter is there to be told.
    Application::SetPresenter(&presenter);
    {
        PromptDialog dlg(nullptr);
        EXPECT_EQ(dlg.Execute(), RET_OK);
        EXPECT_EQ(presenter.runs, 1);
        EXPECT_TRUE(presenter.Saw(&dlg, WindowChange::ModalEnded));
        dlg.edit.SetText("t");
        // A selection made by the program runs no select handler, but the presenter must hear of
        // it to keep the display in step.
        dlg.list.SelectEntryPos(1);
        dlg.list.InsertEntry("kiwi");
        dlg.check.Check(false);
        dlg.metric.SetMax(80);
        dlg.ok.Disable();
        dlg.label.Hide();
        dlg.edit.SetPosSizePixel(Point{1, 1}, Size{5, 5});
        dlg.edit.GrabFocus();
        dlg.label.Invalidate();
        dlg.label.Update();
        EXPECT_TRUE(presenter.Saw(&dlg.edit, WindowChange::Text));
        EXPECT_TRUE(presenter.Saw(&dlg.list, WindowChange::Selection));
        EXPECT_TRUE(presenter.Saw(&dlg.list, WindowChange::Entries));
        EXPECT_TRUE(presenter.Saw(&dlg.check, WindowChange::Check));
        EXPECT_TRUE(presenter.Saw(&dlg.metric, WindowChange::Value));
        EXPECT_TRUE(presenter.Saw(&dlg.ok, WindowChange::Enabled));
        EXPECT_TRUE(presenter.Saw(&dlg.label, WindowChange::Visible));
        EXPECT_TRUE(presenter.Saw(&dlg.edit, WindowChange::PosSize));
        EXPECT_TRUE(presenter.Saw(&dlg.edit, WindowChange::Focus));
        EXPECT_TRUE(presenter.Saw(&dlg.label, WindowChange::Invalidate));
        EXPECT_TRUE(presenter.Saw(&dlg.label, WindowChange::Update));

        ModelessDialog modeless(nullptr);
        modeless.Show();
        modeless.Hide();
        // Exactly two entries: the modal run earlier went through ExecuteModal and added none
        // here.
        ASSERT_EQ(presenter.shown.size(), 2u);
        EXPECT_TRUE(presenter.shown[0].second);
        EXPECT_FALSE(presenter.shown[1].second);
        EXPECT_EQ(QueryBox(nullptr, WB_YES_NO | WB_DEF_NO, String("q")).Execute(), RET_NO);
        Application::Reschedule();
        EXPECT_EQ(presenter.processed, 1);
    }
    // PromptDialog, its eight controls and the modeless dialog make ten.
    EXPECT_GE(presenter.destroyed, 10);
    // The presenter is a local object, so leaving it installed would leave a dangling pointer, and
    // a ScriptedUser needs there to be none.
    Application::SetPresenter(nullptr);
}

}  // namespace
