/*
 * Maps (scope, name) pairs to numbers in a linear-probing hash table and hashes the names for it.
 * The caller passes the name's hash to find and insert, which walk from the slot it gives to a
 * match or a free slot. Entries are not removed one by one, so a free slot proves a pair absent.
 */
#include "platform/printer/PPDIndex.hpp"

#include <cstring>

namespace ppd {

std::uint32_t hashName(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8)
        h = detail::hashMix(h, detail::load8(p));
    if (n > 0) {
        // Byte by byte: nothing may be read past the end here.
        std::uint64_t w = 0;
        // The first byte goes lowest, as load8 has it on a little-endian machine, so hashInText
        // agrees there: "AB" gives 0x4241.
        for (std::size_t i = 0; i < n; ++i)
            w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        h = detail::hashMix(h, w);
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::uint32_t NameIndex::find(std::uint32_t scope, std::string_view name, std::uint32_t hash) const {
    if (m_aSlots.empty())
        return kNone;
    std::size_t mask = m_aSlots.size() - 1;
    // Ends because insert keeps at least half the slots free.
    for (std::size_t i = slotHash(scope, hash) & mask;; i = (i + 1) & mask) {
        const Entry& e = m_aSlots[i];
        if (e.value == kNone)
            return kNone;
        if (e.hash == hash && e.scope == scope && e.size == name.size() &&
            (name.empty() || std::memcmp(e.name, name.data(), name.size()) == 0))
            return e.value;
    }
}

// A pair already stored keeps its first number. The value must not be kNone, which marks a free
// slot.
std::uint32_t NameIndex::insert(std::uint32_t scope, std::string_view name, std::uint32_t hash, std::uint32_t value) {
    // At most half full, so that probes stay short.
    if (2 * (m_nUsed + 1) > m_aSlots.size())
        grow(m_aSlots.empty() ? 64 : 2 * m_aSlots.size());
    std::size_t mask = m_aSlots.size() - 1;
    for (std::size_t i = slotHash(scope, hash) & mask;; i = (i + 1) & mask) {
        Entry& e = m_aSlots[i];
        if (e.value == kNone) {
            e = {name.data(), static_cast<std::uint32_t>(name.size()), scope, hash, value};
            ++m_nUsed;
            return kNone;
        }
        if (e.hash == hash && e.scope == scope && e.size == name.size() &&
            (name.empty() || std::memcmp(e.name, name.data(), name.size()) == 0))
            return e.value;
    }
}

void NameIndex::reserve(std::size_t n) {
    std::size_t capacity = 64;
    // Doubling keeps the capacity a power of two, as the masks need: n = 100 gives 256.
    while (capacity < 2 * n)
        capacity *= 2;
    if (capacity > m_aSlots.size())
        grow(capacity);
}

void NameIndex::grow(std::size_t capacity) {
    std::vector<Entry> old(capacity);
    old.swap(m_aSlots);
    std::size_t mask = capacity - 1;
    for (const Entry& e : old) {
        if (e.value == kNone)
            continue;
        // Entries are distinct and carry their hash, so no name is read again.
        std::size_t i = slotHash(e.scope, e.hash) & mask;
        while (m_aSlots[i].value != kNone)
            i = (i + 1) & mask;
        m_aSlots[i] = e;
    }
}

}  // namespace ppd
