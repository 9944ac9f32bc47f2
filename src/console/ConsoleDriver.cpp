/*
 * Stands in for a person at message boxes and dialogs while a command runs without a display. The
 * constructor installs the object as the application's modal driver and the destructor puts the
 * former one back. RunMessBox sorts a box by the buttons it offers and leaves yes/no decisions to
 * Answer, which follows the policy; RunDialog passes a dialog to the handler for its type. Both
 * leave flags from which the caller can tell how the run went.
 */
#include "console/ConsoleDriver.hpp"

#include "platform/toolkit/Dialog.hpp"

#include <algorithm>

namespace {

const char* kindWord(MessBox::Kind kind) {
    switch (kind) {
    case MessBox::Kind::Error: return "error";
    case MessBox::Kind::Warning: return "warning";
    case MessBox::Kind::Query: return "question";
    case MessBox::Kind::Info:
    case MessBox::Kind::Message: break;
    }
    return "message";
}

bool offers(const std::vector<short>& results, short result) {
    return std::find(results.begin(), results.end(), result) != results.end();
}

}  // namespace

// The former driver is fetched before this one is installed. Nested drivers have to be destroyed
// in reverse order, or the wrong one is put back.
ConsoleDriver::ConsoleDriver(AnswerPolicy policy, std::FILE* err)
    : m_policy(policy), m_err(err), m_previous(Application::GetModalDriver()) {
    Application::SetModalDriver(this);
}

ConsoleDriver::~ConsoleDriver() { Application::SetModalDriver(m_previous); }

bool ConsoleDriver::Answer(const std::string& question) {
    switch (m_policy) {
    case AnswerPolicy::Yes: return true;
    case AnswerPolicy::No: return false;
    case AnswerPolicy::Stop: break;
    }
    // Just the first open question is printed; later ones are answered No in silence.
    if (!m_unanswered)
        std::fprintf(m_err, "kestrel-admin: the command stops at a question; run it again with --yes or "
                            "--no to answer it:\n  %s\n", question.c_str());
    m_unanswered = true;
    return false;
}

short ConsoleDriver::RunMessBox(MessBox& box) {
    const std::string text = m_filter ? m_filter(box.GetMessText().str()) : box.GetMessText().str();
    const std::vector<short> results = box.GetButtonResults();
    short answer = box.GetDefaultResult();
    // OK counts as a question only together with Cancel; OK alone is a notice.
    const bool question = offers(results, RET_YES) || offers(results, RET_NO) ||
                          (offers(results, RET_OK) && offers(results, RET_CANCEL));
    if (offers(results, RET_RETRY)) {
        // Retrying needs something to change first; on the command line
        // nothing will, so the run ends instead of looping.
        std::fprintf(m_err, "kestrel-admin: %s: %s\n", kindWord(box.GetKind()), text.c_str());
        // The same under every policy, --yes included.
        answer = RET_CANCEL;
    } else if (question) {
        // A box that asks: its text goes with the answer given.
        const bool yes = Answer(text);
        if (m_policy != AnswerPolicy::Stop)
            std::fprintf(m_err, "kestrel-admin: %s: %s\n  answered %s (%s)\n", kindWord(box.GetKind()), text.c_str(),
                         yes ? "Yes" : "No", m_ownAnswer ? "by the command" : yes ? "--yes" : "--no");
        if (yes)
            answer = offers(results, RET_YES) ? RET_YES : RET_OK;
        else
            answer = offers(results, RET_NO) ? RET_NO : RET_CANCEL;
    } else {
        std::fprintf(m_err, "kestrel-admin: %s: %s\n", kindWord(box.GetKind()), text.c_str());
        answer = results.empty() ? RET_OK : results.front();
    }
    if (box.GetKind() == MessBox::Kind::Error) m_errorShown = true;
    m_messages.push_back({box.GetKind(), box.GetMessTextId(), text, answer});
    return answer;
}

short ConsoleDriver::RunDialog(ModalDialog& dialog) {
    // The lookup goes by the exact type of the object, so a handler for a base class does not
    // catch a derived dialog.
    auto handler = m_handlers.find(std::type_index(typeid(dialog)));
    if (handler != m_handlers.end()) {
        handler->second(dialog);
        return RET_CANCEL;
    }
    // Every dialog a command can meet has a handler; one without is a
    // fault of the command, ended rather than left waiting for a person.
    std::fprintf(m_err, "kestrel-admin: the dialog \"%s\" cannot be shown on the command line; cancelled\n",
                 dialog.GetText().GetBuffer());
    m_unexpected = true;
    dialog.EndDialog(RET_CANCEL);
    return RET_CANCEL;
}
