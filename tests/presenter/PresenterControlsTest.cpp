// The presenter's mirroring and input for single controls, message boxes,
// self-painted controls, the wait pointer and event processing.

#include "platform/toolkit/Toolkit.hpp"
#include "platform/toolkit/qt/QtText.hpp"
#include "presenter/PresenterTestSupport.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <memory>
#include <thread>

namespace {

using namespace presenter_test;

// Static initialisation registers the environment, so the presenter is installed before the first
// test runs, and GoogleTest owns the object from then on. Most of the work below follows one
// pattern: build toolkit objects, fetch their Qt peers through presenter(), then change one side
// and check the other.
testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new PresenterEnvironment);

// The toolkit marks a mnemonic with "~", Qt with "&". A literal "&" must therefore be doubled for
// Qt, or Qt would take it as a mnemonic: "B&H ~Fonts" becomes "B&&H &Fonts". A doubled "~~" stands
// for one literal tilde and marks nothing. The plain form drops the marks and leaves "&" single.
TEST(QtText, MnemonicsBecomeQtsAndLiteralAmpersandsAreDoubled) {
    const struct {
        const char* model;
        const char* qt;
        const char* plain;
    } cases[] = {
        {"~Add Printer", "&Add Printer", "Add Printer"},
        {"Re~move", "Re&move", "Remove"},
        {"B&H ~Fonts", "B&&H &Fonts", "B&H Fonts"},
        {"100~~ sure", "100~ sure", "100~ sure"},
        {"Grüße ~Ä", "Grüße &Ä", "Grüße Ä"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kestrel::qt::ToQtMnemonic(c.model), QString::fromUtf8(c.qt)) << c.model;
        EXPECT_EQ(kestrel::qt::WithoutMnemonic(c.model), QString::fromUtf8(c.plain)) << c.model;
    }
}

// A dialog built in code with one control of each common kind.
class ControlsDialog : public ModalDialog {
public:
    // The members are built in their declaration order, label directly before edit. The buddy
    // check relies on that order, because the label's mnemonic goes to the field after it.
    ControlsDialog() : ModalDialog(nullptr), label(this), edit(this), list(this), check(this), radioA(this),
                       radioB(this), button(this), group(this), dropDown(this, WB_BORDER | WB_DROPDOWN) {
        SetOutputSizePixel(Size{300, 200});
        label.SetPosSizePixel(Point{10, 10}, Size{120, 20});
        label.SetText("~Name:");
        edit.SetPosSizePixel(Point{130, 10}, Size{150, 24});
        list.SetPosSizePixel(Point{10, 40}, Size{120, 100});
        for (const char* e : {"one", "two", "three"}) list.InsertEntry(e);
        check.SetPosSizePixel(Point{140, 40}, Size{150, 20});
        check.SetText("~Check");
        radioA.SetPosSizePixel(Point{140, 64}, Size{150, 20});
        radioA.SetText("~A");
        // WB_GROUP starts a radio group here. radioB lacks the bit and so belongs to the same
        // group, which is why checking one of the two must clear the other.
        radioA.SetStyle(WB_GROUP);
        radioA.Check();
        radioB.SetPosSizePixel(Point{140, 88}, Size{150, 20});
        radioB.SetText("~B");
        button.SetPosSizePixel(Point{140, 150}, Size{100, 28});
        button.SetText("Fish & ~Chips");
        group.SetPosSizePixel(Point{135, 35}, Size{160, 80});
        dropDown.SetPosSizePixel(Point{10, 150}, Size{120, 24});
        dropDown.InsertEntry("A4");
        dropDown.InsertEntry("Letter");
        // Four controls share one counter, linked after the entries are filled in. The check box
        // and the radio buttons have no handler, so clicking them must leave the count alone.
        list.SetSelectHdl(LINK(this, ControlsDialog, Count));
        dropDown.SetSelectHdl(LINK(this, ControlsDialog, Count));
        edit.SetModifyHdl(LINK(this, ControlsDialog, Count));
        button.SetClickHdl(LINK(this, ControlsDialog, Count));
    }
    DECL_LINK(Count, void*);

    FixedText label;
    Edit edit;
    ListBox list;
    CheckBox check;
    RadioButton radioA, radioB;
    PushButton button;
    GroupBox group;
    // The same class as list, but built with WB_DROPDOWN, so its peer has to be a QComboBox
    // instead of a QListWidget.
    ListBox dropDown;
    int handled = 0;
};
IMPL_LINK(ControlsDialog, Count, void*, p) {
    ++handled;
    return 0;
}

