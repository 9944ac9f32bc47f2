#pragma once

#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/EntryList.hpp"

// An edit field with a list of proposals. Choosing an entry (UserSelect)
// puts its text into the field and runs the select and modify handlers.
class KESTREL_EXPORT ComboBox : public Edit {
public:
    ComboBox(Window* parent, WinBits style = 0) : Edit(WindowType::ComboBox, parent, style) {}
    ComboBox(Window* parent, const ResId& id);

    std::uint16_t InsertEntry(const String& text, std::uint16_t pos = COMBOBOX_APPEND);
    void RemoveEntry(std::uint16_t pos);
    void RemoveEntry(const String& text);
    void Clear();
    std::uint16_t GetEntryCount() const { return m_entries.Count(); }
    String GetEntry(std::uint16_t pos) const;
    std::uint16_t GetEntryPos(const String& text) const;
    void SetEntryData(std::uint16_t pos, void* data);
    void* GetEntryData(std::uint16_t pos) const;

    void SetSelectHdl(const Link& link) { m_select = link; }
    const Link& GetSelectHdl() const { return m_select; }
    void SetDoubleClickHdl(const Link& link) { m_doubleClick = link; }
    const Link& GetDoubleClickHdl() const { return m_doubleClick; }

    // User actions
    void UserSelect(std::uint16_t pos);
    void UserDoubleClick(std::uint16_t pos);
    virtual void Select();
    virtual void DoubleClick();

protected:
    ComboBox(WindowType type, Window* parent, WinBits style) : Edit(type, parent, style) {}
    ComboBox(WindowType type, Window* parent, const ResId& id);

private:
    EntryList m_entries;  // the selection marks stay unused
    Link m_select;
    Link m_doubleClick;
};
