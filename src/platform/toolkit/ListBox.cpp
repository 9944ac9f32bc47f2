/*
 * Puts an EntryList behind a list control. Changes to entries, marks and scroll position are
 * followed by NotifyChange, while data pointers change silently. The user actions check that the
 * list is enabled and the position valid, update the marks, notify, and only then run the
 * handlers, so a handler reads the new selection.
 */
#include "platform/toolkit/ListBox.hpp"

ListBox::ListBox(WindowType type, Window* parent, WinBits style) : Control(type, parent, style) {
    m_multi = type == WindowType::MultiListBox;
}

ListBox::ListBox(WindowType type, Window* parent, const ResId& id) : Control(type, parent, id) {
    m_multi = type == WindowType::MultiListBox;
    InsertResourceEntries(*this, GetResItem());
}

MultiListBox::MultiListBox(Window* parent, WinBits style) : ListBox(WindowType::MultiListBox, parent, style) {}
MultiListBox::MultiListBox(Window* parent, const ResId& id) : ListBox(WindowType::MultiListBox, parent, id) {}

std::uint16_t ListBox::InsertEntry(const String& text, std::uint16_t pos) {
    std::uint16_t at = m_entries.Insert(text, pos, GetStyle() & WB_SORT);
    if (at != LISTBOX_ENTRY_NOTFOUND) NotifyChange(WindowChange::Entries);
    return at;
}

void ListBox::RemoveEntry(std::uint16_t pos) {
    if (!m_entries.Has(pos)) return;
    // Read before the removal, because the mark goes with the entry and pos then names the one
    // that followed it.
    bool wasSelected = m_entries.IsSelected(pos);
    m_entries.Remove(pos);
    NotifyChange(WindowChange::Entries);
    if (wasSelected) NotifyChange(WindowChange::Selection);
}

// An unknown text gives LISTBOX_ENTRY_NOTFOUND, which no entry can have as its position, so the
// call then does nothing.
void ListBox::RemoveEntry(const String& text) { RemoveEntry(GetEntryPos(text)); }

void ListBox::Clear() {
    m_entries.Clear();
    m_top = 0;
    NotifyChange(WindowChange::Entries);
}

String ListBox::GetEntry(std::uint16_t pos) const { return m_entries.Text(pos); }

std::uint16_t ListBox::GetEntryPos(const String& text) const { return m_entries.Find(text); }

std::uint16_t ListBox::GetEntryPos(const void* data) const { return m_entries.Find(data); }

void ListBox::SetEntryData(std::uint16_t pos, void* data) { m_entries.SetData(pos, data); }

void* ListBox::GetEntryData(std::uint16_t pos) const { return m_entries.Data(pos); }

void ListBox::SetEntryEmphasis(std::uint16_t pos, bool emphasized) {
    // Setting the emphasis an entry already has sends no notification.
    if (!m_entries.Has(pos) || m_entries.IsEmphasized(pos) == emphasized) return;
    m_entries.SetEmphasized(pos, emphasized);
    NotifyChange(WindowChange::Entries);
}

void ListBox::EnableMultiSelection(bool multi) {
    if (m_multi == multi) return;
    m_multi = multi;
    // Turning multiple selection off must leave at most one mark, and the first in list order
    // stays. Turning it on needs no change to the marks.
    if (!multi) {
        m_entries.KeepFirstSelected();
        NotifyChange(WindowChange::Selection);
    }
    NotifyChange(WindowChange::Style);
}

void ListBox::SelectEntryPos(std::uint16_t pos, bool select) {
    if (!m_entries.Has(pos)) return;
    // Selecting in single mode clears the other marks; deselecting touches only the entry at pos,
    // in either mode.
    if (select && !m_multi) m_entries.SelectOnly(pos);
    else m_entries.SetSelected(pos, select);
    NotifyChange(WindowChange::Selection);
}

void ListBox::SelectEntry(const String& text, bool select) { SelectEntryPos(GetEntryPos(text), select); }

void ListBox::SetNoSelection() {
    m_entries.SelectNone();
    NotifyChange(WindowChange::Selection);
}

bool ListBox::IsEntryPosSelected(std::uint16_t pos) const { return m_entries.IsSelected(pos); }

std::uint16_t ListBox::GetSelectEntryCount() const { return m_entries.SelectedCount(); }

std::uint16_t ListBox::GetSelectEntryPos(std::uint16_t i) const { return m_entries.SelectedPos(i); }

String ListBox::GetSelectEntry(std::uint16_t i) const { return GetEntry(GetSelectEntryPos(i)); }

void ListBox::SetTopEntry(std::uint16_t pos) {
    // A position past the end scrolls back to the top. The move is announced as a Selection
    // change.
    m_top = m_entries.Has(pos) ? pos : 0;
    NotifyChange(WindowChange::Selection);
}

void ListBox::UserSelect(std::uint16_t pos) {
    if (!IsEnabled() || !m_entries.Has(pos)) return;
    // This also holds with multiple selection enabled: a plain click drops the other marks, and
    // only UserToggle adds to them.
    m_entries.SelectOnly(pos);
    NotifyChange(WindowChange::Selection);
    Select();
}

void ListBox::UserToggle(std::uint16_t pos) {
    if (!IsEnabled() || !m_entries.Has(pos)) return;
    if (!m_multi) {
        UserSelect(pos);
        return;
    }
    // Toggling the only selected entry leaves nothing selected, and the select handler still runs;
    // it may then find GetSelectEntryPos answering LISTBOX_ENTRY_NOTFOUND.
    m_entries.SetSelected(pos, !m_entries.IsSelected(pos));
    NotifyChange(WindowChange::Selection);
    Select();
}

void ListBox::UserDoubleClick(std::uint16_t pos) {
    if (!IsEnabled() || !m_entries.Has(pos)) return;
    // The select handler finishes before the double-click handler starts, so the latter can rely
    // on what the former has set up.
    UserSelect(pos);
    DoubleClick();
}

void ListBox::Select() { m_select.Call(this); }
void ListBox::DoubleClick() { m_doubleClick.Call(this); }
