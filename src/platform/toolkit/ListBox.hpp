#pragma once

#include "platform/toolkit/EntryList.hpp"
#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/Window.hpp"

// A list of entries, each a text with a data pointer the list does not own.
// With WB_SORT entries are kept in text order (byte order) as they are
// inserted. A ListBox selects one entry unless multiple selection is
// enabled; a MultiListBox selects many.
//
// Program calls (SelectEntryPos, ...) never run handlers; the user actions
// (UserSelect, UserToggle, UserDoubleClick) do, as a real click does.
class KESTREL_EXPORT ListBox : public Control {
public:
    ListBox(Window* parent, WinBits style = WB_BORDER) : ListBox(WindowType::ListBox, parent, style) {}
    ListBox(Window* parent, const ResId& id) : ListBox(WindowType::ListBox, parent, id) {}

    // Entries
    std::uint16_t InsertEntry(const String& text, std::uint16_t pos = LISTBOX_APPEND);
    void RemoveEntry(std::uint16_t pos);
    void RemoveEntry(const String& text);
    void Clear();
    std::uint16_t GetEntryCount() const { return m_entries.Count(); }
    String GetEntry(std::uint16_t pos) const;
    // First entry with exactly this text, or LISTBOX_ENTRY_NOTFOUND.
    std::uint16_t GetEntryPos(const String& text) const;
    // First entry carrying this data pointer, or LISTBOX_ENTRY_NOTFOUND.
    std::uint16_t GetEntryPos(const void* data) const;
    void SetEntryData(std::uint16_t pos, void* data);
    void* GetEntryData(std::uint16_t pos) const;
    // An entry shown emphasized (in bold), its text unchanged.
    void SetEntryEmphasis(std::uint16_t pos, bool emphasized);
    bool IsEntryEmphasized(std::uint16_t pos) const { return m_entries.IsEmphasized(pos); }

    // Selection
    void EnableMultiSelection(bool multi);
    bool IsMultiSelectionEnabled() const { return m_multi; }
    void SelectEntryPos(std::uint16_t pos, bool select = true);
    void SelectEntry(const String& text, bool select = true);
    void SetNoSelection();
    bool IsEntryPosSelected(std::uint16_t pos) const;
    std::uint16_t GetSelectEntryCount() const;
    // The i-th selected entry in list order; empty / LISTBOX_ENTRY_NOTFOUND
    // when there are not that many.
    String GetSelectEntry(std::uint16_t i = 0) const;
    std::uint16_t GetSelectEntryPos(std::uint16_t i = 0) const;
    // The first visible entry (scroll position).
    void SetTopEntry(std::uint16_t pos);
    std::uint16_t GetTopEntry() const { return m_top; }

    void SetSelectHdl(const Link& link) { m_select = link; }
    const Link& GetSelectHdl() const { return m_select; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClick = link; }
    const Link& GetDoubleClickHdl() const { return m_doubleClick; }

    // User actions (nothing happens on a disabled list or a bad position).
    // A click on an entry: it becomes the only selected entry; select handler.
    void UserSelect(std::uint16_t pos);
    // A control-click: toggles the entry in a multiple selection (in a
    // single selection it selects like UserSelect); select handler.
    void UserToggle(std::uint16_t pos);
    // A double click: the entry is selected as by UserSelect (select
    // handler), then the double-click handler runs.
    void UserDoubleClick(std::uint16_t pos);
    virtual void Select();
    virtual void DoubleClick();

protected:
    ListBox(WindowType type, Window* parent, WinBits style);
    ListBox(WindowType type, Window* parent, const ResId& id);

private:
    EntryList m_entries;
    bool m_multi = false;
    std::uint16_t m_top = 0;
    Link m_select;
    Link m_doubleClick;
};

class KESTREL_EXPORT MultiListBox : public ListBox {
public:
    MultiListBox(Window* parent, WinBits style = WB_BORDER);
    MultiListBox(Window* parent, const ResId& id);
};
