#pragma once

#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/Export.hpp"

// A list box with keyboard type-ahead: a typed letter selects the next
// entry, after the selected one and wrapping around, whose text (leading
// blanks ignored) begins with that letter in either case; Return opens the
// selected entry as a double click does. Both keys are used up here.
class KESTREL_EXPORT KbdListBox : public ListBox {
public:
    KbdListBox(Window* parent, WinBits style = WB_BORDER) : ListBox(parent, style) {}
    KbdListBox(Window* parent, const ResId& id) : ListBox(parent, id) {}

    long PreNotify(NotifyEvent& event) override;
};
