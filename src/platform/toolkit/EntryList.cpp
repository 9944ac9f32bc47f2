/*
 * Keeps entries in a vector whose index is the entry's position, so inserting or removing shifts
 * the positions behind it. Searches run from the front and return the first match. Callers are
 * told nothing of changes except through return values.
 */
#include "platform/toolkit/EntryList.hpp"

std::uint16_t EntryList::Insert(const String& text, std::uint16_t pos, bool sorted) {
    // The last position handed out is 0xFFFD, and the count still fits in 16 bits.
    if (m_entries.size() >= 0xFFFE) return NotFound;
    std::size_t at;
    // The given pos is ignored here. Equal texts keep their order of insertion: "b" inserted into
    // a, b, c lands at 2, behind the existing "b".
    if (sorted) {
        at = 0;
        while (at < m_entries.size() && m_entries[at].text.Compare(text) <= 0) ++at;
    } else {
        at = pos == Append || pos > m_entries.size() ? m_entries.size() : pos;
    }
    m_entries.insert(m_entries.begin() + static_cast<long>(at), Entry{text, nullptr, false});
    return static_cast<std::uint16_t>(at);
}

void EntryList::Remove(std::uint16_t pos) {
    if (Has(pos)) m_entries.erase(m_entries.begin() + pos);
}

String EntryList::Text(std::uint16_t pos) const { return Has(pos) ? m_entries[pos].text : String(); }

std::uint16_t EntryList::Find(const String& text) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].text == text) return static_cast<std::uint16_t>(i);
    return NotFound;
}

std::uint16_t EntryList::Find(const void* data) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].data == data) return static_cast<std::uint16_t>(i);
    return NotFound;
}

void EntryList::SetData(std::uint16_t pos, void* data) {
    if (Has(pos)) m_entries[pos].data = data;
}

void* EntryList::Data(std::uint16_t pos) const { return Has(pos) ? m_entries[pos].data : nullptr; }

void EntryList::SetSelected(std::uint16_t pos, bool selected) {
    if (Has(pos)) m_entries[pos].selected = selected;
}

// A position past the end matches no entry and so clears all marks.
void EntryList::SelectOnly(std::uint16_t pos) {
    for (std::size_t i = 0; i < m_entries.size(); ++i) m_entries[i].selected = i == pos;
}

void EntryList::SelectNone() {
    for (Entry& e : m_entries) e.selected = false;
}

void EntryList::KeepFirstSelected() {
    bool seen = false;
    for (Entry& e : m_entries) {
        // Tested before seen is set, so the first mark survives: off, on, on becomes off, on, off.
        if (e.selected && seen) e.selected = false;
        if (e.selected) seen = true;
    }
}

std::uint16_t EntryList::SelectedCount() const {
    std::uint16_t n = 0;
    for (const Entry& e : m_entries)
        if (e.selected) ++n;
    return n;
}

// The counter advances on selected entries only, as && skips it for the others. With marks off,
// on, on and i = 1, position 1 compares 0, position 2 compares 1, and 2 is returned.
std::uint16_t EntryList::SelectedPos(std::uint16_t i) const {
    std::uint16_t seen = 0;
    for (std::size_t p = 0; p < m_entries.size(); ++p)
        if (m_entries[p].selected && seen++ == i) return static_cast<std::uint16_t>(p);
    return NotFound;
}
