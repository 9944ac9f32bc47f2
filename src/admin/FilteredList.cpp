/*
 * Narrows a list box to the entries holding the filter's words while the full list stays in
 * m_entries. m_shown ties the two together: element n is the entry shown in row n, in ascending
 * order. Append(), Remove() and Refill() must therefore change the box and m_shown together, and
 * the box must add new rows at its end.
 */
#include "admin/FilteredList.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

std::string Lowered(const String& text) {
    std::string s = text.str();
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool MatchesFilter(const String& text, const String& filter) {
    // Without a word to look for every text matches: it is not lowered
    // then (a driver list of thousands is filled through here).
    if (filter.view().find_first_not_of(" \t") == std::string_view::npos) return true;
    const std::string haystack = Lowered(text);
    const std::string words = Lowered(filter);
    std::size_t at = 0;
    while (at < words.size()) {
        const std::size_t begin = words.find_first_not_of(" \t", at);
        if (begin == std::string::npos) break;
        // The last word has no blank after it, so find_first_of gives npos, the largest value, and
        // the minimum becomes the end of the string. The filter "jet hp" tests "jet", then "hp",
        // and so matches "HP LaserJet".
        const std::size_t end = std::min(words.find_first_of(" \t", begin), words.size());
        if (haystack.find(words.substr(begin, end - begin)) == std::string::npos) return false;
        at = end;
    }
    return true;
}

void FilteredList::Clear() {
    m_entries.clear();
    m_shown.clear();
    m_list.Clear();
}

void FilteredList::Append(const String& text, void* data) {
    m_entries.push_back({text, data});
    if (!MatchesFilter(text, m_filter)) return;
    m_shown.push_back(m_entries.size() - 1);
    const std::uint16_t pos = m_list.InsertEntry(text);
    m_list.SetEntryData(pos, data);
}

void FilteredList::Remove(std::size_t pos) {
    if (pos >= m_entries.size()) return;
    // The row has to be looked up while m_shown still holds the old positions. With m_shown {0, 2,
    // 5}, removing entry 2 deletes row 1 and leaves {0, 5}; the loop below then makes it {0, 4},
    // since entry 5 has moved down.
    if (const std::size_t shown = ShownPos(pos); shown != NotShown) {
        m_list.RemoveEntry(static_cast<std::uint16_t>(shown));
        m_shown.erase(m_shown.begin() + static_cast<std::ptrdiff_t>(shown));
    }
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(pos));
    for (std::size_t& p : m_shown)
        if (p > pos) --p;
}

void FilteredList::SetFilter(const String& filter) {
    if (filter == m_filter) return;
    m_filter = filter;
    Refill();
}

std::size_t FilteredList::ShownPos(std::size_t pos) const {
    const auto it = std::find(m_shown.begin(), m_shown.end(), pos);
    return it == m_shown.end() ? NotShown : static_cast<std::size_t>(it - m_shown.begin());
}

std::size_t FilteredList::EntryPos(std::uint16_t shownPos) const {
    return shownPos < m_shown.size() ? m_shown[shownPos] : NotShown;
}

void FilteredList::Refill() {
    // Rows change with the filter, so the selection is noted as entry positions, and before the
    // box is cleared. A selected entry that no longer matches loses its selection and does not
    // regain it when a later filter shows it again.
    std::vector<std::size_t> selected;
    for (std::uint16_t i = 0; i < m_list.GetSelectEntryCount(); ++i)
        selected.push_back(EntryPos(m_list.GetSelectEntryPos(i)));
    m_list.Clear();
    m_shown.clear();
    for (std::size_t pos = 0; pos < m_entries.size(); ++pos) {
        if (!MatchesFilter(m_entries[pos].text, m_filter)) continue;
        m_shown.push_back(pos);
        const std::uint16_t at = m_list.InsertEntry(m_entries[pos].text);
        m_list.SetEntryData(at, m_entries[pos].data);
        if (std::find(selected.begin(), selected.end(), pos) != selected.end()) m_list.SelectEntryPos(at);
    }
}
