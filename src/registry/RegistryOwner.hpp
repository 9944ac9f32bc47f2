#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <vector>

// What the printer registry's operations need from whoever shows them: the
// administration dialog, a console program or a test. The operations never
// talk to the user themselves; they name every text by its resource number
// and leave showing it to the owner.

// A list of text lines, one of them optionally selected.
class KESTREL_EXPORT RegistryListView {
public:
    static constexpr std::size_t NoSelection = static_cast<std::size_t>(-1);

    virtual ~RegistryListView() = default;
    virtual void Clear() = 0;
    virtual void Append(const String& text) = 0;
    virtual std::size_t Count() const = 0;
    virtual String EntryText(std::size_t pos) const = 0;
    // The selected line, or NoSelection.
    virtual std::size_t SelectedPos() const = 0;
    virtual void Select(std::size_t pos) = 0;
    virtual void Remove(std::size_t pos) = 0;
    virtual bool HasFocus() const = 0;
    virtual void GrabFocus() = 0;
};

// A line of text shown to the user.
class KESTREL_EXPORT RegistryLabelView {
public:
    virtual ~RegistryLabelView() = default;
    virtual String GetText() const = 0;
    virtual void SetText(const String& text) = 0;
};

// A button the operations enable, disable or look at for the focus.
class KESTREL_EXPORT RegistryButtonView {
public:
    virtual ~RegistryButtonView() = default;
    virtual void Enable(bool enable) = 0;
    virtual bool IsEnabled() const = 0;
    virtual bool HasFocus() const = 0;
};

class KESTREL_EXPORT RegistryOwner {
public:
    virtual ~RegistryOwner() = default;

    // A yes/no question (text textId, each "%s" replaced in turn by args);
    // true unless the user answered No.
    virtual bool Ask(int textId, const std::vector<String>& args) = 0;
    // An "are you sure" confirmation with text textId; true unless No.
    virtual bool Confirm(int textId) = 0;
    // An error message with text textId titled titleId; noParent: not tied
    // to the owner's window.
    virtual void ShowError(int textId, int titleId, const std::vector<String>& args,
                           bool noParent) = 0;
    // A one-line prompt labelled labelId, starting with text; after OK text
    // holds what the field held (which may be empty), after Cancel it stays
    // what it was.
    virtual void Prompt(int labelId, String& text) = 0;
    // Lets the user reconnect the printer to another port; the dialog
    // rewrites the printer's "devices" entry itself.
    virtual void RunPortDialog(const String& printer) = 0;
    // Lets the user edit the printer's setup and stores it.
    virtual void RunSetupDialog(const String& printer) = 0;

    // The text between a printer's name and its port in a printer line;
    // at least one character, never part of a printer name.
    virtual String EntrySeparator() const = 0;

    virtual RegistryListView& PrinterList() = 0;
    virtual RegistryListView& DriverList() = 0;
    virtual RegistryLabelView& DefaultPrinterLabel() = 0;
    virtual RegistryLabelView& DefaultPortLabel() = 0;
    virtual RegistryButtonView& RemovePrinterButton() = 0;
    virtual RegistryButtonView& RemoveDriverButton() = 0;
    virtual RegistryButtonView& AddButton() = 0;
};
