#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace ppd {

// Every file buffer of a reading has this many bytes after its text, zero,
// so that names in it can be read eight bytes at a time.
constexpr std::size_t kTextPadding = 8;

namespace detail {
inline std::uint64_t hashMix(std::uint64_t h, std::uint64_t w) {
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}
inline std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
}  // namespace detail

// A hash of a keyword or option name, read eight bytes at a time.
std::uint32_t hashName(std::string_view text);

// The same hash of a name that lies in a file buffer of a reading, whose
// last bytes may be read past the name's end (up to kTextPadding - 1 of
// them, then masked off).
inline std::uint32_t hashInText(std::string_view text) {
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    for (; n >= 8; p += 8, n -= 8)
        h = detail::hashMix(h, detail::load8(p));
    if (n > 0)
        h = detail::hashMix(h, detail::load8(p) & ((std::uint64_t(1) << (8 * n)) - 1));
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// a == b for two names in file buffers of a reading (read as hashInText
// reads them): short names are compared in words.
inline bool sameInText(std::string_view a, std::string_view b) {
    std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n > 16)
        return std::memcmp(a.data(), b.data(), n) == 0;
    const char* p = a.data();
    const char* q = b.data();
    std::uint64_t diff = 0;
    if (n > 8) {
        diff = detail::load8(p) ^ detail::load8(q);
        p += 8;
        q += 8;
        n -= 8;
    }
    std::uint64_t mask = n == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * n)) - 1;
    return (diff | ((detail::load8(p) ^ detail::load8(q)) & mask)) == 0;
}

// The index of one parser: a number for each (scope, name) pair, in one open
// addressing table. The names are views the index does not own; they must
// outlive it (they point into the parser's text or its keys' names).
class NameIndex {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The number stored for (scope, name), or kNone.
    std::uint32_t find(std::uint32_t scope, std::string_view name, std::uint32_t hash) const;
    // The number stored for (scope, name); when there is none, stores value
    // and answers kNone.
    std::uint32_t insert(std::uint32_t scope, std::string_view name, std::uint32_t hash, std::uint32_t value);
    // Room for n entries without growing.
    void reserve(std::size_t n);

private:
    struct Entry {
        const char* name = nullptr;
        std::uint32_t size = 0;
        std::uint32_t scope = 0;
        std::uint32_t hash = 0;
        std::uint32_t value = kNone;  // kNone: a free slot
    };
    static std::size_t slotHash(std::uint32_t scope, std::uint32_t hash) {
        return static_cast<std::size_t>((hash ^ (scope * 0x9E3779B1u)) * 0x85EBCA6Bu);
    }
    void grow(std::size_t capacity);

    std::vector<Entry> m_aSlots;
    std::size_t m_nUsed = 0;
};

}  // namespace ppd
