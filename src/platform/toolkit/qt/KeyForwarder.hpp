#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace kestrel::qt {

class QtPresenter;

// Hands real key presses to the model before the widget sees them: the
// model window under the focus and each of its ancestors get PreNotify,
// and a window that takes the key (answers nonzero) stops it. Keys the
// model leaves alone go on to the widget, which edits, moves the list
// selection, presses the default button on Return or closes on Escape the
// way the model's own key handling does. Up and Down in a numeric field
// spin its value through the model; a control that paints itself gets the
// key in the model's KeyInput.
class KeyForwarder : public QObject {
public:
    static void Install(QtPresenter& presenter);
    static void Remove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyForwarder(QtPresenter& presenter) : m_presenter(presenter) {}
    bool forward(QObject* watched, QKeyEvent* key);

    QtPresenter& m_presenter;
    // A key event the focus widget leaves alone goes on to its ancestors,
    // through this filter again: the event and the widget it was seen at.
    const QEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastWidget;
};

}  // namespace kestrel::qt
