#pragma once

#include <QObject>

class QKeyEvent;

namespace kestrel::qt {

class QtPresenter;

// Hands real key presses to the model before the widget sees them: the
// model window under the focus and each of its ancestors get PreNotify,
// and a window that takes the key (answers nonzero) stops it. Keys the
// model leaves alone go on to the widget, which edits, moves the list
// selection, presses the default button on Return or closes on Escape the
// way the model's own key handling does. Up and Down in a numeric field
// spin its value through the model.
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
    const QEvent* m_lastEvent = nullptr;  // one key event passes its widget's ancestors too
    unsigned long m_lastTimestamp = 0;
};

}  // namespace kestrel::qt
