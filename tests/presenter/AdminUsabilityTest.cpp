// The administration dialogs as a person meets them, on real Qt widgets
// (offscreen): where the focus is when each opens, which buttons are enabled
// after each step, what the keys do, the tab order, and a layout whose
// controls neither overlap nor cut their texts off.

#include "admin/PPDImportDialog.hpp"
#include "common/QueryString.hpp"
#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "common/PathDialog.hpp"
#include "common/XpResId.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "fax/FaxConfDialog.hpp"
#include "fax/FaxDialog.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "queues/AdvancedDialog.hpp"
#include "platform/toolkit/qt/QtText.hpp"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <map>
#include <memory>
#include <set>

namespace {

using namespace presenter_test;

// Drives the dialogs through real key presses and clicks, and compares what the model controls say
// with what their Qt widgets show. Interactive tests queue a list of steps and then call Execute,
// which blocks: the steps run from inside that modal loop, a step returning false is tried again,
// and the last one has to close the dialog so that Execute returns. Input that opens another modal
// window is handed to later, so the step can finish before the nested run begins. Tests that only
// look at widgets skip Execute; they realize the dialog and flush pending changes before reading
// it.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new PresenterEnvironment);

// The model control a widget (or one of its ancestors) shows.
Window* modelOf(QWidget* w) {
    // The climb starts at the widget itself, so a widget registered with the presenter gives its
    // own window, while an inner part of a control gives the nearest registered ancestor. A null
    // widget skips the loop and gives null, which lets callers pass focusWidget() or
    // activeModalWidget() unchecked.
    for (; w; w = w->parentWidget())
        if (Window* window = presenter().WindowOf(w)) return window;
    return nullptr;
}

// Null means either that the dialog has no control with this id or that the control has no widget
// yet.
QWidget* peerOf(const Window& dialog, std::uint16_t id) {
    Window* w = dialog.FindChild(id);
    return w ? presenter().PeerOf(*w) : nullptr;
}

// The modal dialog on the screen other than the one given, null if none.
Dialog* otherModal(const Window& below) {
    // Comparing with below matters because modelOf climbs through parents: a modal widget without
    // a window of its own may resolve to the dialog underneath it. The IsDialog test is what makes
    // the downcast valid.
    Window* w = modelOf(QApplication::activeModalWidget());
    return w && w != &below && w->IsDialog() ? static_cast<Dialog*>(w) : nullptr;
}

// Null while no message box is the active modal window, so steps use it to wait for one to come
// up.
QMessageBox* messageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// Runs the dialog until it is on the screen with a focus widget, lets check
// look at it, then ends the run.
void whenOpen(ModalDialog& dialog, std::function<void()> check) {
    Steps steps;
    // Execute opens the dialog after the steps are started, so this returns false until the widget
    // is visible and something has the focus. Then check runs exactly once, because the step
    // returns true afterwards.
    steps.then("the dialog on the screen with a focus", [&] {
        QWidget* peer = presenter().PeerOf(dialog);
        if (!peer || !peer->isVisible() || !QApplication::focusWidget()) return false;
        check();
        // The end is put off to a later turn so that this step is counted as done before Execute
        // returns; steps.done() is tested right after it.
        later([&dialog] { dialog.EndDialog(RET_CANCEL); });
        return true;
    });
    steps.start();
    dialog.Execute();
    // Fails when the dialog was never seen open with a focus, in which case check has not run and
    // its expectations proved nothing.
    EXPECT_TRUE(steps.done());
}

class AdminUsabilityTest : public XpDialogFixture {
protected:
    void SetUp() override {
        XpDialogFixture::SetUp();
        // Called for its effect alone: the presenter is in place before a test creates its first
        // dialog.
        presenter();
    }
    void TearDown() override {
        // Without this the dialog would live until the test object is destroyed, which is after
        // the fixture has been torn down.
        dlg.reset();
        XpDialogFixture::TearDown();
    }
    void open() { dlg.reset(XpDialog::Create(nullptr, false)); }
    QWidget* peer(std::uint16_t id) { return peerOf(*dlg, id); }
    QListWidget* list(std::uint16_t id) { return qobject_cast<QListWidget*>(peer(id)); }
    QWidget* dialogPeer() { return presenter().PeerOf(*dlg); }
    bool backInDialog() { return QApplication::activeModalWidget() == dialogPeer(); }
    // A click on the first row of the list beginning with the text.
    void clickRow(std::uint16_t id, const char* prefix) {
        QListWidget* l = list(id);
        for (int row = 0; row < l->count(); ++row)
            if (l->item(row)->text().startsWith(QString::fromUtf8(prefix))) {
                // visualItemRect is in the coordinates of the list's viewport, so the click goes
                // to the viewport and not to the list widget itself.
                click(l->viewport(), l->visualItemRect(l->item(row)).center());
                return;
            }
        ADD_FAILURE() << "no row " << prefix;
    }
    ListBox& printers() { return *FindControl<ListBox>(*dlg, 5); }
    ListBox& drivers() { return *FindControl<ListBox>(*dlg, 6); }

