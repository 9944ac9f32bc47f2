#pragma once

#include "platform/tools/DirEntry.hpp"

#include <cstdint>
#include <vector>

// File kinds as FileStat reports them (bit values are the ones callers test).
enum FileKind : std::uint32_t {
    FSYS_KIND_NONE = 0x00,
    FSYS_KIND_FILE = 0x01,
    FSYS_KIND_DIR = 0x02,
    FSYS_KIND_DEV = 0x04,
    FSYS_KIND_WILD = 0x20,
};

// The status of one path, taken when constructed.
class FileStat {
public:
    // No status: a path that does not exist.
    FileStat() = default;
    explicit FileStat(const DirEntry& entry, bool followLinks = true);

    bool Exists() const { return m_kind != FSYS_KIND_NONE && m_kind != FSYS_KIND_WILD; }
    std::uint32_t GetKind() const { return m_kind; }
    bool IsKind(std::uint32_t kinds) const { return (m_kind & kinds) != 0; }
    bool IsLink() const { return m_link; }
    std::uint64_t GetSize() const { return m_size; }
    std::uint32_t GetMode() const { return m_mode; }
    std::uint32_t GetOwner() const { return m_uid; }
    std::uint32_t GetGroup() const { return m_gid; }
    // The file's device and inode number: two names of one file share both.
    std::uint64_t GetDevice() const { return m_dev; }
    std::uint64_t GetInode() const { return m_ino; }

private:
    std::uint32_t m_kind = FSYS_KIND_NONE;
    bool m_link = false;
    std::uint64_t m_size = 0;
    std::uint32_t m_mode = 0;
    std::uint32_t m_uid = 0;
    std::uint32_t m_gid = 0;
    std::uint64_t m_dev = 0;
    std::uint64_t m_ino = 0;
};

// The entries of one directory, read when constructed ("." and ".." left
// out), sorted by name in byte order so every listing is reproducible. A
// directory that cannot be read lists nothing.
class Dir {
public:
    explicit Dir(const DirEntry& dir);

    std::size_t Count() const { return m_entries.size(); }
    const DirEntry& operator[](std::size_t i) const { return m_entries[i]; }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }
    // True when entry i is a regular file, or a link to one. The listing
    // tells the kind of most entries, so only links and entries of a kind
    // the file system does not report are looked at (stat) once more.
    bool IsRegularFile(std::size_t i) const;

private:
    std::vector<DirEntry> m_entries;
    std::vector<unsigned char> m_types;  // each entry's kind as the listing gave it (DT_...)
};
