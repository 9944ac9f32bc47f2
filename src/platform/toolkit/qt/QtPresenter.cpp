/*
 * Mirrors model windows into Qt widgets, called peers, and carries user input back to the model.
 * Realize builds the peers of a window tree and then writes all state into them; later changes
 * come through WindowChanged, which applies most at once and queues new children and list entries
 * for FlushPending. Signal handlers call the model first and then write its state back, because
 * the model may refuse or alter the input. The m_mirroring count is above zero while the presenter
 * writes, and input handlers ignore signals meanwhile. Modal runs add their own event loops, kept
 * in m_modalRuns.
 */
#include "platform/toolkit/qt/QtPresenter.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/toolkit/MessBox.hpp"
#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/TabDialog.hpp"
#include "platform/toolkit/qt/KeyForwarder.hpp"
#include "platform/toolkit/qt/PeerWidgets.hpp"
#include "platform/toolkit/qt/QtText.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <algorithm>

namespace kestrel::qt {

namespace {

// Set by the constructor and cleared by the destructor, so GetQtPresenter answers null outside the
// presenter's life.
QtPresenter* g_presenter = nullptr;

// RAII marker for "the presenter is writing model state into a peer":
// signals the peer emits meanwhile are not user input.
class Mirroring {
public:
    // A count rather than a flag lets guards nest: an inner guard takes it from 1 to 2 and back to
    // 1, and signals stay muted until the outer one ends too.
    explicit Mirroring(int& depth) : m_depth(depth) { ++m_depth; }
    ~Mirroring() { --m_depth; }
    Mirroring(const Mirroring&) = delete;
    Mirroring& operator=(const Mirroring&) = delete;

private:
    int& m_depth;
};

bool isMessBox(const Window& window) {
    switch (window.GetType()) {
    case WindowType::MessBox:
    case WindowType::ErrorBox:
    case WindowType::WarningBox:
    case WindowType::InfoBox:
    case WindowType::QueryBox:
        return true;
    default:
        return false;
    }
}

// Shows one row of a list as selected and current, scrolled into view
// (the caller has cleared the rest).
void markRow(QListWidget& list, int row) {
    list.item(row)->setSelected(true);
    // NoUpdate moves the current row without touching the selection; the default would select
    // again and could drop other selected rows. The row must exist, since item() answers null for
    // one that doesn't.
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    list.scrollToItem(list.item(row));
}

// Double clicks on a row of the list go to onRow, except while the
// presenter mirrors model state (mirroring > 0).
template <class OnRow>
void connectDoubleClick(QListWidget* list, QObject* context, const int& mirroring, OnRow onRow) {
    // The counter is captured by reference, so it must outlive the connection. The context object
    // limits that: when it is destroyed, Qt drops the connection.
    QObject::connect(list, &QListWidget::itemDoubleClicked, context, [list, &mirroring, onRow](QListWidgetItem* item) {
        if (mirroring || !item)
            return;
        const int row = list->row(item);
        if (row >= 0)
            onRow(static_cast<std::uint16_t>(row));
    });
}

// A MultiListBox is not counted even with WB_DROPDOWN set, so createPeer gives it an open list.
bool isDropDownList(const Window& window) {
    return (window.GetType() == WindowType::ListBox) && (window.GetStyle() & WB_DROPDOWN);
}

bool isInputControl(const Window& window) { return IsInputWindowType(window.GetType()); }

// The control a label names with its mnemonic: the input control right
// after it among its siblings, else the one right before it.
Window* labelBuddy(const Window& label) {
    const Window* parent = label.GetParent();
    if (!parent)
        return nullptr;
    const auto& siblings = parent->GetChildren();
    const auto it = std::find(siblings.begin(), siblings.end(), &label);
    if (it == siblings.end())
        return nullptr;
    // For the siblings edit, label, edit, the label names the second edit. The end and begin tests
    // come first because the neighbour may not exist.
    if (it + 1 != siblings.end() && isInputControl(**(it + 1)))
        return *(it + 1);
    if (it != siblings.begin() && isInputControl(**(it - 1)))
        return *(it - 1);
    return nullptr;
}

QMessageBox::Icon iconOf(MessBox::Kind kind) {
    switch (kind) {
    case MessBox::Kind::Error: return QMessageBox::Critical;
    case MessBox::Kind::Warning: return QMessageBox::Warning;
    case MessBox::Kind::Info: return QMessageBox::Information;
    case MessBox::Kind::Query: return QMessageBox::Question;
    case MessBox::Kind::Message: break;
    }
    return QMessageBox::NoIcon;
}

// The caption and role of a message box button by the result it stands for.
void buttonOf(short result, String& text, QMessageBox::ButtonRole& role) {
    switch (result) {
    case RET_OK: text = Application::GetStandardText(StandardButton::OK); role = QMessageBox::AcceptRole; return;
    case RET_YES: text = Application::GetStandardText(StandardButton::Yes); role = QMessageBox::YesRole; return;
    case RET_NO: text = Application::GetStandardText(StandardButton::No); role = QMessageBox::NoRole; return;
    case RET_RETRY: text = Application::GetStandardText(StandardButton::Retry); role = QMessageBox::AcceptRole; return;
    // A result without a case of its own is shown as a Cancel button, yet ExecuteMessBox still
    // answers the original number when it is pressed.
    case RET_CANCEL:
    default: text = Application::GetStandardText(StandardButton::Cancel); role = QMessageBox::RejectRole; return;
    }
}

}  // namespace

QtPresenter* GetQtPresenter() { return g_presenter; }

QtPresenter::QtPresenter() {
    // The application object must exist by now, as connections are made on it. Here and below
    // m_context is the receiver, so the connections can be cut by naming it and end when it is
    // destroyed.
    g_presenter = this;
    QObject::connect(qApp, &QApplication::focusChanged, &m_context,
                     [this](QWidget*, QWidget* now) { focusChanged(now); });
    KeyForwarder::Install(*this);
}

QtPresenter::~QtPresenter() {
    // The forwarder holds a reference to this presenter and looks up windows through it, so it
    // goes before the peers do.
    KeyForwarder::Remove();
    // Top-level peers take their children with them.
    std::vector<QPointer<QWidget>> topLevels;
    // One top-level peer can be the Qt parent of another, and deleting the first then deletes the
    // second. The guarded pointers turn null in that case, and deleting null does nothing.
    for (auto& [window, peer] : m_peers)
        if (peer && peer->isWindow())
            topLevels.push_back(peer);
    ++m_mirroring;  // focus moves while the peers go
    for (auto& peer : topLevels)
        delete peer.data();
    if (g_presenter == this)
        g_presenter = nullptr;
}

bool QtPresenter::isOwnTopLevel(const Window& window) { return isMessBox(window) || window.IsDialog(); }

// Null when no peer was made and also when Qt has already deleted it, because the map holds
// guarded pointers.
QWidget* QtPresenter::PeerOf(const Window& window) const {
    const auto it = m_peers.find(&window);
    return it == m_peers.end() ? nullptr : it->second.data();
}

// Finds only the peer itself. The line edit inside a combo box is not in the map, so callers that
// start from an inner widget climb its parents.
Window* QtPresenter::WindowOf(const QWidget* widget) const {
    const auto it = m_windows.find(static_cast<const QObject*>(widget));
    return it == m_windows.end() ? nullptr : it->second;
}

// Builds what is missing in the window's tree and then writes the state of the whole tree, so
// calling it for a window that already has a peer refreshes it and picks up new children. Message
// boxes get no peer.
QWidget* QtPresenter::Realize(Window& window) {
    if (isMessBox(window))
        return nullptr;  // shown by ExecuteMessBox
    QWidget* peer = PeerOf(window);
    if (!peer) {
        Window* parent = window.GetParent();
        // A child cannot be built without its parent's peer. The call climbs to the highest
        // ancestor that still lacks one, stopping at a dialog, and the peers are then made from
        // there downwards.
        if (!isOwnTopLevel(window) && parent && !PeerOf(*parent)) {
            // The parent builds its children, this one among them.
            Realize(*parent);
            return PeerOf(window);
        }
        peer = createPeer(window);
    }
    // All peers first, then their state: a label's mnemonic needs the peer
    // of the field it names, which may come after it.
    createMissingPeers(window);
    applyTree(window);
    // Tab order can be set only now, when the controls have their peers.
    if (window.IsDialog())
        applyTabOrder(static_cast<Dialog&>(window));
    return peer;
}

// Chains the peers in the model's order. Controls without a peer are passed over: for A, B, C with
// no peer for B, C follows A directly.
void QtPresenter::applyTabOrder(Dialog& dialog) {
    QWidget* previous = nullptr;
    for (Window* control : dialog.GetTabOrder()) {
        QWidget* peer = PeerOf(*control);
        if (!peer)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, peer);
        previous = peer;
    }
}

