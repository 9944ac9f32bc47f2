/*
 * Builds message boxes from plain or resource text and runs them on whatever display the
 * application has. The public constructors delegate to the two protected ones, which fix the kind
 * and window type and fill in the message. The button list is worked out from the style bits on
 * each request, so the default result follows the current style. Execute hands the whole box to
 * the presenter or modal driver and passes its answer back.
 */
#include "platform/toolkit/MessBox.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Presenter.hpp"
#include "platform/toolkit/ResMgr.hpp"

#include <cstdio>

const char* MessBoxKindName(MessBox::Kind kind) {
    switch (kind) {
    case MessBox::Kind::Message: return "MessBox";
    case MessBox::Kind::Error: return "ErrorBox";
    case MessBox::Kind::Warning: return "WarningBox";
    case MessBox::Kind::Info: return "InfoBox";
    case MessBox::Kind::Query: return "QueryBox";
    }
    return "MessBox";
}

namespace {
// Without a manager the caller gets an empty text and a line on standard error, so building the
// box goes on.
String LoadText(const ResId& id) {
    if (!id.pResMgr) {
        std::fprintf(stderr, "kestrel: text %u asked without a resource manager\n", static_cast<unsigned>(id.nId));
        return String();
    }
    return id.pResMgr->GetString(id.nId);
}
}  // namespace

MessBox::MessBox(Window* parent, WinBits style, const String& message)
    : MessBox(Kind::Message, WindowType::MessBox, parent, style, message) {}

MessBox::MessBox(Window* parent, WinBits style, const String& title, const String& message)
    : MessBox(Kind::Message, WindowType::MessBox, parent, style, message) {
    Window::SetText(title);
}

MessBox::MessBox(Window* parent, WinBits style, const ResId& message, const std::vector<String>& args)
    : MessBox(Kind::Message, WindowType::MessBox, parent, style, message, args) {}

MessBox::MessBox(Kind kind, WindowType type, Window* parent, WinBits style, const String& message)
    : Window(type, parent, style), m_kind(kind), m_message(message) {}

MessBox::MessBox(Kind kind, WindowType type, Window* parent, WinBits style, const ResId& message,
                 const std::vector<String>& args)
    : Window(type, parent, style), m_kind(kind), m_messageId(message.nId) {
    String text = LoadText(message);
    // With no arguments the text skips Format, so a "%s" in it stays as written.
    m_message = args.empty() ? text : text.Format(args);
}

void MessBox::SetTitle(const ResId& title) {
    Window::SetText(LoadText(title));
    m_titleId = title.nId;
}

void MessBox::SetText(const String& title) {
    Window::SetText(title);
}

std::vector<short> MessBox::GetButtonResults() const {
    WinBits s = GetStyle();
    // The first matching test wins: a style that satisfies both this test and the next one gives
    // three buttons.
    if (s & WB_YES_NO_CANCEL) return {RET_YES, RET_NO, RET_CANCEL};
    if (s & WB_YES_NO) return {RET_YES, RET_NO};
    if (s & WB_RETRY_CANCEL) return {RET_RETRY, RET_CANCEL};
    if (s & WB_OK_CANCEL) return {RET_OK, RET_CANCEL};
    return {RET_OK};
}

short MessBox::GetDefaultResult() const {
    std::vector<short> buttons = GetButtonResults();
    WinBits s = GetStyle();
    short wanted = buttons.front();
    if (s & WB_DEF_OK) wanted = RET_OK;
    else if (s & WB_DEF_CANCEL) wanted = RET_CANCEL;
    else if (s & WB_DEF_YES) wanted = RET_YES;
    else if (s & WB_DEF_NO) wanted = RET_NO;
    else if (s & WB_DEF_RETRY) wanted = RET_RETRY;
    // A Yes/No box with WB_DEF_CANCEL wants RET_CANCEL, which is not in {RET_YES, RET_NO}, so the
    // loop finds nothing and RET_YES is answered.
    for (short b : buttons)
        if (b == wanted) return b;
    return buttons.front();  // a default bit naming a button the box does not have
}

short MessBox::Execute() {
    // Stays the answer when there is neither a presenter nor a modal driver.
    short result = RET_CANCEL;
    Window::Show(true);
    if (Presenter* p = Application::GetPresenter()) {
        result = p->ExecuteMessBox(*this);
    } else if (ModalDriver* d = Application::GetModalDriver()) {
        result = d->RunMessBox(*this);
    } else {
        std::fprintf(stderr, "kestrel: no display to show %s \"%s\"; answered Cancel\n", MessBoxKindName(m_kind),
                     m_message.GetBuffer());
    }
    Window::Show(false);
    return result;
}
