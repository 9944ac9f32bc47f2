/*
 * Keeps a list's entries and its selection in step, so that m_selected is either an existing
 * position or NoSelection.
 */
#include "registry/MemoryViews.hpp"

void MemoryListView::Clear() {
    m_entries.clear();
    m_selected = NoSelection;
}

void MemoryListView::Append(const String& text) {
    m_entries.push_back(text);
}

String MemoryListView::EntryText(std::size_t pos) const {
    return pos < m_entries.size() ? m_entries[pos] : String();
}

void MemoryListView::Select(std::size_t pos) {
    m_selected = pos < m_entries.size() ? pos : NoSelection;
}

void MemoryListView::Remove(std::size_t pos) {
    if (pos >= m_entries.size()) return;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(pos));
    // The selection follows its entry: with 3 selected, removing 1 makes it 2, and removing 5
    // leaves it.
    if (m_selected == pos) m_selected = NoSelection;
    else if (m_selected != NoSelection && m_selected > pos) --m_selected;
}
