#include "platform/toolkit/ComboBox.hpp"

#include "platform/toolkit/ResourceFile.hpp"

namespace {
void InsertResourceItems(ComboBox& box, const ResItem* item) {
    if (!item) return;
    for (const String& s : item->GetList("items")) box.InsertEntry(s);
}
}  // namespace

ComboBox::ComboBox(Window* parent, const ResId& id) : Edit(WindowType::ComboBox, parent, id) {
    InsertResourceItems(*this, GetResItem());
}

ComboBox::ComboBox(WindowType type, Window* parent, const ResId& id) : Edit(type, parent, id) {
    InsertResourceItems(*this, GetResItem());
}

std::uint16_t ComboBox::InsertEntry(const String& text, std::uint16_t pos) {
    if (m_entries.size() >= 0xFFFE) return COMBOBOX_ENTRY_NOTFOUND;
    std::size_t at;
    if (GetStyle() & WB_SORT) {
        at = 0;
        while (at < m_entries.size() && m_entries[at].text.Compare(text) <= 0) ++at;
    } else {
        at = pos == COMBOBOX_APPEND || pos > m_entries.size() ? m_entries.size() : pos;
    }
    m_entries.insert(m_entries.begin() + static_cast<long>(at), Entry{text, nullptr});
    NotifyChange(WindowChange::Entries);
    return static_cast<std::uint16_t>(at);
}

void ComboBox::RemoveEntry(std::uint16_t pos) {
    if (pos >= m_entries.size()) return;
    m_entries.erase(m_entries.begin() + pos);
    NotifyChange(WindowChange::Entries);
}

void ComboBox::RemoveEntry(const String& text) { RemoveEntry(GetEntryPos(text)); }

void ComboBox::Clear() {
    m_entries.clear();
    NotifyChange(WindowChange::Entries);
}

String ComboBox::GetEntry(std::uint16_t pos) const {
    return pos < m_entries.size() ? m_entries[pos].text : String();
}

std::uint16_t ComboBox::GetEntryPos(const String& text) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text) return static_cast<std::uint16_t>(i);
    return COMBOBOX_ENTRY_NOTFOUND;
}

void ComboBox::SetEntryData(std::uint16_t pos, void* data) {
    if (pos < m_entries.size()) m_entries[pos].data = data;
}

void* ComboBox::GetEntryData(std::uint16_t pos) const {
    return pos < m_entries.size() ? m_entries[pos].data : nullptr;
}

void ComboBox::UserSelect(std::uint16_t pos) {
    if (!IsEnabled() || pos >= m_entries.size()) return;
    SetText(m_entries[pos].text);
    Select();
    Modify();
}

void ComboBox::UserDoubleClick(std::uint16_t pos) {
    if (!IsEnabled() || pos >= m_entries.size()) return;
    UserSelect(pos);
    DoubleClick();
}

void ComboBox::Select() { m_select.Call(this); }
void ComboBox::DoubleClick() { m_doubleClick.Call(this); }
