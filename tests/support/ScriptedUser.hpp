#pragma once

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/MessBox.hpp"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// A person at the keyboard, for tests. While one exists it answers every
// modal run and message box (there must be no presenter). A test lists
// what it expects, in order:
//
//     ScriptedUser user;
//     user.onDialog<QueryString>([](QueryString& q) { q.GetEdit().UserSetText("x"); q.GetOKButton().Click(); });
//     user.answerNextMessage(RET_NO);
//     ... code under test ...
//     EXPECT_EQ(user.messages().at(0).textId, 1012);
//
// A modal run or message box that comes when no such step is next fails
// the test, naming the dialog (type, resource number, title) or the
// message (kind, number, text); so does a dialog the script left running,
// an answer the box has no button for, and steps still unused when the
// ScriptedUser is destroyed.
class ScriptedUser : public ModalDriver {
public:
    struct Message {
        MessBox::Kind kind;
        long textId;       // -1 when the text was not a resource
        long titleId;
        String text;       // as shown, placeholders replaced
        String title;
        WinBits style;
        short answer;
    };

    ScriptedUser();
    ~ScriptedUser() override;
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    // The next modal run is a D; act on it (type, select, click). The
    // action must end the run (EndDialog, an OK or Cancel click ...).
    template <class D, class F>
    ScriptedUser& onDialog(F act) {
        Step s;
        s.isDialog = true;
        s.what = "a dialog of the expected type";
        s.act = [act](ModalDialog& d) -> bool {
            D* typed = dynamic_cast<D*>(&d);
            if (!typed) return false;
            act(*typed);
            return true;
        };
        m_steps.push_back(std::move(s));
        return *this;
    }
    // The next modal run is the dialog built from resource number resId.
    ScriptedUser& onDialog(std::uint16_t resId, std::function<void(ModalDialog&)> act);
    // The next message box is answered with result (RET_OK, RET_YES, ...).
    ScriptedUser& answerNextMessage(short result);
    // The next message box is answered with its default button.
    ScriptedUser& acceptNextMessage();
    // The next message box is closed without a button (window close,
    // Escape): it answers RET_CANCEL whatever buttons it has.
    ScriptedUser& closeNextMessage();

    // Every message box shown, in order.
    const std::vector<Message>& messages() const { return m_messages; }
    // Every modal dialog run, as "<type> <resource number>".
    const std::vector<std::string>& dialogs() const { return m_dialogs; }
    // Steps not yet used.
    std::size_t pendingSteps() const { return m_steps.size(); }

    short RunDialog(ModalDialog& dialog) override;
    short RunMessBox(MessBox& box) override;

private:
    struct Step {
        bool isDialog = false;
        std::string what;
        std::function<bool(ModalDialog&)> act;  // dialog: false when the type is wrong
        int resId = -1;                          // dialog by number
        short answer = RET_CANCEL;               // message
        bool useDefault = false;
        bool close = false;
    };
    std::deque<Step> m_steps;
    std::vector<Message> m_messages;
    std::vector<std::string> m_dialogs;
    ModalDriver* m_previous = nullptr;
};

// A readable name of the dynamic type of a window ("QueryString").
std::string DescribeWindow(const Window& window);
