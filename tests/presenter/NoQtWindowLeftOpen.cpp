// In the presenter tests, besides the model's windows (checked for every
// toolkit test program), no Qt window may stay on the screen after a test:
// a peer the presenter failed to hide, or a message box whose run never
// returned, would take the input of the next test.
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace {

class NoQtWindowLeftOpen : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo&) override {
        if (!qApp) return;
        std::string left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                left += "\n  " + std::string(w->metaObject()->className()) + " \"" + w->windowTitle().toStdString() + "\"";
        if (!left.empty()) ADD_FAILURE() << "Qt windows left on the screen after the test:" << left;
    }
};

// The listener list owns the listener.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new NoQtWindowLeftOpen);
    return true;
}();

}  // namespace
