#pragma once

#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/String.hpp"

#include <cstddef>
#include <vector>

// Whether the text holds every blank-separated word of the filter, in any
// order and letter case; an empty filter (or one of blanks) matches all.
bool MatchesFilter(const String& text, const String& filter);

// Keeps every entry of a list (text and data) and shows in the list box
// those that match a filter. Entries are counted in the whole list;
// positions in the list box are the shown ones. Changing the filter keeps
// the selected entries selected while they stay shown. The list box is
// referenced, not owned, and the data pointers are not owned either.
class FilteredList {
public:
    static constexpr std::size_t NotShown = static_cast<std::size_t>(-1);

    explicit FilteredList(ListBox& list) : m_list(list) {}

    void Clear();
    void Append(const String& text, void* data = nullptr);
    void Remove(std::size_t pos);
    std::size_t Count() const { return m_entries.size(); }
    const String& Text(std::size_t pos) const { return m_entries[pos].text; }

    void SetFilter(const String& filter);
    const String& GetFilter() const { return m_filter; }

    // The list box position of an entry (NotShown when filtered out), and
    // the entry at a list box position (NotShown past the end).
    std::size_t ShownPos(std::size_t pos) const;
    std::size_t EntryPos(std::uint16_t shownPos) const;

private:
    struct Entry {
        String text;
        void* data;
    };
    // Fills the list box with the matching entries, keeping the selection.
    void Refill();

    ListBox& m_list;
    std::vector<Entry> m_entries;
    std::vector<std::size_t> m_shown;  // entry positions in list box order
    String m_filter;
};
