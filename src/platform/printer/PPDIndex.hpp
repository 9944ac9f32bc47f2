#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ppd {

// A hash of a keyword or option name, read eight bytes at a time.
std::uint32_t hashName(std::string_view text);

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
