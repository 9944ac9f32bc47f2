#pragma once

#include "platform/toolkit/ResourceFile.hpp"
#include "platform/toolkit/Types.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <vector>

// The entries of a list box or of a combo box's list: texts in order, each
// with a data pointer the store does not own and a selection mark (only list
// boxes select). The boxes tell their presenter about changes; the store
// only keeps the entries. It holds at most 0xFFFE entries, so that no
// position reads as "not found".
class EntryList {
public:
    static_assert(LISTBOX_ENTRY_NOTFOUND == COMBOBOX_ENTRY_NOTFOUND && LISTBOX_APPEND == COMBOBOX_APPEND);
    static constexpr std::uint16_t NotFound = LISTBOX_ENTRY_NOTFOUND;
    static constexpr std::uint16_t Append = LISTBOX_APPEND;

    // Inserts text at pos (Append or past the end: at the end); sorted
    // inserts after the last entry whose text is not greater (byte order)
    // instead. The entry's position, or NotFound (nothing inserted) when
    // the store is full.
    std::uint16_t Insert(const String& text, std::uint16_t pos, bool sorted);
    // Nothing happens for a position past the end.
    void Remove(std::uint16_t pos);
    void Clear() { m_entries.clear(); }

    std::uint16_t Count() const { return static_cast<std::uint16_t>(m_entries.size()); }
    bool Has(std::uint16_t pos) const { return pos < m_entries.size(); }
    // The text at pos; empty past the end.
    String Text(std::uint16_t pos) const;
    // The first entry with exactly this text / this data pointer, or NotFound.
    std::uint16_t Find(const String& text) const;
    std::uint16_t Find(const void* data) const;
    void SetData(std::uint16_t pos, void* data);
    // Null past the end.
    void* Data(std::uint16_t pos) const;

    // Emphasis marks (an entry shown in bold); positions past the end are
    // never emphasized and changing them does nothing.
    bool IsEmphasized(std::uint16_t pos) const { return Has(pos) && m_entries[pos].emphasized; }
    void SetEmphasized(std::uint16_t pos, bool emphasized) {
        if (Has(pos)) m_entries[pos].emphasized = emphasized;
    }

    // Selection marks; positions past the end are never selected and
    // changing them does nothing.
    bool IsSelected(std::uint16_t pos) const { return Has(pos) && m_entries[pos].selected; }
    void SetSelected(std::uint16_t pos, bool selected);
    // pos becomes the only selected entry.
    void SelectOnly(std::uint16_t pos);
    void SelectNone();
    // Only the first selected entry stays selected.
    void KeepFirstSelected();
    std::uint16_t SelectedCount() const;
    // The position of the i-th selected entry in list order, or NotFound.
    std::uint16_t SelectedPos(std::uint16_t i) const;

private:
    struct Entry {
        String text;
        void* data = nullptr;
        bool selected = false;
        bool emphasized = false;
    };
    std::vector<Entry> m_entries;
};

// The entries a box's resource gives it (items="a;b;c"), inserted in order
// through the box, so that its own sorting and notifications apply.
template <class Box>
void InsertResourceEntries(Box& box, const ResItem* item) {
    if (!item) return;
    for (const String& s : item->GetList("items")) box.InsertEntry(s);
}
