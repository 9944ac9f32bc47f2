#include "admin/RegistryViews.hpp"

String ListBoxView::EntryText(std::size_t pos) const {
    return pos < m_list.GetEntryCount() ? m_list.GetEntry(static_cast<std::uint16_t>(pos)) : String();
}

std::size_t ListBoxView::SelectedPos() const {
    const std::uint16_t pos = m_list.GetSelectEntryPos();
    return pos == LISTBOX_ENTRY_NOTFOUND ? NoSelection : pos;
}

void ListBoxView::Select(std::size_t pos) {
    if (pos < m_list.GetEntryCount())
        m_list.SelectEntryPos(static_cast<std::uint16_t>(pos));
    else
        m_list.SetNoSelection();
}

void ListBoxView::Remove(std::size_t pos) {
    if (pos < m_list.GetEntryCount())
        m_list.RemoveEntry(static_cast<std::uint16_t>(pos));
}