void QtPresenter::createMissingPeers(Window& window) {
    // The window is being completed right here, so a queued request to do it later would only
    // repeat the work.
    m_pendingRealize.erase(&window);
    for (Window* child : window.GetChildren()) {
        // Dialogs and message boxes have windows of their own and are built when they are run or
        // shown, not along with their parent.
        if (isOwnTopLevel(*child))
            continue;
        if (!PeerOf(*child))
            createPeer(*child);
        createMissingPeers(*child);
    }
}

// Works from the innermost children outwards, so a container is made visible after the controls
// inside it have their state.
void QtPresenter::applyTree(Window& window) {
    for (Window* child : window.GetChildren())
        if (!isOwnTopLevel(*child))
            applyTree(*child);
    applyAll(window);
}

// Makes one peer without its children and records it in both maps. A control's parent must have
// its peer already: a Qt widget made with a null parent becomes a separate window.
QWidget* QtPresenter::createPeer(Window& window) {
    QWidget* parentPeer = nullptr;
    if (Window* parent = window.GetParent()) {
        parentPeer = PeerOf(*parent);
        // A dialog may belong to a control that has no peer yet. The dialog around that control
        // then serves as parent, and the step below takes the top-level window of whichever peer
        // was found.
        if (isOwnTopLevel(window) && !parentPeer)
            if (Dialog* dialog = parent->GetParentDialog())
                parentPeer = PeerOf(*dialog);
        if (isOwnTopLevel(window) && parentPeer)
            parentPeer = parentPeer->window();
    }

    QWidget* peer = nullptr;
    switch (window.GetType()) {
    case WindowType::ModalDialog:
    case WindowType::ModelessDialog:
    case WindowType::TabDialog: {
        Dialog* dialog = static_cast<Dialog*>(&window);
        // The callback keeps a plain pointer to the model dialog. WindowDestroyed empties the
        // callback before the pointer could be used after the dialog's end.
        auto* d = new DialogPeer(parentPeer, [this, dialog] { userClose(*dialog); });
        d->setSizeGripEnabled(false);
        peer = d;
        break;
    }
    case WindowType::FixedText: {
        auto* label = new QLabel(parentPeer);
        label->setTextFormat(Qt::PlainText);
        peer = label;
        break;
    }
    case WindowType::GroupBox: {
        auto* group = new QGroupBox(parentPeer);
        // A frame drawn behind the controls it surrounds (they are its
        // siblings), never in front of them.
        group->lower();
        group->setFocusPolicy(Qt::NoFocus);
        peer = group;
        break;
    }
    case WindowType::PushButton:
    case WindowType::OKButton:
    case WindowType::CancelButton: {
        auto* button = new QPushButton(parentPeer);
        // Return presses the dialog's default button only, as in the model.
        button->setAutoDefault(false);
        peer = button;
        break;
    }
    case WindowType::CheckBox:
        peer = new QCheckBox(parentPeer);
        break;
    case WindowType::RadioButton: {
        auto* radio = new QRadioButton(parentPeer);
        radio->setAutoExclusive(false);  // the model keeps the groups
        peer = radio;
        break;
    }
    case WindowType::Edit:
    case WindowType::NumericField:
    case WindowType::MetricField:
        peer = new QLineEdit(parentPeer);
        break;
    case WindowType::ListBox:
    case WindowType::MultiListBox:
        if (isDropDownList(window)) {
            peer = new ElidingComboPeer(parentPeer);
        } else {
            auto* list = new QListWidget(parentPeer);
            list->setUniformItemSizes(true);
            peer = list;
        }
        break;
    case WindowType::ComboBox:
    case WindowType::NumericBox:
        if (window.GetStyle() & WB_DROPDOWN) {
            auto* combo = new QComboBox(parentPeer);
            combo->setEditable(true);
            // Otherwise Return in the field would add the typed text to Qt's list, and row numbers
            // would no longer match the model's entry positions.
            combo->setInsertPolicy(QComboBox::NoInsert);
            peer = combo;
        } else {
            peer = new SimpleComboPeer(parentPeer);
        }
        break;
    case WindowType::TabControl:
        peer = new TabPeer(parentPeer);
        break;
    case WindowType::TabPage:
        peer = new QWidget(parentPeer);
        break;
    default:
        // Windows and controls that paint themselves: plain windows,
        // pictures, the progress bar and the system's own controls.
        peer = new PaintedPeer(parentPeer, window);
        break;
    }
    m_peers[&window] = peer;
    m_windows[peer] = &window;
    // m_windows is keyed by address, and a new widget may get the address of a deleted one; a
    // stale entry would tie it to the wrong window. The key is a QObject pointer because the
    // widget part is already destroyed when this signal comes.
    QObject::connect(peer, &QObject::destroyed, &m_context,
                     [this](QObject* object) { m_windows.erase(object); });
    connectInput(window, peer);
    return peer;
}