    // Tests pass this dialog as parent to dialogs that are local variables. Those go out of scope
    // at the end of the test body, before TearDown destroys the parent.
    std::unique_ptr<XpDialog> dlg;
};

TEST_F(AdminUsabilityTest, EveryDialogOpensWithTheFocusWhereAPersonTypesFirst) {
    open();
    whenOpen(*dlg, [&] { EXPECT_EQ(modelOf(QApplication::focusWidget()), dlg->FindChild(5)) << "printer list"; });

    String label("~New name:"), name("Laser");
    QueryString prompt(dlg.get(), label, name);
    whenOpen(prompt, [&] {
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // A failed ASSERT leaves only this lambda. The step still schedules the end of the dialog,
        // so the run does not hang on it.
        ASSERT_NE(edit, nullptr) << "the name field has the focus";
        EXPECT_EQ(modelOf(edit), &prompt.GetEdit());
        EXPECT_EQ(edit->selectedText(), "Laser") << "typing replaces the old name";
    });

    PPDImportDialog import(dlg.get(), String(dir.file("xprinter")));
    whenOpen(import, [&] {
        EXPECT_EQ(modelOf(QApplication::focusWidget()), &import.GetFilter()) << "the drivers' filter";
    });

    PathDialog chooser(dlg.get());
    whenOpen(chooser, [&] {
        Window* focused = modelOf(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->GetType(), WindowType::Edit) << "the path field";
    });

    // The other dialogs of the program open on their first field.
    const struct {
        const char* what;
        // A factory, so that each dialog is built only when its turn comes and is destroyed before
        // the next one is made.
        std::function<std::unique_ptr<ModalDialog>()> make;
        std::uint16_t field;
    } others[] = {
        {"queue command settings: the listing command",
         [&] { return std::unique_ptr<ModalDialog>(new AdvancedDialog(dlg.get())); }, 5},
        {"fax settings: the fax command", [&] { return std::unique_ptr<ModalDialog>(new FaxConfDialog(dlg.get())); },
         6},
    };
    for (const auto& o : others) {
        std::unique_ptr<ModalDialog> d = o.make();
        whenOpen(*d, [&] { EXPECT_EQ(modelOf(QApplication::focusWidget()), d->FindChild(o.field)) << o.what; });
    }
}

// The buttons after each step of a person's work; every button not named in
// a row's "on" list must be disabled.
TEST_F(AdminUsabilityTest, ButtonsAreEnabledExactlyWhenTheyWouldAct) {
    // Only these ids are compared. Buttons 1 and 25 are clicked by the test, but their state is
    // not part of the table.
    const std::set<std::uint16_t> watched = {2, 3, 4, 12, 16, 17, 20, 26};
    struct Row {
        const char* what;
        std::function<bool()> act;  // true once the step is done
        std::set<std::uint16_t> on;
    };
    open();
    // The modal window a row answered: the row's operation has ended when
    // that window is gone (its run has returned).
    QPointer<QWidget> answered;
    // Remembers between turns that the click was already sent; otherwise each retry while waiting
    // for the window would click again.
    bool clicked = false;
    // Clicks the button on the next turn (it opens a modal window), then
    // answers that window with answer once it is up.
    auto clickAndAnswer = [&](std::uint16_t id, std::function<QAbstractButton*()> answer) {
        if (!clicked) {
            clicked = true;
            // id is copied because the click runs after this call has returned, when the parameter
            // no longer exists. The same holds for button below.
            later([&, id] { click(peer(id)); });
            return false;
        }
        QAbstractButton* button = answer();
        if (!button) return false;
        answered = QApplication::activeModalWidget();
        later([button] { click(button); });
        // Made ready for the next row that uses this helper.
        clicked = false;
        return true;
    };
    // The rows build on each other, so their order matters. Button 3 is on only while a printer
    // other than the default is selected: off for Laser, on for Office, on again for the newly
    // added printer, off once that one is removed. Buttons 12 and 26 follow the driver selection
    // instead: they come on with the click on a driver, stay on through the printer changes, and
    // go off when the import clears the selection.
    const std::vector<Row> rows = {
        {"opened: the default printer's line selected by the program", [] { return true; },
         {2, 4, 16, 17, 20}},
        {"a click on another printer", [&] { clickRow(5, "Office"); return true; }, {2, 3, 4, 16, 17, 20}},
        {"a click on the default printer", [&] { clickRow(5, "Laser"); return true; }, {2, 4, 16, 17, 20}},
        {"a click on a driver", [&] { clickRow(6, "Kestrel Office"); return true; }, {2, 4, 12, 16, 17, 20, 26}},
        {"the driver added: its new printer selected", [&] { click(peer(12)); return true; },
         {2, 3, 4, 12, 16, 17, 20, 26}},
        {"that printer removed: the default's line selected by the program", [&] {
             return clickAndAnswer(3, [] { return messageBox() ? messageButton(messageBox(), "Yes") : nullptr; });
         }, {2, 4, 12, 16, 17, 20, 26}},
        {"an import ended with OK: no driver selected any more", [&] {
             return clickAndAnswer(25, [&]() -> QAbstractButton* {
                 Dialog* import = otherModal(*dlg);
                 return import ? qobject_cast<QAbstractButton*>(peerOf(*import, 1)) : nullptr;
             });
         }, {2, 4, 16, 17, 20}},
    };
    std::size_t at = 0;
    bool acted = false;
    Steps steps;
    // One step handles the whole table by returning false after each piece of work, so it is
    // called again on a later turn. A plain row needs at least two calls, one to act and one to
    // compare; a row with a modal window needs more, since its act returns false until the window
    // has been answered.
    steps.then("the dialog on the screen", [&] { return dialogPeer() && dialogPeer()->isVisible(); })
        .then("every row of the table", [&] {
            if (at == rows.size()) {
                later([&] { click(peer(1)); });
                return true;
            }
            if (!acted) {
                acted = rows[at].act();
                return false;
            }
            // Compares nothing until the answered window is destroyed, the main dialog is the
            // active modal window again and the list widget has as many rows as the model. The
            // widget follows the model with a delay, so checking earlier could see the state of
            // the previous row.
            if (answered || !backInDialog() || list(5)->count() != printers().GetEntryCount()) return false;
            for (std::uint16_t id : watched) {
                const bool expected = rows[at].on.count(id) != 0;
                // Both sides are checked, since the model's button could be right while its widget
                // has not followed, or the other way round.
                EXPECT_EQ(FindControl<PushButton>(*dlg, id)->IsEnabled(), expected) << rows[at].what << ": " << id;
                EXPECT_EQ(peer(id)->isEnabled(), expected) << rows[at].what << ": peer " << id;
            }
            ++at;
            acted = false;
            return false;
        });
    steps.start();
    dlg->Execute();
    EXPECT_TRUE(steps.done());
    // at counts the rows that were compared, so a run that stopped early cannot pass for a
    // complete one.
    EXPECT_EQ(at, rows.size());
}

TEST_F(AdminUsabilityTest, TheKeyboardAloneMakesDefaultRemovesRenamesAndAdds) {
    open();
    QPointer<QWidget> answered;
    Steps steps;
    steps.then("the dialog on the screen", [&] { return dialogPeer() && dialogPeer()->isVisible(); })
        .then("Return on ColorJet makes it the default", [&] {
            clickRow(5, "ColorJet");
            // Sent directly, since making a printer the default opens no window and the result can
            // be read on the next line.
            key(list(5), Qt::Key_Return);
            EXPECT_EQ(dlg->GetDefaultPrinterName(), "ColorJet");
            return true;
        })
        .then("Delete on the default's line does nothing, not even ask", [&] {
            // Also sent directly: if no box opens, key returns at once and the missing box can be
            // checked right here. The Delete on Office below does open one, so it goes through
            // later.
            key(list(5), Qt::Key_Delete);
            EXPECT_EQ(messageBox(), nullptr);
            EXPECT_EQ(printers().GetEntryCount(), 3);
            clickRow(5, "Office");
            later([&] { key(list(5), Qt::Key_Delete); });
            return true;
        })
        .then("Delete on Office asks first; Yes removes it", [&] {
            QMessageBox* box = messageBox();
            if (!box) return false;
            EXPECT_EQ(box->defaultButton(), messageButton(box, "No"));
            answered = box;
            later([box] { click(messageButton(box, "Yes")); });
            return true;
        })
        .then("F2 on the selected printer opens the rename prompt", [&] {
            if (answered || !backInDialog()) return false;
            EXPECT_EQ(printers().GetEntryCount(), 2);
            clickRow(5, "Laser");
            later([&] { key(list(5), Qt::Key_F2); });
            return true;
        })
        .then("the prompt: typing replaces the selected name, Return accepts", [&] {
            auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            if (!otherModal(*dlg) || !edit) return false;
            type(edit, "Mono");
            answered = QApplication::activeModalWidget();
            later([edit] { key(edit, Qt::Key_Return); });
            return true;
        })
        .then("renamed; Return on a driver adds a printer for it", [&] {
            // Waits for the rename's result and not just for the prompt to close. Search gives the
            // position of the match, so 0 means that the selected entry begins with "Mono".
            if (!backInDialog() || printers().GetSelectEntry().Search("Mono") != 0) return false;
            clickRow(6, "Kestrel Office");
            key(list(6), Qt::Key_Return);
            EXPECT_EQ(printers().GetEntryCount(), 3);
            EXPECT_EQ(printers().GetSelectEntry().Search("Kestrel Office Duplex 900"), 0);
            later([&] { key(list(6), Qt::Key_Delete); });
            return true;
        })
        .then("Delete on the driver asks first; No keeps it", [&] {
            QMessageBox* box = messageBox();
            if (!box) return false;
            answered = box;
            later([box] { click(messageButton(box, "No")); });
            return true;
        })
        .then("back; close", [&] {
            if (answered || !backInDialog()) return false;
            EXPECT_EQ(drivers().GetEntryCount(), 3);
            later([&] { key(dialogPeer(), Qt::Key_Escape); });
            return true;
        });
    steps.start();
    dlg->Execute();
    EXPECT_TRUE(steps.done());
    // The dialog is destroyed first, so the profile is read only after everything it does on
    // closing.
    dlg.reset();
    // Three printers, less Office, plus one for the driver gives three again. The renamed one
    // comes after ColorJet here, although Laser's line was the first in the dialog's list.
    EXPECT_EQ(fileKeys(systemProfile(), "devices"),
              (std::vector<String>{"ColorJet", "Mono", "Kestrel Office Duplex 900"}));
}

// Tab walks the main dialog as it reads: the printers and their buttons,
// the default, the drivers and theirs, the rest; disabled and hidden
// buttons are passed over.
TEST_F(AdminUsabilityTest, TabFollowsTheVisualOrder) {
    open();
    std::vector<std::uint16_t> visited;
    whenOpen(*dlg, [&] {
        // Stops when the focus is back on the first control: 13 ids are recorded and the 14th look
        // finds 5 again. The limit of 20 ends the loop if Tab never returns to the start, and the
        // surplus ids then make the comparison fail.
        for (int i = 0; i < 20; ++i) {
            Window* w = modelOf(QApplication::focusWidget());
            if (!w || (!visited.empty() && w->GetResId() == visited.front())) break;
            visited.push_back(w->GetResId());
            key(QApplication::focusWidget(), Qt::Key_Tab);
        }
    });
    // Buttons 3, 12 and 26 are absent because they are disabled when the dialog opens with the
    // default printer selected and no driver.
    EXPECT_EQ(visited, (std::vector<std::uint16_t>{5, 4, 16, 17, 20, 2, 28, 6, 25, 23, 22, 21, 1}));
}

// The default printer's line is bold, its text unchanged; a path too long
// for its label is cut in the middle and shown whole in the tooltip.
TEST_F(AdminUsabilityTest, TheDefaultIsMarkedAndLongPathsAreCutInTheMiddle) {
    open();
    // The dialog is not run here, so its widgets are created by hand, and each model change that a
    // widget should show needs a flush before it is read.
    presenter().Realize(*dlg);
    presenter().FlushPending();
    auto bold = [&] {
        std::vector<bool> marks;
        for (int row = 0; row < list(5)->count(); ++row) marks.push_back(list(5)->item(row)->font().bold());
        return marks;
    };
    EXPECT_EQ(bold(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(list(5)->item(0)->text().toStdString(), printers().GetEntry(0).str());
    printers().UserDoubleClick(1);  // ColorJet becomes the default
    presenter().FlushPending();
    EXPECT_EQ(bold(), (std::vector<bool>{false, true, false}));

    const String path = "/home/someone/with/a/rather/long/path/to/the/printer/configuration/of/this/office/Xpdefaults";
    FindControl<FixedText>(*dlg, 14)->SetText("Printer settings file: " + path);
    auto* label = qobject_cast<QLabel*>(peer(14));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->text().startsWith("Printer settings")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("Xpdefaults")) << label->text().toStdString();
    // The text the label holds is already the shortened one. Its beginning and end were checked
    // above, so fitting the width means that the middle was cut.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_TRUE(label->toolTip().endsWith(QString::fromStdString(path.str())));
}

// The shown entries of a list peer.
QStringList rowsOf(QListWidget* list) {
    QStringList rows;
    for (int row = 0; row < list->count(); ++row) rows << list->item(row)->text();
    return rows;
}

TEST_F(AdminUsabilityTest, TheDriverFilterNarrowsTheListTheRegistryActsOn) {
    open();
    QLineEdit* filter = nullptr;
    Steps steps;
    steps.then("the dialog on the screen", [&] { return dialogPeer() && dialogPeer()->isVisible(); })
        .then("words in any order and letter case narrow the list", [&] {
            filter = qobject_cast<QLineEdit*>(peer(28));
            EXPECT_NE(filter, nullptr);
            // Without the field the next step keeps returning false, so the test ends as failed
            // and not in a null access.
            if (!filter) return true;
            filter->setFocus();
            // Both words occur in "Kestrel ColorJet 2400", though in the other order and in
            // another case, so exactly one driver remains.
            type(filter, "2400 KESTREL");
            return true;
        })
        .then("the screen and the model show the one match", [&] {
            if (!filter || list(6)->count() != 1) return false;
            EXPECT_EQ(rowsOf(list(6)), QStringList{"Kestrel ColorJet 2400"});
            EXPECT_EQ(drivers().GetEntryCount(), 1);
            clickRow(6, "Kestrel ColorJet");
            // The catalogue still holds three drivers: this one may go.
            EXPECT_TRUE(FindControl<PushButton>(*dlg, 26)->IsEnabled());
            click(peer(12));
            EXPECT_EQ(printers().GetSelectEntry().Search("Kestrel ColorJet 2400"), 0) << "added for the match";
            // Typed after the existing text, giving "2400 KESTREL nothing". The list must become
            // empty, which shows that every word has to match and not just one of them.
            type(filter, " nothing");
            return true;
        })
        .then("no match: an empty list, nothing selected, Add off", [&] {
            // The empty list on the screen is the sign that the new filter has arrived; only then
            // is the state of the Add button looked at.
            if (list(6)->count() != 0) return false;
            EXPECT_FALSE(FindControl<PushButton>(*dlg, 12)->IsEnabled());
            filter->selectAll();
            key(filter, Qt::Key_Backspace);
            return true;
        })
        .then("a cleared filter shows every driver again; close", [&] {
            if (list(6)->count() != 3) return false;
            EXPECT_EQ(drivers().GetEntryCount(), 3);
            later([&] { click(peer(1)); });
            return true;
        });
    steps.start();
    dlg->Execute();
    EXPECT_TRUE(steps.done());
}

TEST_F(AdminUsabilityTest, TheImportListsFilterAndSaysWhenADirectoryHasNoDrivers) {
    open();
    // This dialog is never run: directories and filter text are given to the model, and each
    // FlushPending carries the result to the label and the list.
    PPDImportDialog import(dlg.get(), String(dir.file("xprinter")));
    auto* label = qobject_cast<QLabel*>(presenter().Realize(import.GetDriverText()));
    ASSERT_NE(label, nullptr);
    import.Import(String(dir.file("home")));
    presenter().FlushPending();
    const QString none = "No drivers found here";
    EXPECT_TRUE(label->text().startsWith(none)) << label->text().toStdString();
    import.Import(String(dir.file("xprinter/ppds")));
    presenter().FlushPending();
    // The message has to go away again once a directory with drivers is read, so a label that is
    // only ever set to it would fail here.
    EXPECT_FALSE(label->text().startsWith(none)) << "the instructions again";
    auto* list = qobject_cast<QListWidget*>(presenter().PeerOf(import.GetDriverList()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    import.GetFilter().UserSetText("office DUPLEX");
    presenter().FlushPending();
    EXPECT_EQ(rowsOf(list), QStringList{"Kestrel Office Duplex 900"});
    EXPECT_EQ(import.GetDriverList().GetEntryCount(), 1);
}

// A dialog keeps its size, no two of its controls overlap (a frame only
// surrounds), every mnemonic letter is used once, and every text fits its
// control.
void checkLayout(Window& dialog, const char* what) {
    // Stops at once without a widget, since everything below reads from it. The ASSERT is possible
    // because the function returns void.
    QWidget* top = presenter().Realize(dialog);
    ASSERT_NE(top, nullptr);
    presenter().FlushPending();
    // The controls are placed for one size: the window keeps it.
    EXPECT_EQ(top->minimumSize(), top->maximumSize()) << what << " can be resized";
    EXPECT_EQ(top->size(), top->minimumSize()) << what;
    std::vector<std::pair<Window*, QWidget*>> controls;
    for (Window* w : dialog.GetChildren())
        if (QWidget* p = presenter().PeerOf(*w); p && w->IsVisible()) controls.emplace_back(w, p);
    std::map<QChar, std::uint16_t> mnemonics;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto [w, p] = controls[i];
        const std::string name = std::string(what) + " " + w->GetTypeName() + " " + std::to_string(w->GetResId());
        EXPECT_TRUE(top->rect().contains(p->geometry())) << name << " lies outside the dialog";
        const String text = w->GetText();
        // The letter after '~' is the mnemonic: "~New name:" gives 'n'. Letters are compared in
        // lower case, so "~New" and "~next" would clash. A '~' at the very end has no letter and
        // is passed over.
        if (const std::size_t at = text.Search('~'); at != String::NotFound && at + 1 < text.Len()) {
            const QChar letter = QChar(text.GetChar(at + 1)).toLower();
            EXPECT_EQ(mnemonics.count(letter), 0u) << name << ": mnemonic " << letter.toLatin1() << " used by "
                                                   << mnemonics[letter];
            mnemonics[letter] = w->GetResId();
        }
        // Measured from the model's full text without the '~', so a label whose widget shows a
        // shortened text counts as cut off.
        const int width = p->fontMetrics().horizontalAdvance(kestrel::qt::WithoutMnemonic(text));
        if (auto* button = qobject_cast<QAbstractButton*>(p)) {
            // Leaves 8 pixels beside the text: one 72 pixels wide needs a button of at least 80.
            EXPECT_LE(width + 8, button->width()) << name << ": \"" << text.GetBuffer() << "\" is cut off";
        } else if (auto* label = qobject_cast<QLabel*>(p); label && label->wordWrap()) {
            // A wrapped label may be narrower than its text, so the height it needs at its present
            // width is compared instead.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name << " is cut off";
        } else if (label) {
            EXPECT_LE(width, label->width()) << name << ": \"" << text.GetBuffer() << "\" is cut off";
        }
        // A frame is skipped here as the first of a pair and in the inner loop as the second,
        // since it may come before or after the controls it surrounds. Its position and mnemonic
        // have been checked by then.
        if (w->GetType() == WindowType::GroupBox) continue;
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            if (controls[j].first->GetType() == WindowType::GroupBox) continue;
            EXPECT_FALSE(p->geometry().intersects(controls[j].second->geometry()))
                    << name << " overlaps " << controls[j].first->GetTypeName() << " "
                    << controls[j].first->GetResId();
        }
    }
}

TEST_F(AdminUsabilityTest, NoControlOverlapsOrCutsItsTextOff) {
    dlg.reset(XpDialog::Create(nullptr, true));
    checkLayout(*dlg, "administration with the advanced button");
    // The first dialog is gone before reset() runs and the second one is opened.
    dlg.reset();
    reset();
    open();
    checkLayout(*dlg, "administration");
    savePicture(*dlg, "admin-dialog-usable.png");
    // The prompt gets its label from the program's resources, because whether the text fits can
    // only be judged with the real wording.
    String label(XpResString(1022)), name("Laser");
    QueryString prompt(dlg.get(), label, name);
    checkLayout(prompt, "rename prompt");
    savePicture(prompt, "rename-prompt.png", 100, 50);
    PPDImportDialog import(dlg.get(), String(dir.file("xprinter")));
    checkLayout(import, "import");
    savePicture(import, "import-dialog.png");
}

}  // namespace
