// Linked into every test program that uses the toolkit: after each test no
// window the test made may be left. A dialog a test forgot to end, or one a
// fault kept alive, would otherwise carry over into the next test and hide
// or fake its results. Windows made before the test started (by a suite's
// set-up) are not the test's own and are left to their owner.
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Window.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class NoWindowLeftOpen : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { m_before = Application::GetWindows(); }

    void OnTestEnd(const testing::TestInfo&) override {
        std::string left;
        for (Window* w : Application::GetWindows()) {
            if (std::find(m_before.begin(), m_before.end(), w) != m_before.end()) continue;
            left += std::string("\n  ") + w->GetTypeName() + " " + std::to_string(w->GetResId()) + " \"" +
                    w->GetText().GetBuffer() + "\"" + (w->IsVisible() ? " (shown)" : "");
        }
        if (!left.empty()) ADD_FAILURE() << "windows left open after the test:" << left;
    }

private:
    std::vector<Window*> m_before;  // not owned: only compared
};

// The listener list owns the listener.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new NoWindowLeftOpen);
    return true;
}();

}  // namespace
