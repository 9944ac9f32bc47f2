/*
 * Turns the registry's text numbers and arguments into messages and runs the matching box or
 * dialog, mostly over m_parent. Ask() and Confirm() hand an answer back to the caller, while what
 * Execute() returns for the prompt and the port dialog is dropped.
 */
#include "admin/DialogRegistryOwner.hpp"

#include "common/AreYouSure.hpp"
#include "common/MessageBoxes.hpp"
#include "common/QueryString.hpp"
#include "common/XpResId.hpp"
#include "jobsetup/SetupEntries.hpp"
#include "queues/PortDialog.hpp"

bool DialogRegistryOwner::Ask(int textId, const std::vector<String>& args) {
    return AskConfirmation(m_parent, MessageText(textId, args));
}

bool DialogRegistryOwner::Confirm(int textId) { return AreYouSure(m_parent, textId); }

void DialogRegistryOwner::ShowError(int textId, int titleId, const std::vector<String>& args, bool noParent) {
    ShowErrorBox(noParent ? nullptr : m_parent, MessageText(textId, args), titleId);
}

void DialogRegistryOwner::Prompt(int labelId, String& text) {
    String label = XpResString(static_cast<std::uint32_t>(labelId));
    // With that result dropped, text is the caller's only sign of what was entered.
    QueryString query(m_parent, label, text);
    query.Execute();
}

void DialogRegistryOwner::RunPortDialog(const String& printer) {
    String name(printer);
    PortDialog dialog(m_parent, name);
    dialog.Execute();
}

void DialogRegistryOwner::RunSetupDialog(const String& printer) { configurePrinter(printer); }
