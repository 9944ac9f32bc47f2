/*
 * Plays the user in tests of modal dialogs and message boxes. The object installs itself as the
 * application's modal driver and works through one queue of steps, shared by dialogs and message
 * boxes, in the order they were added. RunDialog and RunMessBox compare what appears with the
 * front step, act or answer, and keep a record of it. Mismatches and leftover steps become test
 * failures without stopping the test, so steps must be queued before the code under test opens its
 * window.
 */
#include "support/ScriptedUser.hpp"

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>

// Names a window for failure messages as type, resource number and title. Template names keep
// their namespaces, since the last "::" may lie inside an argument: Box<a::B> would be cut to
// "B>".
std::string DescribeWindow(const Window& window) {
    int status = 0;
    // The demangler allocates the name with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(window).name(), nullptr, nullptr, &status), std::free);
    std::string type = status == 0 && name ? name.get() : window.GetTypeName();
    // Drop namespaces: "(anonymous namespace)::PromptDialog" reads "PromptDialog".
    if (std::size_t colons = type.rfind("::"); colons != std::string::npos && type.find('<') == std::string::npos)
        type = type.substr(colons + 2);
    return type + " " + std::to_string(window.GetResId()) + " (\"" + window.GetText().str() + "\")";
}

// The previous driver is remembered before this one replaces it, so scripted users can be nested
// if they end in reverse order.
ScriptedUser::ScriptedUser() : m_previous(Application::GetModalDriver()) {
    EXPECT_EQ(Application::GetPresenter(), nullptr) << "a scripted user cannot act while a presenter is installed";
    Application::SetModalDriver(this);
}

// Each step still queued is a window that never came, and is reported as its own failure.
ScriptedUser::~ScriptedUser() {
    Application::SetModalDriver(m_previous);
    for (const Step& s : m_steps)
        ADD_FAILURE() << "scripted step never used: " << (s.isDialog ? "dialog " : "message answer ") << s.what;
}

ScriptedUser& ScriptedUser::onDialog(std::uint16_t resId, std::function<void(ModalDialog&)> act) {
    Step s;
    s.isDialog = true;
    s.resId = resId;
    s.what = "number " + std::to_string(resId);
    // A step's action answers whether the dialog had the expected type. This one takes any
    // ModalDialog, so it is always true.
    s.act = [act = std::move(act)](ModalDialog& d) {
        act(d);
        return true;
    };
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::answerNextMessage(short result) {
    Step s;
    s.answer = result;
    s.what = "with result " + std::to_string(result);
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::acceptNextMessage() {
    Step s;
    s.useDefault = true;
    s.what = "with the default button";
    m_steps.push_back(std::move(s));
    return *this;
}

ScriptedUser& ScriptedUser::closeNextMessage() {
    Step s;
    // Closing presses no button, so this flag turns off the button check in RunMessBox.
    s.close = true;
    s.answer = RET_CANCEL;
    s.what = "closed without a button";
    m_steps.push_back(std::move(s));
    return *this;
}

short ScriptedUser::RunDialog(ModalDialog& dialog) {
    std::string who = DescribeWindow(dialog);
    m_dialogs.push_back(std::string(dialog.GetTypeName()) + " " + std::to_string(dialog.GetResId()));
    // The front step stays queued here, so an unexpected dialog does not use up the answer meant
    // for a later message box.
    if (m_steps.empty() || !m_steps.front().isDialog) {
        ADD_FAILURE() << "unexpected modal dialog " << who
                      << (m_steps.empty() ? "" : " (a message box was expected next)");
        return RET_CANCEL;
    }
    // Taken off the queue before it acts: the action may open another modal window, which must
    // find the following step at the front.
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    // A negative number accepts any dialog. On a mismatch the step is already used up, so later
    // steps still line up with later windows.
    if (step.resId >= 0 && step.resId != dialog.GetResId()) {
        ADD_FAILURE() << "modal dialog " << who << " came where dialog " << step.what << " was expected";
        return RET_CANCEL;
    }
    if (!step.act(dialog)) {
        ADD_FAILURE() << "modal dialog " << who << " is not of the type the script expected";
        return RET_CANCEL;
    }
    // The action has to end the dialog itself, since nothing here does it afterwards.
    if (!dialog.IsEnded()) ADD_FAILURE() << "the script left modal dialog " << who << " running";
    return RET_CANCEL;
}

short ScriptedUser::RunMessBox(MessBox& box) {
    // The record starts with RET_CANCEL, which is what an unexpected box is answered with.
    Message m{box.GetKind(), box.GetMessTextId(), box.GetTitleId(), box.GetMessText(), box.GetText(),
              box.GetStyle(), RET_CANCEL};
    std::string who = std::string(MessBoxKindName(box.GetKind())) + " " + std::to_string(box.GetMessTextId()) +
                      " (\"" + box.GetMessText().str() + "\")";
    if (m_steps.empty() || m_steps.front().isDialog) {
        ADD_FAILURE() << "unexpected message box " << who
                      << (m_steps.empty() ? "" : " (a dialog was expected next)");
        m_messages.push_back(m);
        return RET_CANCEL;
    }
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    // The default button is known only now, from the box itself, so acceptNextMessage stores just
    // a flag.
    short answer = step.useDefault ? box.GetDefaultResult() : step.answer;
    std::vector<short> buttons = box.GetButtonResults();
    // An answer without a matching button fails the test but is still recorded and returned, so
    // the code under test runs on.
    if (!step.close && std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        ADD_FAILURE() << "message box " << who << " has no button for result " << answer;
    m.answer = answer;
    m_messages.push_back(m);
    return answer;
}