// Works in two halves on one dialog: first the program changes the model and the widgets must
// follow silently, then Qt input changes the widgets and the model must follow, running its
// handlers. The expected values of handled build on each other, so a step added in the middle
// shifts all later counts.
TEST(Presenter, PeersMirrorTheModelAndInputRunsTheHandlers) {
    ControlsDialog dlg;
    QWidget* top = presenter().Realize(dlg);
    ASSERT_NE(top, nullptr);
    auto* label = qobject_cast<QLabel*>(presenter().PeerOf(dlg.label));
    auto* edit = qobject_cast<QLineEdit*>(presenter().PeerOf(dlg.edit));
    auto* list = qobject_cast<QListWidget*>(presenter().PeerOf(dlg.list));
    auto* check = qobject_cast<QCheckBox*>(presenter().PeerOf(dlg.check));
    auto* radioB = qobject_cast<QRadioButton*>(presenter().PeerOf(dlg.radioB));
    auto* button = qobject_cast<QPushButton*>(presenter().PeerOf(dlg.button));
    ASSERT_TRUE(label && edit && list && check && radioB && button);
    EXPECT_NE(qobject_cast<QGroupBox*>(presenter().PeerOf(dlg.group)), nullptr);
    EXPECT_EQ(button->geometry(), QRect(140, 150, 100, 28));
    EXPECT_EQ(button->text(), "Fish && &Chips");
    EXPECT_EQ(label->buddy(), edit) << "the label's mnemonic names the field after it";
    EXPECT_EQ(list->count(), 3);
    auto* dropDown = qobject_cast<QComboBox*>(presenter().PeerOf(dlg.dropDown));
    ASSERT_NE(dropDown, nullptr) << "a list that drops down";
    EXPECT_EQ(dropDown->count(), 2);
    // A QComboBox selects its first item by itself when it is filled. The model has no selection
    // yet, so the peer must show none.
    EXPECT_EQ(dropDown->currentIndex(), -1);

    // Model changes reach the peers (list entries on the next turn).
    dlg.edit.SetText("lp0");
    dlg.button.Disable();
    dlg.check.Hide();
    dlg.list.InsertEntry("four");
    // Position 3 is the entry inserted just before, which the peer may not have yet. The list is
    // compared only after processEvents has given it a turn.
    dlg.list.SelectEntryPos(3);
    dlg.radioB.Check();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "lp0");
    EXPECT_FALSE(button->isEnabled());
    // isHidden tells the check box's own state. isVisible would also be false merely because the
    // window around it is not shown.
    EXPECT_TRUE(check->isHidden());
    ASSERT_EQ(list->count(), 4);
    EXPECT_TRUE(list->item(3)->isSelected());
    EXPECT_TRUE(radioB->isChecked());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(presenter().PeerOf(dlg.radioA))->isChecked());
    EXPECT_EQ(dlg.handled, 0) << "program changes run no handlers";

    // Real input runs the model's user actions.
    ASSERT_TRUE(showActive(top));
    // Mouse events of a list go to its viewport, and visualItemRect is in viewport coordinates.
    // Item 1 is "two", as positions count from 0.
    click(list->viewport(), list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(dlg.list.GetSelectEntryPos(), 1);
    EXPECT_EQ(dlg.handled, 1);
    edit->setFocus();
    // The text was set to "lp0" above, so typing one character at its end gives "lp0x" and one
    // modify call, the second handler run.
    type(edit, "x");
    EXPECT_EQ(dlg.edit.GetText(), "lp0x");
    EXPECT_EQ(dlg.handled, 2);
    EXPECT_TRUE(dlg.edit.HasFocus()) << "Qt's focus is the model's";
    // Clicks near the left edge, on the round mark. The widget is 150 wide with a one-letter
    // caption, so its centre may lie outside the part that accepts a click.
    click(qobject_cast<QRadioButton*>(presenter().PeerOf(dlg.radioA)), QPoint(6, 10));
    EXPECT_TRUE(dlg.radioA.IsChecked());
    EXPECT_FALSE(dlg.radioB.IsChecked());
    EXPECT_FALSE(radioB->isChecked());
    // The button was disabled in the first half, and Qt gives no click from a disabled button. The
    // count goes from 2 to 3 because the radio click in between ran no handler.
    dlg.button.Enable();
    click(button);
    EXPECT_EQ(dlg.handled, 3);
    // Emitting the signal does not itself move the combo box's index. The index 1 checked below
    // therefore has to come back from the model.
    dropDown->activated(1);  // what choosing "Letter" in its popup emits
    EXPECT_EQ(dlg.dropDown.GetSelectEntry(), "Letter");
    EXPECT_EQ(dlg.handled, 4);
    EXPECT_EQ(dropDown->currentIndex(), 1);
    top->hide();
}

