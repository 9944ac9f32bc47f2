#pragma once

#include <QComboBox>
#include <QDialog>
#include <QWidget>

#include <functional>

class Window;
class QTabBar;
class QFrame;
class QLineEdit;
class QListWidget;

namespace kestrel::qt {

// The real window of a model dialog. Escape and the title bar's close
// button do not close it directly: they ask the model (Dialog::Close
// through onUserClose), which ends the run or hides the dialog, and the
// presenter then closes the peer.
class DialogPeer : public QDialog {
public:
    DialogPeer(QWidget* parent, std::function<void()> onUserClose);
    void reject() override;
    // Ending the window from Qt's side (done, accept) asks the model too.
    void done(int result) override;
    void SetUserClose(std::function<void()> onUserClose) { m_onUserClose = std::move(onUserClose); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void()> m_onUserClose;
};

// A control that paints itself through the model's output device (the
// progress bar, pictures, controls the system defines itself): every paint
// event hands a QPainter-backed draw target to the model's Paint.
class PaintedPeer : public QWidget {
public:
    PaintedPeer(QWidget* parent, Window& window);
    void Detach() { m_window = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Window* m_window;
};

// The tab row of a tab dialog with a frame around the page area below it;
// the pages themselves are separate peers laid over the frame.
class TabPeer : public QWidget {
public:
    explicit TabPeer(QWidget* parent);
    QTabBar* Bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* m_bar;
    QFrame* m_frame;
};

// An edit field with its list of proposals always open below it (a combo
// box that does not drop down).
class SimpleComboPeer : public QWidget {
public:
    explicit SimpleComboPeer(QWidget* parent);
    QLineEdit* Edit() const { return m_edit; }
    QListWidget* List() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
    QListWidget* m_list;
};

// A drop-down list that shows a chosen text too long for it (a path) cut
// in the middle, with the whole text as its tooltip.
class ElidingComboPeer : public QComboBox {
public:
    explicit ElidingComboPeer(QWidget* parent) : QComboBox(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kestrel::qt
