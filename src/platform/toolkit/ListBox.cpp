#include "platform/toolkit/ListBox.hpp"

#include "platform/toolkit/ResourceFile.hpp"

ListBox::ListBox(WindowType type, Window* parent, WinBits style) : Control(type, parent, style) {
    m_multi = type == WindowType::MultiListBox;
}

ListBox::ListBox(WindowType type, Window* parent, const ResId& id) : Control(type, parent, id) {
    m_multi = type == WindowType::MultiListBox;
    // items="a;b;c" from the resource: the entries to start with.
    if (const ResItem* item = GetResItem())
        for (const String& s : item->GetList("items")) InsertEntry(s);
}

MultiListBox::MultiListBox(Window* parent, WinBits style) : ListBox(WindowType::MultiListBox, parent, style) {}
MultiListBox::MultiListBox(Window* parent, const ResId& id) : ListBox(WindowType::MultiListBox, parent, id) {}

std::uint16_t ListBox::InsertEntry(const String& text, std::uint16_t pos) {
    if (m_entries.size() >= 0xFFFE) return LISTBOX_ENTRY_NOTFOUND;
    std::size_t at;
    if (GetStyle() & WB_SORT) {
        at = 0;
        while (at < m_entries.size() && m_entries[at].text.Compare(text) <= 0) ++at;
    } else {
        at = pos == LISTBOX_APPEND || pos > m_entries.size() ? m_entries.size() : pos;
    }
    m_entries.insert(m_entries.begin() + static_cast<long>(at), Entry{text, nullptr, false});
    NotifyChange(WindowChange::Entries);
    return static_cast<std::uint16_t>(at);
}

void ListBox::RemoveEntry(std::uint16_t pos) {
    if (pos >= m_entries.size()) return;
    bool wasSelected = m_entries[pos].selected;
    m_entries.erase(m_entries.begin() + pos);
    NotifyChange(WindowChange::Entries);
    if (wasSelected) NotifyChange(WindowChange::Selection);
}

void ListBox::RemoveEntry(const String& text) { RemoveEntry(GetEntryPos(text)); }

void ListBox::Clear() {
    m_entries.clear();
    m_top = 0;
    NotifyChange(WindowChange::Entries);
}

String ListBox::GetEntry(std::uint16_t pos) const {
    return pos < m_entries.size() ? m_entries[pos].text : String();
}

std::uint16_t ListBox::GetEntryPos(const String& text) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text) return static_cast<std::uint16_t>(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

std::uint16_t ListBox::GetEntryPos(const void* data) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].data == data) return static_cast<std::uint16_t>(i);
    return LISTBOX_ENTRY_NOTFOUND;
}

void ListBox::SetEntryData(std::uint16_t pos, void* data) {
    if (pos < m_entries.size()) m_entries[pos].data = data;
}

void* ListBox::GetEntryData(std::uint16_t pos) const {
    return pos < m_entries.size() ? m_entries[pos].data : nullptr;
}

void ListBox::EnableMultiSelection(bool multi) {
    if (m_multi == multi) return;
    m_multi = multi;
    if (!multi) {
        // Keep only the first selected entry.
        bool seen = false;
        for (Entry& e : m_entries) {
            if (e.selected && seen) e.selected = false;
            if (e.selected) seen = true;
        }
        NotifyChange(WindowChange::Selection);
    }
    NotifyChange(WindowChange::Style);
}

void ListBox::SelectEntryPos(std::uint16_t pos, bool select) {
    if (pos >= m_entries.size()) return;
    if (select && !m_multi)
        for (std::size_t i = 0; i < m_entries.size(); ++i) m_entries[i].selected = i == pos;
    else
        m_entries[pos].selected = select;
    NotifyChange(WindowChange::Selection);
}

void ListBox::SelectEntry(const String& text, bool select) { SelectEntryPos(GetEntryPos(text), select); }

void ListBox::SetNoSelection() {
    for (Entry& e : m_entries) e.selected = false;
    NotifyChange(WindowChange::Selection);
}

bool ListBox::IsEntryPosSelected(std::uint16_t pos) const {
    return pos < m_entries.size() && m_entries[pos].selected;
}

std::uint16_t ListBox::GetSelectEntryCount() const {
    std::uint16_t n = 0;
    for (const Entry& e : m_entries)
        if (e.selected) ++n;
    return n;
}

std::uint16_t ListBox::GetSelectEntryPos(std::uint16_t i) const {
    std::uint16_t seen = 0;
    for (std::size_t p = 0; p < m_entries.size(); ++p)
        if (m_entries[p].selected && seen++ == i) return static_cast<std::uint16_t>(p);
    return LISTBOX_ENTRY_NOTFOUND;
}

String ListBox::GetSelectEntry(std::uint16_t i) const { return GetEntry(GetSelectEntryPos(i)); }

void ListBox::SetTopEntry(std::uint16_t pos) {
    m_top = pos < m_entries.size() ? pos : 0;
    NotifyChange(WindowChange::Selection);
}

void ListBox::UserSelect(std::uint16_t pos) {
    if (!IsEnabled() || pos >= m_entries.size()) return;
    for (std::size_t i = 0; i < m_entries.size(); ++i) m_entries[i].selected = i == pos;
    NotifyChange(WindowChange::Selection);
    Select();
}

void ListBox::UserToggle(std::uint16_t pos) {
    if (!IsEnabled() || pos >= m_entries.size()) return;
    if (!m_multi) {
        UserSelect(pos);
        return;
    }
    m_entries[pos].selected = !m_entries[pos].selected;
    NotifyChange(WindowChange::Selection);
    Select();
}

void ListBox::UserDoubleClick(std::uint16_t pos) {
    if (!IsEnabled() || pos >= m_entries.size()) return;
    UserSelect(pos);
    DoubleClick();
}

void ListBox::Select() { m_select.Call(this); }
void ListBox::DoubleClick() { m_doubleClick.Call(this); }
