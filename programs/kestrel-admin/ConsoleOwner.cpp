/*
 * Questions, confirmations and errors each become one line on standard error, holding the text's
 * number and its quoted arguments rather than the message's wording, so standard output gets
 * nothing from here.
 */
#include "ConsoleOwner.hpp"

#include <cstdio>

namespace {

void printMessage(const char* kind, int textId, const std::vector<String>& args) {
    std::fprintf(stderr, "kestrel-admin: %s %d", kind, textId);
    for (const String& a : args) std::fprintf(stderr, " \"%s\"", a.GetBuffer());
    std::fprintf(stderr, "\n");
}

}  // namespace

bool ConsoleOwner::Ask(int textId, const std::vector<String>& args) {
    printMessage("question (answered No)", textId, args);
    return false;
}

bool ConsoleOwner::Confirm(int textId) {
    printMessage("confirmation (answered No)", textId, {});
    return false;
}

void ConsoleOwner::ShowError(int textId, int, const std::vector<String>& args, bool) {
    printMessage("error", textId, args);
}

// The string is left as it came in, so the caller goes on with its own text.
void ConsoleOwner::Prompt(int, String&) {}

void ConsoleOwner::RunPortDialog(const String&) {}

void ConsoleOwner::RunSetupDialog(const String&) {}
