/*
 * Puts one event filter on the Qt application and offers key presses to the model before Qt's
 * widgets handle them. A press is traced from the receiving widget up to the nearest one with a
 * model window, translated into a model key code and character, and passed to PreNotify from that
 * window up through its parents. Answering true ends the key there; answering false lets Qt
 * deliver it as usual. The filter is held in a file-wide pointer and refers to the presenter, so
 * Remove must run before the presenter is gone.
 */
#include "platform/toolkit/qt/KeyForwarder.hpp"

#include "platform/toolkit/NumericField.hpp"
#include "platform/toolkit/Window.hpp"
#include "platform/toolkit/qt/PeerWidgets.hpp"
#include "platform/toolkit/qt/QtPresenter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kestrel::qt {

namespace {

KeyForwarder* g_forwarder = nullptr;

// Zero means the model has no code for the key. A letter such as 'a' gets 0 here and reaches the
// model by its character alone.
std::uint16_t modelKeyCode(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return KEY_RETURN;
    case Qt::Key_Escape: return KEY_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return KEY_TAB;
    case Qt::Key_Backspace: return KEY_BACKSPACE;
    case Qt::Key_Space: return KEY_SPACE;
    case Qt::Key_Insert: return KEY_INSERT;
    case Qt::Key_Delete: return KEY_DELETE;
    case Qt::Key_Down: return KEY_DOWN;
    case Qt::Key_Up: return KEY_UP;
    case Qt::Key_Left: return KEY_LEFT;
    case Qt::Key_Right: return KEY_RIGHT;
    case Qt::Key_Home: return KEY_HOME;
    case Qt::Key_End: return KEY_END;
    case Qt::Key_F2: return KEY_F2;
    default: return 0;
    }
}

}  // namespace

void KeyForwarder::Install(QtPresenter& presenter) {
    if (g_forwarder || !qApp)
        return;
    g_forwarder = new KeyForwarder(presenter);
    qApp->installEventFilter(g_forwarder);
}

void KeyForwarder::Remove() {
    if (!g_forwarder)
        return;
    if (qApp)
        qApp->removeEventFilter(g_forwarder);
    delete g_forwarder;
    g_forwarder = nullptr;
}

bool KeyForwarder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Return pressed in a line edit that ignores it arrives again, as the same event, at the
    // dialog around it; without this test PreNotify would run twice for one press. The ancestor
    // check matters because a later event can reuse the address of an earlier one.
    const bool passingUp = event == m_lastEvent && widget && m_lastWidget && widget != m_lastWidget &&
                           widget->isAncestorOf(m_lastWidget);
    m_lastEvent = event;
    m_lastWidget = widget;
    if (passingUp)
        return false;  // the model saw this key at the widget it was meant for
    return forward(watched, key);
}

bool KeyForwarder::forward(QObject* watched, QKeyEvent* key) {
    auto* widget = qobject_cast<QWidget*>(watched);
    Window* window = nullptr;
    for (QWidget* w = widget; w && !window; w = w->parentWidget()) {
        window = m_presenter.WindowOf(w);
        if (!window && w->isWindow())
            break;
    }
    if (!window)
        return false;

    const std::uint16_t code = modelKeyCode(key->key());
    const QString text = key->text();
    char character = 0;
    // Only printable ASCII, 0x20 to 0x7e, becomes a character. An accented letter has neither code
    // nor character, so it goes straight to the widget.
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7f)
        character = static_cast<char>(text[0].unicode());
    else if (code == KEY_RETURN)
        character = '\r';
    if (code == 0 && character == 0)
        return false;

    const KeyEvent modelKey(character, code);
    NotifyEvent notify(NotifyType::KeyInput, window, &modelKey);
    for (Window* w = window; w; w = w->GetParent())
        if (w->PreNotify(notify) != 0)
            return true;

    // A control that paints itself has no key handling of its own in Qt:
    // the model's is all there is.
    if (dynamic_cast<PaintedPeer*>(widget) && m_presenter.WindowOf(widget) == window) {
        window->KeyInput(modelKey);
        return true;
    }
    if (code == KEY_UP || code == KEY_DOWN) {
        if (auto* field = dynamic_cast<NumericField*>(window)) {
            if (code == KEY_UP)
                field->Up();
            else
                field->Down();
            return true;
        }
    }
    return false;
}

}  // namespace kestrel::qt