TEST(Presenter, MessageBoxesHaveTheButtonsAndDefaultOfTheirStyle) {
    const struct {
        WinBits style;
        std::vector<const char*> buttons;
        const char* preselected;
        // Runs parallel to buttons: results[i] is what Execute must return after a click on
        // buttons[i].
        std::vector<short> results;  // of each button, clicked in turn
        short escape;                // Escape (or the window's close button)
    } cases[] = {
        {WB_OK | WB_DEF_OK, {"OK"}, "OK", {RET_OK}, RET_OK},
        {WB_OK_CANCEL | WB_DEF_OK, {"OK", "Cancel"}, "OK", {RET_OK, RET_CANCEL}, RET_CANCEL},
        {WB_OK_CANCEL | WB_DEF_CANCEL, {"OK", "Cancel"}, "Cancel", {RET_OK, RET_CANCEL}, RET_CANCEL},
        {WB_YES_NO | WB_DEF_YES, {"Yes", "No"}, "Yes", {RET_YES, RET_NO}, RET_NO},
        {WB_YES_NO | WB_DEF_NO, {"Yes", "No"}, "No", {RET_YES, RET_NO}, RET_NO},
        {WB_RETRY_CANCEL | WB_DEF_RETRY, {"Retry", "Cancel"}, "Retry", {RET_RETRY, RET_CANCEL}, RET_CANCEL},
    };
    for (const auto& c : cases) {
        // Escape answers as the box's escape button: Cancel, else No, else
        // the only button.
        {
            // Each run needs its own box and script, since Execute returns when the box is
            // answered. The script is declared after the box and so is destroyed first, checking
            // then that no step was left over.
            QueryBox box(nullptr, c.style, String("Remove the printer?"));
            Steps steps;
            steps.then("the message box", [&] {
                // The box appears only once Execute runs its loop. Until then the step answers
                // false and is tried again.
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!shown) return false;
                later([shown] { key(shown, Qt::Key_Escape); });
                return true;
            });
            // Must come before Execute, which blocks until the box closes. The timer then drives
            // the steps from inside the box's own loop.
            steps.start();
            EXPECT_EQ(box.Execute(), c.escape) << "Escape, style " << std::hex << c.style;
        }
        // Clicks each button in turn, so the result is shown to depend on the button and not on
        // the default: with WB_YES_NO | WB_DEF_NO, i = 0 clicks "Yes" and expects RET_YES although
        // "No" is preselected.
        for (std::size_t i = 0; i < c.buttons.size(); ++i) {
            QueryBox box(nullptr, c.style, String("Remove the printer?"));
            box.SetText("Please Confirm");
            Steps steps;
            steps.then("the message box", [&] {
                auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!shown) return false;
                EXPECT_EQ(shown->text(), "Remove the printer?");
                EXPECT_EQ(shown->windowTitle(), "Please Confirm");
                EXPECT_EQ(static_cast<std::size_t>(shown->buttons().size()), c.buttons.size());
                for (const char* caption : c.buttons) EXPECT_NE(messageButton(shown, caption), nullptr) << caption;
                EXPECT_EQ(shown->defaultButton(), messageButton(shown, c.preselected));
                QAbstractButton* b = messageButton(shown, c.buttons[i]);
                // The click waits for the next turn, when this lambda's locals are gone, so the
                // button pointer is captured by value.
                if (b) later([b] { click(b); });
                return true;
            });
            steps.start();
            EXPECT_EQ(box.Execute(), c.results[i]) << c.buttons[i] << " of style " << std::hex << c.style;
        }
    }
}

