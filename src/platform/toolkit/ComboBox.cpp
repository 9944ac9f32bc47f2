/*
 * Manages the entry list of an editable field and turns user picks into handler calls. Inserting,
 * removing and clearing entries announce a change of entries, while attaching data does not. A
 * pick goes through UserSelect, which fills the text field before calling the handlers.
 */
#include "platform/toolkit/ComboBox.hpp"

ComboBox::ComboBox(Window* parent, const ResId& id) : Edit(WindowType::ComboBox, parent, id) {
    InsertResourceEntries(*this, GetResItem());
}

ComboBox::ComboBox(WindowType type, Window* parent, const ResId& id) : Edit(type, parent, id) {
    InsertResourceEntries(*this, GetResItem());
}

std::uint16_t ComboBox::InsertEntry(const String& text, std::uint16_t pos) {
    std::uint16_t at = m_entries.Insert(text, pos, GetStyle() & WB_SORT);
    // A refused insertion is not announced. Callers should use the position answered, since
    // WB_SORT is passed to the list.
    if (at != COMBOBOX_ENTRY_NOTFOUND) NotifyChange(WindowChange::Entries);
    return at;
}

void ComboBox::RemoveEntry(std::uint16_t pos) {
    if (!m_entries.Has(pos)) return;
    m_entries.Remove(pos);
    NotifyChange(WindowChange::Entries);
}

void ComboBox::RemoveEntry(const String& text) { RemoveEntry(GetEntryPos(text)); }

void ComboBox::Clear() {
    m_entries.Clear();
    NotifyChange(WindowChange::Entries);
}

String ComboBox::GetEntry(std::uint16_t pos) const { return m_entries.Text(pos); }

std::uint16_t ComboBox::GetEntryPos(const String& text) const { return m_entries.Find(text); }

void ComboBox::SetEntryData(std::uint16_t pos, void* data) { m_entries.SetData(pos, data); }

void* ComboBox::GetEntryData(std::uint16_t pos) const { return m_entries.Data(pos); }

void ComboBox::UserSelect(std::uint16_t pos) {
    if (!IsEnabled() || !m_entries.Has(pos)) return;
    // The text is set first, so the select handler already reads the picked entry.
    SetText(m_entries.Text(pos));
    Select();
    Modify();
}

void ComboBox::UserDoubleClick(std::uint16_t pos) {
    // Tested here too, because UserSelect answers nothing and DoubleClick would otherwise run
    // after a refused pick.
    if (!IsEnabled() || !m_entries.Has(pos)) return;
    UserSelect(pos);
    DoubleClick();
}

void ComboBox::Select() { m_select.Call(this); }
void ComboBox::DoubleClick() { m_doubleClick.Call(this); }
