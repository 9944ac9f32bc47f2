/*
 * Takes the status of one path, or the sorted listing of one directory, once at construction.
 * FileStat answers from its stored fields, while Dir keeps two parallel vectors, the entries and
 * the kinds readdir gave, and asks the file system again only where a kind does not settle the
 * question.
 */
#include "platform/tools/Dir.hpp"

#include <algorithm>
#include <utility>
#include <dirent.h>
#include <sys/stat.h>

FileStat::FileStat(const DirEntry& entry, bool followLinks) {
    const String& path = entry.GetFull();
    if (path.Search('*') != String::NotFound || path.Search('?') != String::NotFound) {
        m_kind = FSYS_KIND_WILD;
        return;
    }
    struct stat st {};
    if (::lstat(path.GetBuffer(), &st) != 0) return;
    m_link = S_ISLNK(st.st_mode);
    // For a followed link, st now describes the target. A dangling link keeps m_link set but gets
    // no kind, so Exists() is false for it.
    if (m_link && followLinks && ::stat(path.GetBuffer(), &st) != 0) {
        m_kind = FSYS_KIND_NONE;
        return;
    }
    if (S_ISDIR(st.st_mode)) m_kind = FSYS_KIND_DIR;
    else if (S_ISREG(st.st_mode)) m_kind = FSYS_KIND_FILE;
    else if (S_ISLNK(st.st_mode)) m_kind = FSYS_KIND_FILE;
    else m_kind = FSYS_KIND_DEV;
    m_size = static_cast<std::uint64_t>(st.st_size);
    m_mode = st.st_mode;
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_dev = static_cast<std::uint64_t>(st.st_dev);
    m_ino = static_cast<std::uint64_t>(st.st_ino);
}

Dir::Dir(const DirEntry& dir) {
    DIR* d = ::opendir(dir.GetFull().GetBuffer());
    if (!d) return;
    std::vector<std::pair<String, unsigned char>> names;
    while (dirent* e = ::readdir(d)) {
        String name(e->d_name);
        if (name == "." || name == "..") continue;
        names.emplace_back(std::move(name), e->d_type);
    }
    ::closedir(d);
    // Sorting names and kinds as pairs keeps m_types[i] describing m_entries[i].
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_entries.reserve(names.size());
    m_types.reserve(names.size());
    for (const auto& [n, type] : names) {
        m_entries.push_back(dir + n);
        m_types.push_back(type);
    }
}

bool Dir::IsRegularFile(std::size_t i) const {
    switch (m_types[i]) {
        case DT_REG: return true;
        case DT_LNK:
        case DT_UNKNOWN: return m_entries[i].IsRegularFile();
        default: return false;
    }
}
