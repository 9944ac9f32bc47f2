#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "registry/RegistryOwner.hpp"

#include <vector>

class Window;

// How the printer registry's operations reach the user, as the
// administration dialog shows them: questions and confirmations in
// question boxes with No preselected, errors in error boxes, the rename
// prompt in the QueryString dialog, the port and setup dialogs. Every box
// and dialog runs over the parent window, or over none; without a display
// the application's modal driver answers them (on the command line the
// ConsoleDriver prints and answers them), so the same numbers and texts
// reach the console. The lists, labels and buttons are the subclass's.
class KESTREL_EXPORT DialogRegistryOwner : public RegistryOwner {
public:
    // parent: the window the boxes and dialogs belong to (not owned), null
    // for none.
    explicit DialogRegistryOwner(Window* parent) : m_parent(parent) {}

    bool Ask(int textId, const std::vector<String>& args) override;
    bool Confirm(int textId) override;
    void ShowError(int textId, int titleId, const std::vector<String>& args, bool noParent) override;
    void Prompt(int labelId, String& text) override;
    void RunPortDialog(const String& printer) override;
    void RunSetupDialog(const String& printer) override;

private:
    Window* m_parent;  // not owned; may be null
};
