#pragma once

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/MessBox.hpp"

#include <cstdio>
#include <functional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

// How questions are answered on the command line.
enum class AnswerPolicy {
    Yes,   // --yes: every question answered Yes (a confirmation confirmed)
    No,    // --no: every question answered No
    Stop   // neither: the first question is printed, answered No and the
           // command ends with ConsoleExit::Unanswered
};

// Answers the modal runs of a headless command: every message box is
// printed with its text on standard error and answered by the policy (a box
// with only OK is answered OK); a modal dialog is run by the handler
// registered for its type, and a dialog with none is cancelled and counted
// as unexpected. While it exists it is the application's modal driver (there
// must be no presenter).
class ConsoleDriver : public ModalDriver {
public:
    struct Message {
        MessBox::Kind kind;
        long textId;  // -1 when the text was not a resource
        std::string text;
        short answer;
    };

    ConsoleDriver(AnswerPolicy policy, std::FILE* err);
    ~ConsoleDriver() override;
    ConsoleDriver(const ConsoleDriver&) = delete;
    ConsoleDriver& operator=(const ConsoleDriver&) = delete;

    // Runs every modal run of a D with handle, which must end the run (an
    // OK or Cancel click); it answers what Execute returns otherwise.
    template <class D>
    void OnDialog(std::function<void(D&)> handle) {
        m_handlers[std::type_index(typeid(D))] = [handle](ModalDialog& d) { handle(static_cast<D&>(d)); };
    }

    short RunDialog(ModalDialog& dialog) override;
    short RunMessBox(MessBox& box) override;

    AnswerPolicy Policy() const { return m_policy; }
    // Answers by another policy while it lives: for a question the command
    // asks itself on the user's behalf (a removal the command decided on).
    class ScopedPolicy {
    public:
        ScopedPolicy(ConsoleDriver& driver, AnswerPolicy policy)
            : m_driver(driver), m_saved(driver.m_policy), m_savedOwn(driver.m_ownAnswer) {
            driver.m_policy = policy;
            driver.m_ownAnswer = true;
        }
        ~ScopedPolicy() {
            m_driver.m_policy = m_saved;
            m_driver.m_ownAnswer = m_savedOwn;
        }
        ScopedPolicy(const ScopedPolicy&) = delete;
        ScopedPolicy& operator=(const ScopedPolicy&) = delete;

    private:
        ConsoleDriver& m_driver;
        AnswerPolicy m_saved;
        bool m_savedOwn;
    };
    // Every message's text passes through filter before it is printed and
    // recorded (a dry run maps its private paths back to the real ones);
    // an empty function passes it on unchanged.
    void SetTextFilter(std::function<std::string(const std::string&)> filter) { m_filter = std::move(filter); }
    // A question was met under AnswerPolicy::Stop.
    bool QuestionUnanswered() const { return m_unanswered; }
    // A modal dialog came that had no handler.
    bool UnexpectedDialog() const { return m_unexpected; }
    // An error box was shown.
    bool ErrorShown() const { return m_errorShown; }
    const std::vector<Message>& Messages() const { return m_messages; }
    // The answer the policy gives to a yes/no question; prints the question
    // (text as shown) when it stops.
    bool Answer(const std::string& question);

private:
    AnswerPolicy m_policy;
    std::FILE* m_err;  // not owned
    ModalDriver* m_previous;
    bool m_ownAnswer = false;  // a ScopedPolicy answers for the command
    bool m_unanswered = false;
    bool m_unexpected = false;
    bool m_errorShown = false;
    std::vector<Message> m_messages;
    std::function<std::string(const std::string&)> m_filter;
    std::unordered_map<std::type_index, std::function<void(ModalDialog&)>> m_handlers;
};
