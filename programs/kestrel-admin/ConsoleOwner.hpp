#pragma once

#include "registry/MemoryViews.hpp"
#include "registry/RegistryOwner.hpp"

// A registry owner on the console: lists, labels and buttons held in
// memory, errors written to standard error, and no questions asked - every
// question and confirmation is answered No, so nothing is deleted behind
// the user's back, and prompts keep their text.
class ConsoleOwner : public RegistryOwner {
public:
    bool Ask(int textId, const std::vector<String>& args) override;
    bool Confirm(int textId) override;
    void ShowError(int textId, int titleId, const std::vector<String>& args, bool noParent) override;
    void Prompt(int labelId, String& text) override;
    void RunPortDialog(const String& printer) override;
    void RunSetupDialog(const String& printer) override;
    String EntrySeparator() const override { return " : "; }

    RegistryListView& PrinterList() override { return m_printers; }
    RegistryListView& DriverList() override { return m_drivers; }
    RegistryLabelView& DefaultPrinterLabel() override { return m_defaultLabel; }
    RegistryLabelView& DefaultPortLabel() override { return m_portLabel; }
    RegistryButtonView& RemovePrinterButton() override { return m_removePrinter; }
    RegistryButtonView& RemoveDriverButton() override { return m_removeDriver; }
    RegistryButtonView& AddButton() override { return m_add; }

private:
    MemoryListView m_printers;
    MemoryListView m_drivers;
    MemoryLabelView m_defaultLabel;
    MemoryLabelView m_portLabel;
    MemoryButtonView m_removePrinter;
    MemoryButtonView m_removeDriver;
    MemoryButtonView m_add;
};
