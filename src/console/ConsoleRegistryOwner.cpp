/*
 * Loads the separator text once, at construction, and looks up list lines by comparing their text
 * from the top.
 */
#include "console/ConsoleRegistryOwner.hpp"

#include "common/XpResId.hpp"

namespace {
constexpr std::uint32_t TEXT_SEPARATOR = 15;  // the dialog's, between a printer's name and its port
}

ConsoleRegistryOwner::ConsoleRegistryOwner() : DialogRegistryOwner(nullptr), m_separator(XpResString(TEXT_SEPARATOR)) {}

std::size_t ConsoleRegistryOwner::FindLine(const RegistryListView& list, const String& text) {
    // Of several lines with equal text the lowest position is answered; an empty list skips the
    // loop.
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (list.EntryText(i) == text) return i;
    return RegistryListView::NoSelection;
}
