#pragma once

#include "admin/DialogRegistryOwner.hpp"
#include "registry/MemoryViews.hpp"

// The printer registry's owner on the command line: the lists, labels and
// buttons in memory, and the administration dialog's boxes and dialogs with
// no parent window, which the ConsoleDriver prints and answers (without a
// driver each box says that there is no display and is answered Cancel, so
// nothing is deleted behind the user's back). The printer lines use the
// dialog's separator.
class ConsoleRegistryOwner : public DialogRegistryOwner {
public:
    ConsoleRegistryOwner();

    String EntrySeparator() const override { return m_separator; }
    RegistryListView& PrinterList() override { return m_printers; }
    RegistryListView& DriverList() override { return m_drivers; }
    RegistryLabelView& DefaultPrinterLabel() override { return m_defaultLabel; }
    RegistryLabelView& DefaultPortLabel() override { return m_portLabel; }
    RegistryButtonView& RemovePrinterButton() override { return m_removePrinter; }
    RegistryButtonView& RemoveDriverButton() override { return m_removeDriver; }
    RegistryButtonView& AddButton() override { return m_add; }

    // The position of the line whose text is text in list, or
    // RegistryListView::NoSelection.
    static std::size_t FindLine(const RegistryListView& list, const String& text);

private:
    String m_separator;
    MemoryListView m_printers;
    MemoryListView m_drivers;
    MemoryLabelView m_defaultLabel;
    MemoryLabelView m_portLabel;
    MemoryButtonView m_removePrinter;
    MemoryButtonView m_removeDriver;
    MemoryButtonView m_add;
};
