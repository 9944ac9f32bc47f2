/*
 * Lets a test play the user: it selects lines and queues answers, calls a registry operation, then
 * compares the log and the views. Each interaction is logged before it is answered, so the log
 * holds what the registry passed in. Questions and confirmations draw on one queue, prompts on
 * another, both from the front. The views are handed out by reference, so the registry's changes
 * show directly in the public members.
 */
#pragma once

// A registry owner for tests: plain in-memory lists, labels and buttons,
// answers given in advance, and a record of every interaction, so tests
// assert on text numbers and placeholders. An interaction nobody expected
// fails the test.

#include "registry/MemoryViews.hpp"
#include "registry/RegistryOwner.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Equality covers each field, so a wrong title number or parent flag also fails a comparison.
// Numbers a kind does not use stay 0.
struct Interaction {
    // The order must match the names in operator<<, which uses the kind as an index.
    enum Kind { Question, Confirmation, Error, Prompt, PortDialog, SetupDialog };
    Kind kind;
    int textId = 0;
    int titleId = 0;
    std::vector<String> args;
    bool noParent = false;

    bool operator==(const Interaction&) const = default;
};

// A zero title is left out: a refused name prints as Error(1069, title 1038, "a=b"), a plain
// question as Question(1012).
inline std::ostream& operator<<(std::ostream& os, const Interaction& i) {
    static const char* const kinds[] = {"Question", "Confirmation", "Error", "Prompt", "PortDialog", "SetupDialog"};
    os << kinds[i.kind] << '(' << i.textId;
    if (i.titleId) os << ", title " << i.titleId;
    for (const String& a : i.args) os << ", \"" << a.str() << '"';
    return os << (i.noParent ? ", no parent)" : ")");
}

class RecordingOwner : public RegistryOwner {
public:
    // Answers for questions and confirmations, in order (true: Yes).
    std::deque<bool> answers;
    // What each prompt holds when it closes; nullopt: closed unchanged.
    std::deque<std::optional<String>> promptResults;
    std::function<void(const String&)> onPortDialog;
    std::vector<Interaction> log;

    MemoryListView printers;
    MemoryListView drivers;
    MemoryLabelView defaultLabel;
    MemoryLabelView portLabel;
    MemoryButtonView removePrinter;
    MemoryButtonView removeDriver;
    MemoryButtonView add;

    bool Ask(int textId, const std::vector<String>& args) override {
        log.push_back({Interaction::Question, textId, 0, args, false});
        return nextAnswer();
    }
    bool Confirm(int textId) override {
        log.push_back({Interaction::Confirmation, textId, 0, {}, false});
        return nextAnswer();
    }
    void ShowError(int textId, int titleId, const std::vector<String>& args, bool noParent) override {
        log.push_back({Interaction::Error, textId, titleId, args, noParent});
    }
    void Prompt(int labelId, String& text) override {
        log.push_back({Interaction::Prompt, labelId, 0, {text}, false});
        if (promptResults.empty()) {
            ADD_FAILURE() << "unexpected prompt " << labelId;
            return;
        }
        // An empty string counts as typed and replaces the text; only nullopt leaves it.
        if (promptResults.front()) text = *promptResults.front();
        promptResults.pop_front();
    }
    void RunPortDialog(const String& printer) override {
        log.push_back({Interaction::PortDialog, 0, 0, {printer}, false});
        // Runs after logging and may edit the profile as the dialog would; when unset, the dialog
        // changes nothing.
        if (onPortDialog) onPortDialog(printer);
    }
    void RunSetupDialog(const String& printer) override {
        log.push_back({Interaction::SetupDialog, 0, 0, {printer}, false});
    }
    String EntrySeparator() const override { return " : "; }

    RegistryListView& PrinterList() override { return printers; }
    RegistryListView& DriverList() override { return drivers; }
    RegistryLabelView& DefaultPrinterLabel() override { return defaultLabel; }
    RegistryLabelView& DefaultPortLabel() override { return portLabel; }
    RegistryButtonView& RemovePrinterButton() override { return removePrinter; }
    RegistryButtonView& RemoveDriverButton() override { return removeDriver; }
    RegistryButtonView& AddButton() override { return add; }

    // Selects the printer line of name (by its text up to the separator).
    void selectPrinter(const String& name) { selectIn(printers, name + EntrySeparator(), true); }
    void selectDriver(const String& name) { selectIn(drivers, name, false); }

private:
    bool nextAnswer() {
        if (answers.empty()) {
            // Callers log first, so back() is the question left without an answer. The test fails
            // but runs on as if the answer were No.
            ADD_FAILURE() << "unexpected question " << log.back();
            return false;
        }
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Selects the first match. With the separator appended, "Laser : " does not match "LaserPlus :
    // lp1 (lpr -P lp1)". Without a match the selection stays as it was and the test fails.
    static void selectIn(MemoryListView& list, const String& text, bool prefix) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            String entry = list.EntryText(i);
            if (prefix ? entry.StartsWith(text) : entry == text) {
                list.Select(i);
                return;
            }
        }
        ADD_FAILURE() << "no line " << text.str();
    }
};
