/*
 * Adapts list boxes to the registry's list interface, translating positions and the box's own
 * "nothing selected" value. ListBoxView passes a position straight through after a range check;
 * FilteredListView converts between entries of the whole list and visible rows through
 * FilteredList.
 */
#include "admin/RegistryViews.hpp"

String ListBoxView::EntryText(std::size_t pos) const {
    return pos < m_list.GetEntryCount() ? m_list.GetEntry(static_cast<std::uint16_t>(pos)) : String();
}

std::size_t ListBoxView::SelectedPos() const {
    const std::uint16_t pos = m_list.GetSelectEntryPos();
    return pos == LISTBOX_ENTRY_NOTFOUND ? NoSelection : pos;
}

void ListBoxView::Select(std::size_t pos) {
    // The range is checked before the cast to 16 bits, which would turn 65536 into row 0.
    if (pos < m_list.GetEntryCount())
        m_list.SelectEntryPos(static_cast<std::uint16_t>(pos));
    else
        m_list.SetNoSelection();
}

void ListBoxView::Remove(std::size_t pos) {
    if (pos < m_list.GetEntryCount())
        m_list.RemoveEntry(static_cast<std::uint16_t>(pos));
}

String FilteredListView::EntryText(std::size_t pos) const {
    return pos < m_entries.Count() ? m_entries.Text(pos) : String();
}

std::size_t FilteredListView::SelectedPos() const {
    const std::uint16_t shown = m_list.GetSelectEntryPos();
    if (shown == LISTBOX_ENTRY_NOTFOUND) return NoSelection;
    // With only entries 0 and 4 shown, a selected row 1 is reported as entry 4.
    const std::size_t pos = m_entries.EntryPos(shown);
    return pos == FilteredList::NotShown ? NoSelection : pos;
}

void FilteredListView::Select(std::size_t pos) {
    const std::size_t shown = pos < m_entries.Count() ? m_entries.ShownPos(pos) : FilteredList::NotShown;
    if (shown == FilteredList::NotShown)
        m_list.SetNoSelection();
    else
        m_list.SelectEntryPos(static_cast<std::uint16_t>(shown));
}