// Picks the signals by the kind of widget. The static casts rely on createPeer having chosen the
// widget from the window's type. Labels, group boxes, dialogs and painted controls match no
// branch: they send no input this way.
void QtPresenter::connectInput(Window& window, QWidget* peer) {
    Window* w = &window;
    if (auto* button = qobject_cast<QAbstractButton*>(peer)) {
        QObject::connect(button, &QAbstractButton::clicked, &m_context, [this, w, button] {
            if (m_mirroring)
                return;
            static_cast<Button*>(w)->Click();
            // Click may run a handler that destroys the window, so w must not be touched before
            // isAlive has confirmed it. Qt has already flipped a check box at this point, which is
            // why the model's state is written back.
            if (isAlive(w) && (w->GetType() == WindowType::CheckBox || w->GetType() == WindowType::RadioButton))
                applyCheck(*w, button);  // the model may have refused
        });
    } else if (auto* list = qobject_cast<QListWidget*>(peer)) {
        QObject::connect(list, &QListWidget::itemSelectionChanged, &m_context,
                         [this, w] { listSelectionChanged(*w); });
        connectDoubleClick(list, &m_context, m_mirroring,
                           [w](std::uint16_t row) { static_cast<ListBox*>(w)->UserDoubleClick(row); });
    } else if (auto* combo = qobject_cast<QComboBox*>(peer)) {
        // Qt sends activated only for a choice the user makes, even when the same entry is picked
        // again, and not for setCurrentIndex.
        QObject::connect(combo, &QComboBox::activated, &m_context, [this, w, combo](int index) {
            if (m_mirroring || index < 0)
                return;
            if (auto* listBox = dynamic_cast<ListBox*>(w))
                listBox->UserSelect(static_cast<std::uint16_t>(index));
            else if (auto* comboBox = dynamic_cast<ComboBox*>(w))
                comboBox->UserSelect(static_cast<std::uint16_t>(index));
            if (isAlive(w)) {
                applySelection(*w, combo);
                applyText(*w, combo);
            }
        });
        if (QLineEdit* line = combo->lineEdit()) {
            QObject::connect(line, &QLineEdit::textEdited, &m_context, [this, w](const QString& text) {
                if (!m_mirroring)
                    if (auto* edit = dynamic_cast<Edit*>(w))
                        edit->UserSetText(FromQString(text));
            });
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(peer)) {
        // textEdited reports typing but not setText, so writing the model's text back doesn't
        // start another round.
        QObject::connect(line, &QLineEdit::textEdited, &m_context, [this, w, line](const QString& text) {
            if (m_mirroring)
                return;
            static_cast<Edit*>(w)->UserSetText(FromQString(text));
            if (isAlive(w))
                applyText(*w, line);  // a limit or a handler may have changed it
        });
    } else if (auto* simple = dynamic_cast<SimpleComboPeer*>(peer)) {
        QObject::connect(simple->Edit(), &QLineEdit::textEdited, &m_context, [this, w, simple](const QString& text) {
            if (m_mirroring)
                return;
            static_cast<Edit*>(w)->UserSetText(FromQString(text));
            if (isAlive(w)) {
                Mirroring guard(m_mirroring);
                applySelection(*w, simple);
            }
        });
        QObject::connect(simple->List(), &QListWidget::itemSelectionChanged, &m_context, [this, w, simple] {
            if (m_mirroring)
                return;
            const QList<QListWidgetItem*> items = simple->List()->selectedItems();
            // Clearing the selection chooses nothing, so the model keeps its text.
            if (items.isEmpty())
                return;
            static_cast<ComboBox*>(w)->UserSelect(static_cast<std::uint16_t>(simple->List()->row(items.front())));
            if (isAlive(w)) {
                Mirroring guard(m_mirroring);
                applyText(*w, simple);
            }
        });
        connectDoubleClick(simple->List(), &m_context, m_mirroring,
                           [w](std::uint16_t row) { static_cast<ComboBox*>(w)->UserDoubleClick(row); });
    } else if (auto* tabs = dynamic_cast<TabPeer*>(peer)) {
        QObject::connect(tabs->Bar(), &QTabBar::currentChanged, &m_context, [this, w, tabs](int index) {
            if (m_mirroring || index < 0)
                return;
            auto* control = static_cast<TabControl*>(w);
            // The tab bar counts positions while the model names pages by id, so the position is
            // translated first.
            control->UserSelectPage(control->GetPageId(static_cast<std::uint16_t>(index)));
            if (isAlive(w))
                applySelection(*w, tabs);  // the page may have refused to go
        });
    }
}

// Compares the rows Qt shows as selected with the model's and sends the difference as user input.
// With 1 and 3 selected in the model and 1, 3 and 4 on screen, only 4 is toggled; with 2 alone on
// screen, 2 is selected as by a plain click.
void QtPresenter::listSelectionChanged(Window& window) {
    if (m_mirroring)
        return;
    auto* listBox = dynamic_cast<ListBox*>(&window);
    auto* list = qobject_cast<QListWidget*>(PeerOf(window));
    if (!listBox || !list)
        return;
    std::vector<std::uint16_t> shown;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            shown.push_back(static_cast<std::uint16_t>(row));
    std::vector<std::uint16_t> model;
    for (std::uint16_t pos = 0; pos < listBox->GetEntryCount(); ++pos)
        if (listBox->IsEntryPosSelected(pos))
            model.push_back(pos);
    // Without a difference there is nothing to report, and the model's handlers are not called.
    if (shown == model)
        return;
    // A single-selection list takes the plain path whenever a row is shown. An emptied selection
    // goes to the other branch, where the entries the model still has selected are toggled.
    if (shown.size() == 1 || (!listBox->IsMultiSelectionEnabled() && !shown.empty())) {
        listBox->UserSelect(shown.front());
    } else {
        // Control-clicks and ranges: toggle every entry that differs.
        std::vector<std::uint16_t> differing;
        // The algorithm needs both inputs sorted; they are, because both loops collect positions
        // in rising order.
        std::set_symmetric_difference(shown.begin(), shown.end(), model.begin(), model.end(),
                                      std::back_inserter(differing));
        for (std::uint16_t pos : differing) {
            // A toggle may run a handler that destroys the list box, so this is asked again before
            // each further one.
            if (!isAlive(&window))
                return;
            listBox->UserToggle(pos);
        }
    }
    // While entries are queued the widget still has its old rows, and the model's positions may
    // not fit them. FlushPending sets the selection after refilling.
    if (isAlive(&window) && !m_pendingEntries.count(&window))
        applySelection(window, list);
}

void QtPresenter::focusChanged(QWidget* now) {
    if (m_mirroring)
        return;
    // Focus often lands on an inner widget, such as a combo box's line edit, so the search climbs
    // to the first widget with a model window. When the application loses focus, now is null, the
    // loop doesn't run and the model keeps its focus window.
    for (QWidget* w = now; w; w = w->parentWidget()) {
        if (Window* window = WindowOf(w)) {
            // Asking HasFocus first keeps a window that already has the model's focus from
            // grabbing it again.
            if (!window->IsDialog() && !window->HasFocus() && window->IsEnabled())
                window->GrabFocus();
            return;
        }
        if (w->isWindow())
            return;
    }
}

void QtPresenter::userClose(Dialog& dialog) {
    dialog.Close();
}

// ---------------------------------------------------------------------
// Mirroring model state into peers

void QtPresenter::applyAll(Window& window) {
    QWidget* peer = PeerOf(window);
    if (!peer)
        return;
    Mirroring guard(m_mirroring);
    // The order matters. Style decides whether a label wraps and geometry gives its width, and
    // applyText needs both to shorten a long text. Pages and entries must exist before one of them
    // can be selected.
    applyStyle(window, peer);
    applyGeometry(window, peer);
    applyText(window, peer);
    applyPages(window, peer);
    applyEntries(window, peer);
    // The entries have just been filled in, so a queued refill is no longer needed.
    m_pendingEntries.erase(&window);
    applySelection(window, peer);
    applyCheck(window, peer);
    peer->setEnabled(window.IsEnabled());
    applyVisible(window, peer);
    applyFocus(window, peer);
}

// Writes one kind of change into an existing peer. Entries and added children are only queued,
// since they tend to come in long runs; the others take effect at once.
void QtPresenter::apply(Window& window, WindowChange change) {
    QWidget* peer = PeerOf(window);
    if (!peer)
        return;
    Mirroring guard(m_mirroring);
    switch (change) {
    case WindowChange::ChildAdded:
        // The parent is queued rather than the child: Realize then looks through its children and
        // builds those still without a peer.
        m_pendingRealize.insert(&window);
        schedulePending();
        break;
    case WindowChange::Text:
    case WindowChange::Value:
        applyText(window, peer);
        break;
    case WindowChange::Enabled:
        peer->setEnabled(window.IsEnabled());
        break;
    case WindowChange::Visible:
        applyVisible(window, peer);
        break;
    case WindowChange::Style:
        applyStyle(window, peer);
        applyText(window, peer);
        // The selection is skipped while a refill is queued, because the rows on screen are not
        // yet the model's.
        if (!m_pendingEntries.count(&window))
            applySelection(window, peer);  // a list may have changed its selection mode
        break;
    case WindowChange::Colors:
    case WindowChange::Invalidate:
        // update only asks for a paint event, and Qt merges several requests into one; the Update
        // and Flush cases below paint before returning.
        peer->update();
        break;
    case WindowChange::Update:
    case WindowChange::Flush:
        if (peer->isVisible())
            peer->repaint();
        break;
    case WindowChange::Entries:
        m_pendingEntries.insert(&window);
        schedulePending();
        break;
    case WindowChange::Selection:
        if (!m_pendingEntries.count(&window))
            applySelection(window, peer);
        break;
    case WindowChange::Check:
        applyCheck(window, peer);
        break;
    case WindowChange::PosSize:
        applyGeometry(window, peer);
        break;
    case WindowChange::Focus:
        applyFocus(window, peer);
        break;
    case WindowChange::Pages:
        applyPages(window, peer);
        // Rebuilding the tab row loses its current tab, so the model's current page has to be set
        // again.
        applySelection(window, peer);
        break;
    case WindowChange::ModalEnded:
        break;  // handled by WindowChanged
    }
}

void QtPresenter::applyText(Window& window, QWidget* peer) {
    const String text = window.GetText();
    if (window.IsDialog()) {
        peer->setWindowTitle(WithoutMnemonic(text));
    } else if (auto* label = qobject_cast<QLabel*>(peer)) {
        QWidget* buddy = nullptr;
        // Only a text with the mnemonic mark '~' needs a buddy, the widget that Qt focuses when
        // the label's shortcut is pressed.
        if (text.Search('~') != String::NotFound)
            if (Window* buddyWindow = labelBuddy(window))
                buddy = PeerOf(*buddyWindow);
        label->setBuddy(buddy);
        // Without a buddy the shortcut would lead nowhere, so the mark is left out of the shown
        // text.
        const QString shown = buddy ? ToQtMnemonic(text) : WithoutMnemonic(text);
        // A text longer than its place (a path) is cut in the middle, and
        // can still be read in full in the tooltip.
        const bool clipped = label->fontMetrics().horizontalAdvance(WithoutMnemonic(text)) > label->width() &&
                             !label->wordWrap();
        // A label with a buddy keeps its full text and mnemonic even when it is too long, and gets
        // just the tooltip.
        label->setText(clipped && !buddy ? label->fontMetrics().elidedText(shown, Qt::ElideMiddle, label->width())
                                         : shown);
        label->setToolTip(clipped ? WithoutMnemonic(text) : QString());
    } else if (auto* group = qobject_cast<QGroupBox*>(peer)) {
        group->setTitle(ToQtMnemonic(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(peer)) {
        button->setText(ToQtMnemonic(text));
    } else if (auto* line = qobject_cast<QLineEdit*>(peer)) {
        const QString value = ToQString(text);
        // Setting an equal text is not harmless in Qt: it moves the cursor to the end and drops
        // the undo history. Someone typing in the middle of a word would lose their place after
        // each key.
        if (line->text() != value)
            line->setText(value);
    } else if (auto* simple = dynamic_cast<SimpleComboPeer*>(peer)) {
        const QString value = ToQString(text);
        if (simple->Edit()->text() != value)
            simple->Edit()->setText(value);
        // The highlighted proposal depends on the field's text, so it is looked up again.
        applySelection(window, peer);
    } else if (auto* combo = qobject_cast<QComboBox*>(peer)) {
        if (combo->isEditable()) {
            const QString value = ToQString(text);
            if (combo->currentText() != value)
                combo->setEditText(value);
        }
    } else {
        peer->update();
    }
}

// Replaces all rows with the model's entries, keeping row number and entry position equal, which
// the input handlers rely on. The selection is lost with the old rows, so callers follow with
// applySelection.
void QtPresenter::applyEntries(Window& window, QWidget* peer) {
    QStringList items;
    if (auto* listBox = dynamic_cast<ListBox*>(&window)) {
        for (std::uint16_t pos = 0; pos < listBox->GetEntryCount(); ++pos)
            items << ToQString(listBox->GetEntry(pos));
    } else if (auto* comboBox = dynamic_cast<ComboBox*>(&window)) {
        for (std::uint16_t pos = 0; pos < comboBox->GetEntryCount(); ++pos)
            items << ToQString(comboBox->GetEntry(pos));
    } else {
        return;
    }
    const QSignalBlocker blocker(peer);
    if (auto* simple = dynamic_cast<SimpleComboPeer*>(peer)) {
        // Blocking the peer doesn't cover the list inside it, which is an object with signals of
        // its own.
        const QSignalBlocker listBlocker(simple->List());
        simple->List()->clear();
        simple->List()->addItems(items);
    } else if (auto* list = qobject_cast<QListWidget*>(peer)) {
        list->clear();
        list->addItems(items);
        if (auto* listBox = dynamic_cast<ListBox*>(&window)) {
            for (int row = 0; row < list->count(); ++row) {
                if (!listBox->IsEntryEmphasized(static_cast<std::uint16_t>(row))) continue;
                QFont font = list->font();
                font.setBold(true);
                list->item(row)->setFont(font);
            }
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(peer)) {
        // Emptying and refilling an editable combo box can change the text in its field, so what
        // the user had there is kept and put back.
        const QString edit = combo->isEditable() ? combo->currentText() : QString();
        combo->clear();
        combo->addItems(items);
        if (combo->isEditable())
            combo->setEditText(edit);
    }
}

// Shows the model's selection without reporting it back as input. What that means depends on the
// window: selected rows, the proposal equal to the text, the current tab, or the whole text of an
// edit field marked.
void QtPresenter::applySelection(Window& window, QWidget* peer) {
    const QSignalBlocker blocker(peer);
    if (auto* listBox = dynamic_cast<ListBox*>(&window)) {
        if (auto* list = qobject_cast<QListWidget*>(peer)) {
            // The list widget learns of selection changes from its selection model, a separate
            // object that must be silenced as well.
            const QSignalBlocker modelBlocker(list->selectionModel());
            // The mode comes before the rows: in single selection Qt keeps only one row selected,
            // so a multiple selection set earlier would shrink.
            list->setSelectionMode(listBox->IsMultiSelectionEnabled() ? QAbstractItemView::ExtendedSelection
                                                                      : QAbstractItemView::SingleSelection);
            list->clearSelection();
            int first = -1;
            for (int row = 0; row < list->count(); ++row) {
                if (listBox->IsEntryPosSelected(static_cast<std::uint16_t>(row))) {
                    list->item(row)->setSelected(true);
                    if (first < 0)
                        first = row;
                }
            }
            if (first >= 0)
                markRow(*list, first);  // the first one current and in view
            // A top entry set by the model overrides the scrolling to the selection: with row 12
            // selected and top entry 10, row 10 ends up first in view. Zero leaves the view where
            // the selected row put it.
            if (listBox->GetTopEntry() > 0 && listBox->GetTopEntry() < list->count())
                list->scrollToItem(list->item(listBox->GetTopEntry()), QAbstractItemView::PositionAtTop);
            // Blocked signals skip the repaint the selection asks for.
            list->viewport()->update();
        } else if (auto* combo = qobject_cast<QComboBox*>(peer)) {
            const std::uint16_t pos = listBox->GetSelectEntryPos();
            // An index of -1 makes the combo box show no entry.
            combo->setCurrentIndex(pos == LISTBOX_ENTRY_NOTFOUND ? -1 : int(pos));
        }
    } else if (auto* comboBox = dynamic_cast<ComboBox*>(&window)) {
        // The proposal equal to the field's text is shown as chosen.
        if (auto* simple = dynamic_cast<SimpleComboPeer*>(peer)) {
            QListWidget* list = simple->List();
            const QSignalBlocker listBlocker(list);
            const QSignalBlocker modelBlocker(list->selectionModel());
            list->clearSelection();
            const std::uint16_t pos = comboBox->GetEntryPos(comboBox->GetText());
            if (pos != COMBOBOX_ENTRY_NOTFOUND && pos < list->count())
                markRow(*list, pos);
            list->viewport()->update();
        }
    } else if (auto* control = dynamic_cast<TabControl*>(&window)) {
        if (auto* tabs = dynamic_cast<TabPeer*>(peer)) {
            const std::uint16_t pos = control->GetPagePos(control->GetCurPageId());
            // With no current page, -1 is passed instead of the not-found value, which is no
            // position in the row.
            tabs->Bar()->setCurrentIndex(pos == TAB_PAGE_NOTFOUND ? -1 : int(pos));
        }
    } else if (auto* edit = dynamic_cast<Edit*>(&window)) {
        // Typing replaces a text the model has selected.
        if (auto* line = qobject_cast<QLineEdit*>(peer); line && edit->IsAllSelected())
            line->selectAll();
    }
}

// Handles check boxes and radio buttons; a push button passes both tests by and stays uncheckable.
// The blocker keeps setChecked from sending signals.
void QtPresenter::applyCheck(Window& window, QWidget* peer) {
    auto* button = qobject_cast<QAbstractButton*>(peer);
    if (!button)
        return;
    const QSignalBlocker blocker(button);
    if (auto* check = dynamic_cast<CheckBox*>(&window)) {
        button->setCheckable(true);
        button->setChecked(check->IsChecked());
    } else if (auto* radio = dynamic_cast<RadioButton*>(&window)) {
        button->setCheckable(true);
        button->setChecked(radio->IsChecked());
    }
}

void QtPresenter::applyGeometry(Window& window, QWidget* peer) {
    if (window.IsDialog()) {
        // A dialog gets a size but no position here, so its place on the screen is not set from
        // the model. A size of zero in either direction is ignored rather than fixing the window
        // at nothing.
        const Size size = window.GetOutputSizePixel();
        if (size.Width > 0 && size.Height > 0)
            peer->setFixedSize(int(size.Width), int(size.Height));
        return;
    }
    const Point pos = window.GetPosPixel();
    const Size size = window.GetSizePixel();
    // Negative model sizes count as zero.
    peer->setGeometry(int(pos.X), int(pos.Y), int(std::max(0L, size.Width)), int(std::max(0L, size.Height)));
}

void QtPresenter::applyStyle(Window& window, QWidget* peer) {
    const WinBits style = window.GetStyle();
    if (auto* button = qobject_cast<QPushButton*>(peer)) {
        button->setDefault((style & WB_DEFBUTTON) != 0);
    } else if (auto* line = qobject_cast<QLineEdit*>(peer)) {
        line->setReadOnly((style & WB_READONLY) != 0);
        // A limit of 0 leaves Qt's own limit in place. Larger ones are capped at 32767, Qt's
        // default for a line edit, so a model limit of 100000 becomes 32767.
        if (auto* edit = dynamic_cast<Edit*>(&window); edit && edit->GetMaxTextLen() > 0)
            line->setMaxLength(static_cast<int>(std::min<std::size_t>(edit->GetMaxTextLen(), 32767)));
    } else if (dynamic_cast<PaintedPeer*>(peer)) {
        // The system's own controls take the keyboard when they ask for it.
        peer->setFocusPolicy((style & WB_TABSTOP) ? Qt::StrongFocus : Qt::NoFocus);
    } else if (auto* label = qobject_cast<QLabel*>(peer)) {
        Qt::Alignment horizontal = Qt::AlignLeft;
        if (style & WB_CENTER)
            horizontal = Qt::AlignHCenter;
        else if (style & WB_RIGHT)
            horizontal = Qt::AlignRight;
        // A label with room for two lines or more wraps its text.
        const bool wrap = (style & WB_WORDBREAK) || window.GetSizePixel().Height >= 2 * label->fontMetrics().height();
        // With a font 16 pixels high, a label of 32 pixels wraps and one of 31 doesn't. Wrapped
        // text starts at the top, a single line is centred vertically.
        label->setWordWrap(wrap);
        label->setAlignment(horizontal | (wrap ? Qt::AlignTop : Qt::AlignVCenter));
    }
}

void QtPresenter::applyPages(Window& window, QWidget* peer) {
    auto* control = dynamic_cast<TabControl*>(&window);
    auto* tabs = dynamic_cast<TabPeer*>(peer);
    if (!control || !tabs)
        return;
    // Adding and removing tabs changes the current one, which would otherwise look like the user
    // switching pages.
    const QSignalBlocker blocker(tabs->Bar());
    QTabBar* bar = tabs->Bar();
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    for (std::uint16_t pos = 0; pos < control->GetPageCount(); ++pos)
        bar->addTab(ToQtMnemonic(control->GetPageText(control->GetPageId(pos))));
    tabs->resize(tabs->size());
}

void QtPresenter::applyVisible(Window& window, QWidget* peer) {
    if (peer->isWindow())
        return;  // top-level windows are shown by ExecuteModal and ShowModeless
    peer->setVisible(window.IsVisible());
}

void QtPresenter::applyFocus(Window& window, QWidget* peer) {
    // Focus on a dialog as a whole is left alone, so that it isn't taken away from the control
    // inside.
    if (!window.HasFocus() || window.IsDialog())
        return;
    if (auto* combo = qobject_cast<QComboBox*>(peer); combo && combo->lineEdit())
        combo->lineEdit()->setFocus(Qt::OtherFocusReason);
    else
        peer->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------
// Changes, runs and events

void QtPresenter::schedulePending() {
    // One timer serves all changes made before the event loop turns: 500 entries inserted one by
    // one cause a single refill.
    if (m_pendingScheduled)
        return;
    m_pendingScheduled = true;
    QTimer::singleShot(0, &m_context, [this] { FlushPending(); });
}

void QtPresenter::FlushPending() {
    // Cleared before the work starts, so a change made while flushing can schedule the next turn.
    m_pendingScheduled = false;
    // The first element is fetched anew each time, because Realize removes further windows from
    // the set while it builds their trees and would invalidate an iterator.
    while (!m_pendingRealize.empty()) {
        Window* window = *m_pendingRealize.begin();
        m_pendingRealize.erase(m_pendingRealize.begin());
        Realize(*window);
    }
    // Peers are built before this copy is taken: building fills their entries and removes them
    // from the queue, which saves a second refill. Emptying the set before the loop lets
    // applySelection and new requests work as usual.
    const std::vector<Window*> entries(m_pendingEntries.begin(), m_pendingEntries.end());
    m_pendingEntries.clear();
    for (Window* window : entries) {
        if (QWidget* peer = PeerOf(*window)) {
            Mirroring guard(m_mirroring);
            applyEntries(*window, peer);
            applySelection(*window, peer);
            applyText(*window, peer);
        }
    }
}

void QtPresenter::WindowChanged(Window& window, WindowChange change) {
    // Ending a run concerns the event loop and not the widget, so it is dealt with even if the
    // peer has gone.
    if (change == WindowChange::ModalEnded) {
        if (window.IsDialog())
            endModalRun(static_cast<Dialog&>(window));
        return;
    }
    if (PeerOf(window)) {
        apply(window, change);
        return;
    }
    // A window built after its dialog was shown gets its peer on the next
    // turn of the event loop, when its constructor has finished.
    if (isOwnTopLevel(window))
        return;
    // If the parent has no peer either, nothing is queued: the window will be built along with its
    // parent.
    if (Window* parent = window.GetParent(); parent && PeerOf(*parent)) {
        m_pendingRealize.insert(&window);
        schedulePending();
    }
}

// Cuts all ties between a dying model window and its peer. The window is used only by its address
// here, as a key in the queues and maps, so this works even late in its destruction.
void QtPresenter::WindowDestroyed(Window& window) {
    m_pendingEntries.erase(&window);
    m_pendingRealize.erase(&window);
    for (auto& run : m_modalRuns) {
        if (run.dialog == &window) {
            // The run's record stays in the list, since ExecuteModal is still on the stack and
            // removes it itself; only the pointer to the dialog is cleared.
            run.loop->exit();
            run.dialog = nullptr;
        }
    }
    const auto found = m_peers.find(&window);
    if (found == m_peers.end())
        return;
    QPointer<QWidget> peer = found->second;
    m_peers.erase(found);
    if (!peer)
        return;
    // This has to happen by hand, because the disconnect below also cuts the destroyed signal that
    // would otherwise remove the entry.
    m_windows.erase(peer.data());
    // The model window is gone: nothing may reach it from the peer now.
    QObject::disconnect(peer.data(), nullptr, &m_context, nullptr);
    // The inner line edit, list or tab bar sends its own signals with the model window captured in
    // the handlers, so those connections are cut as well.
    for (QObject* child : peer->findChildren<QObject*>(Qt::FindDirectChildrenOnly))
        QObject::disconnect(child, nullptr, &m_context, nullptr);
    if (auto* painted = dynamic_cast<PaintedPeer*>(peer.data()))
        painted->Detach();
    if (auto* dialog = dynamic_cast<DialogPeer*>(peer.data()))
        dialog->SetUserClose({});
    {
        // Hiding moves Qt's focus; that is no user input.
        Mirroring guard(m_mirroring);
        peer->hide();
    }
    // Deleted later: the peer may be the sender of the signal being handled.
    peer->deleteLater();
}

// Shows the dialog and returns when its run has ended, through endModalRun or the dialog's
// destruction. Runs may nest, each with its own loop on the stack. The answer is RET_CANCEL on
// each path; no result is read from the dialog here.
short QtPresenter::ExecuteModal(ModalDialog& dialog) {
    auto* peer = dynamic_cast<DialogPeer*>(Realize(dialog));
    FlushPending();
    // The dialog may have been ended before its loop exists. Entering the loop then would wait for
    // an exit that has already been asked for.
    if (!peer || dialog.IsEnded())
        return RET_CANCEL;
    // The presenter's own loop rather than QDialog::exec: the window stays
    // up, and keeps the windows behind it blocked, until the run has really
    // returned (QDialog hides itself before its loop is left, so input
    // could reach the parent dialog while this run is still on the stack).
    QEventLoop loop;
    m_modalRuns.push_back({&dialog, peer, &loop});
    // The peer can be deleted while the loop runs, so it is reached through a guarded pointer
    // afterwards.
    QPointer<DialogPeer> guard(peer);
    peer->setWindowModality(Qt::ApplicationModal);
    peer->show();
    peer->raise();
    peer->activateWindow();
    loop.exec(QEventLoop::DialogExec);
    // The loop's address identifies the run, because the dialog pointer may have been cleared and
    // other runs may have been added and removed meanwhile.
    const auto it = std::find_if(m_modalRuns.begin(), m_modalRuns.end(),
                                 [&loop](const ModalRun& run) { return run.loop == &loop; });
    if (it != m_modalRuns.end())
        m_modalRuns.erase(it);
    if (guard) {
        guard->hide();
        // The peer is kept for later use, and ShowModeless may show the same one without blocking
        // other windows.
        guard->setWindowModality(Qt::NonModal);
    }
    return RET_CANCEL;
}

// exit only asks the loop to stop. If an outer dialog is ended while an inner one runs, its
// ExecuteModal returns after the inner loop has returned.
void QtPresenter::endModalRun(Dialog& dialog) {
    for (auto& run : m_modalRuns)
        if (run.dialog == &dialog)
            run.loop->exit();
}

// A message box has no lasting peer: a QMessageBox is built from the model for this one call and
// goes when the call returns.
short QtPresenter::ExecuteMessBox(MessBox& box) {
    FlushPending();
    QWidget* parent = nullptr;
    if (Window* owner = box.GetParent()) {
        Window* top = owner->GetParentDialog() ? static_cast<Window*>(owner->GetParentDialog()) : owner;
        // A hidden parent is not used; the dialog that is currently modal, if there is one, takes
        // its place.
        if (QWidget* peer = PeerOf(*top); peer && peer->isVisible())
            parent = peer->window();
    }
    if (!parent)
        parent = QApplication::activeModalWidget();

    QMessageBox message(parent);
    message.setIcon(iconOf(box.GetKind()));
    message.setWindowTitle(WithoutMnemonic(box.GetText()));
    message.setTextFormat(Qt::PlainText);
    message.setText(ToQString(box.GetMessText()));
    // Pairs each Qt button with the model's result, because the return value of exec says nothing
    // about buttons added by hand.
    std::vector<std::pair<QAbstractButton*, short>> buttons;
    for (short result : box.GetButtonResults()) {
        String caption;
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        buttonOf(result, caption, role);
        QPushButton* button = message.addButton(ToQtMnemonic(caption), role);
        buttons.emplace_back(button, result);
        if (result == box.GetDefaultResult())
            message.setDefaultButton(button);
    }
    message.exec();
    QAbstractButton* clicked = message.clickedButton();
    // If the box was closed without one of these buttons, none matches and the answer is
    // RET_CANCEL.
    for (const auto& [button, result] : buttons)
        if (button == clicked)
            return result;
    return RET_CANCEL;
}

// Hiding never builds a peer, and the peer stays for the next showing. Showing goes through
// Realize, which refreshes the state of an existing peer too.
void QtPresenter::ShowModeless(Dialog& dialog, bool visible) {
    QWidget* peer = PeerOf(dialog);
    if (!visible) {
        if (peer)
            peer->hide();
        return;
    }
    peer = Realize(dialog);
    FlushPending();
    if (!peer)
        return;
    // A window without a parent shown during a modal run would be blocked
    // by it: it belongs to the dialog that runs.
    if (!peer->parentWidget() && !m_modalRuns.empty() && m_modalRuns.back().peer)
        peer->setParent(m_modalRuns.back().peer, peer->windowFlags());
    peer->setWindowModality(Qt::NonModal);
    // This must follow the change of parent, since Qt hides a widget that is given a new one.
    peer->show();
    peer->raise();
}

// Queued model changes go first, so that the events handled next already meet up-to-date widgets.
void QtPresenter::ProcessEvents() {
    FlushPending();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtPresenter::UserEventPosted() {
    // Queued into the GUI thread's event loop, from whichever thread posted.
    QMetaObject::invokeMethod(&m_context, [] { Application::DispatchUserEvents(); }, Qt::QueuedConnection);
}

// Answers null unless Qt runs on X11, so callers must expect no display under Wayland or without a
// screen.
_XDisplay* QtPresenter::GetXDisplay() {
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->display();
#endif
    return nullptr;
}

void QtPresenter::SetWaitPointer(bool wait) {
    // Qt keeps override cursors on a stack. Setting the wait cursor twice and restoring it once
    // would leave it on the screen, so repeated requests are dropped and each push is matched by
    // one pop.
    if (wait == m_waitShown)
        return;
    m_waitShown = wait;
    if (wait)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

}  // namespace kestrel::qt