// A control that paints itself: a filled rectangle and progress blocks.
class PaintedControl : public Control {
public:
    explicit PaintedControl(Window* parent) : Control(parent, WB_TABSTOP) {}
    // Records the code and does not pass the event on to Control, so the test sees exactly what
    // the presenter delivered, in order.
    void KeyInput(const KeyEvent& event) override { keys.push_back(event.GetCode()); }
    std::vector<std::uint16_t> keys;
    void Paint(const Rectangle&) override {
        SetLineColor();
        SetFillColor(Color(200, 0, 0));
        DrawRect(Rectangle(Point{0, 0}, Size{20, 20}));
        SetFillColor(Color(0, 0, 160));
        // Three blocks of 10 x 10 with gaps of 2, from x = 30.
        DrawProgress(this, Point{30, 5}, 2, 10, 10, 0, 2500, 1000);
    }
};

TEST(Presenter, SelfPaintedControlsPaintThroughTheirOutputDevice) {
    ModalDialog dlg(nullptr);
    dlg.SetOutputSizePixel(Size{100, 40});
    PaintedControl control(&dlg);
    control.SetPosSizePixel(Point{0, 0}, Size{100, 40});
    control.SetBackground(Color(255, 255, 255));
    presenter().Realize(dlg);
    QWidget* peer = presenter().PeerOf(control);
    ASSERT_NE(peer, nullptr);
    // grab renders the widget into a pixmap without a window on the screen, which makes Paint run.
    const QImage image = peer->grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(200, 0, 0));
    // Blocks start at x = 30, 42 and 54, each 10 wide plus a gap of 2. With 1000 per block, 2500
    // reaches blocks 0, 1 and 2 (starting at 0, 1000 and 2000). Block 3 would start at x = 66, so
    // x = 70 must stay white.
    EXPECT_EQ(image.pixelColor(35, 10), QColor(0, 0, 160)) << "block 0";
    EXPECT_EQ(image.pixelColor(41, 10), QColor(255, 255, 255)) << "the gap";
    EXPECT_EQ(image.pixelColor(59, 10), QColor(0, 0, 160)) << "block 2, partly reached, drawn whole";
    EXPECT_EQ(image.pixelColor(70, 10), QColor(255, 255, 255)) << "no block 3";
    EXPECT_EQ(image.pixelColor(25, 30), QColor(255, 255, 255)) << "the background";

    // Keys typed into it reach the model's key handling.
    EXPECT_EQ(peer->focusPolicy(), Qt::StrongFocus);
    // key sends a press and a release straight to the widget, whatever has the focus. Two keys
    // make four events but two recorded codes, so releases must not count.
    key(peer, Qt::Key_Right);
    key(peer, Qt::Key_Home);
    EXPECT_EQ(control.keys, (std::vector<std::uint16_t>{KEY_RIGHT, KEY_HOME}));
}

// Waits nest: two EnterWait calls need two LeaveWait calls before the pointer returns to normal.
// Qt reports a null override cursor when none is set.
TEST(Presenter, WaitPointerAndReschedule) {
    presenter();
    Application::EnterWait();
    Application::EnterWait();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Application::LeaveWait();
    EXPECT_NE(QApplication::overrideCursor(), nullptr) << "still one wait open";
    Application::LeaveWait();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    bool ran = false;
    QTimer::singleShot(0, qApp, [&ran] { ran = true; });
    Application::Reschedule();
    EXPECT_TRUE(ran);
}

// A user event posted on another thread (a print job's end) runs on the GUI
// thread from Qt's own event loop, without a Reschedule.
struct EventTarget {
    // A default-constructed id stands for no thread, so the comparison in the test cannot succeed
    // unless the handler has run.
    std::thread::id thread;
    int calls = 0;
    DECL_LINK(EventHdl, void*);
};
IMPL_LINK(EventTarget, EventHdl, void*, pArg) {
    thread = std::this_thread::get_id();
    ++calls;
    return 0;
}

TEST(Presenter, UserEventsFromAnotherThreadRunInTheGuiLoop) {
    presenter();
    EventTarget target;
    // join makes sure the event is posted and the posting thread has ended before the loop below
    // starts, so the handler cannot have that thread left to run on.
    std::thread([&target] { Application::PostUserEvent(LINK(&target, EventTarget, EventHdl)); }).join();
    // Stops as soon as the handler has run. Otherwise it gives up after 100 turns, which is at
    // least half a second of sleeping.
    for (int i = 0; i < 100 && target.calls == 0; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    EXPECT_EQ(target.calls, 1);
    EXPECT_EQ(target.thread, std::this_thread::get_id());
    EXPECT_EQ(Application::GetPendingUserEventCount(), 0u);
}

}  // namespace
