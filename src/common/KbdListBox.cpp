#include "common/KbdListBox.hpp"

#include <cctype>

namespace {

bool startsWithIgnoringCase(String text, char c) {
    text.EraseLeadingChars(' ');
    const auto first = static_cast<unsigned char>(text.GetChar(0));
    return !text.IsEmpty() &&
           std::tolower(first) == std::tolower(static_cast<unsigned char>(c));
}

}  // namespace

long KbdListBox::PreNotify(NotifyEvent& event) {
    if (event.GetType() == NotifyType::KeyInput && event.GetKeyEvent()) {
        const KeyEvent& key = *event.GetKeyEvent();
        const char c = key.GetCharCode();
        if (c != 0 && std::isprint(static_cast<unsigned char>(c))) {
            const std::uint16_t count = GetEntryCount();
            const std::uint16_t selected = GetSelectEntryPos();
            // Every entry but the selected one, once, starting after it;
            // every entry from the first when none is selected.
            const bool none = selected == LISTBOX_ENTRY_NOTFOUND;
            const std::uint16_t start = none ? 0 : selected;
            for (std::uint16_t step = none ? 0 : 1; step < count; ++step) {
                const auto pos = static_cast<std::uint16_t>((start + step) % count);
                if (startsWithIgnoringCase(GetEntry(pos), c)) {
                    SelectEntryPos(pos);
                    break;
                }
            }
            // The letter has been used: a list on the screen must not also
            // search with it on its own.
            ListBox::PreNotify(event);
            return 1;
        } else if (key.GetCode() == KEY_RETURN) {
            DoubleClick();
            // Return has been handled: it must not also press the dialog's
            // default button.
            ListBox::PreNotify(event);
            return 1;
        }
    }
    return ListBox::PreNotify(event);
}
