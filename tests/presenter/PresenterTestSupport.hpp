#pragma once

// Driving the real Qt widgets in presenter tests: the presenter installed
// once per test program, clicks, double clicks and keys sent as Qt events to
// the widgets, and a script of steps that runs inside modal loops.

#include "platform/toolkit/qt/InstallPresenter.hpp"
#include "platform/toolkit/qt/QtPresenter.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace presenter_test {

// Installs the presenter before the first test and removes it after the last.
class PresenterEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "test_presenter";
        static char* argv[] = {name, nullptr};
        ASSERT_TRUE(kestrel::qt::InstallPresenter(argc, argv));
    }
    void TearDown() override { kestrel::qt::UninstallPresenter(); }
};

inline kestrel::qt::QtPresenter& presenter() {
    kestrel::qt::QtPresenter* p = kestrel::qt::GetQtPresenter();
    if (!p) {
        // A test program without the environment (or before it ran).
        static int argc = 1;
        static char name[] = "test_presenter";
        static char* argv[] = {name, nullptr};
        kestrel::qt::InstallPresenter(argc, argv);
        p = kestrel::qt::GetQtPresenter();
    }
    return *p;
}

inline void mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// A left click in the middle of the widget (or at pos).
inline void click(QWidget* w, QPoint pos = QPoint(-1, -1)) {
    if (pos.x() < 0) pos = w->rect().center();
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

inline void doubleClick(QWidget* w, QPoint pos) {
    click(w, pos);
    mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

inline void key(QWidget* w, int code, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

inline void type(QWidget* w, const QString& text) {
    for (QChar c : text) key(w, 0, QString(c));
}

// Shows the window and waits (up to two seconds) until it is the active
// window, as a window system may activate it some time after it is shown.
inline bool showActive(QWidget* w) {
    w->show();
    w->activateWindow();
    for (int i = 0; i < 200 && !w->isActiveWindow(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!w->isActiveWindow()) QThread::msleep(10);
    }
    return w->isActiveWindow();
}

// The PNG header's width and height.
inline bool pngSize(const std::string& path, unsigned& width, unsigned& height) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 24 || data.compare(1, 3, "PNG") != 0) return false;
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned>(static_cast<unsigned char>(data[at])) << 24) |
               (static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 16) |
               (static_cast<unsigned>(static_cast<unsigned char>(data[at + 2])) << 8) |
               static_cast<unsigned>(static_cast<unsigned char>(data[at + 3]));
    };
    width = be32(16);
    height = be32(20);
    return true;
}

// Saves the window's picture as <build>/pictures/<file>, for a person to
// look at, and checks that it is a PNG at least minWidth by minHeight.
inline void savePicture(Window& window, const char* file, unsigned minWidth = 200, unsigned minHeight = 100) {
    const char* build = std::getenv("KESTREL_BUILD_DIR");
    const std::string path = std::string(build ? build : ".") + "/pictures/" + file;
    std::filesystem::remove(path);
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(window, path));
    unsigned w = 0, h = 0;
    ASSERT_TRUE(pngSize(path, w, h)) << path;
    EXPECT_GT(w, minWidth) << path;
    EXPECT_GT(h, minHeight) << path;
}

// Runs f on the next turn of the event loop: an action that opens a modal
// window must not run inside the step that the script is running, or the
// script could not act in that window.
inline void later(std::function<void()> f) { QTimer::singleShot(0, qApp, std::move(f)); }

// The button of a message box with this caption (mnemonic marks removed).
inline QAbstractButton* messageButton(QMessageBox* box, const QString& caption) {
    for (QAbstractButton* b : box->buttons())
        if (b->text().remove(u'&') == caption) return b;
    return nullptr;
}

// Steps run in order, each tried every few milliseconds until it answers
// true; they keep running inside the modal loops the code under test
// starts. A script not finished in time fails the test and closes every
// modal window, so that the test ends.
class Steps {
public:
    Steps() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    ~Steps() {
        m_timer.stop();
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " step(s) never ran; the first waits for: "
                                     << m_steps.front().what;
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    Steps& then(const char* what, std::function<bool()> step) {
        m_steps.push_back({what, std::move(step)});
        return *this;
    }
    void start(int timeoutMs = 20000) {
        m_left = timeoutMs / 5;
        m_timer.start();
    }
    bool done() const { return m_steps.empty(); }

private:
    struct Step {
        const char* what;
        std::function<bool()> run;
    };
    void tick() {
        if (m_steps.empty()) {
            m_timer.stop();
            return;
        }
        if (--m_left < 0) {
            ADD_FAILURE() << "timed out waiting for: " << m_steps.front().what;
            m_steps.clear();
            m_timer.stop();
            while (QWidget* w = QApplication::activeModalWidget()) {
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(0);
                else w->close();
                QApplication::processEvents();
            }
            return;
        }
        if (m_steps.front().run()) m_steps.pop_front();
    }

    std::deque<Step> m_steps;
    QTimer m_timer;
    int m_left = 0;
};

}  // namespace presenter_test
