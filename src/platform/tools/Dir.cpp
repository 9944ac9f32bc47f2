#include "platform/tools/Dir.hpp"

#include <algorithm>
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
    std::vector<String> names;
    while (dirent* e = ::readdir(d)) {
        String name(e->d_name);
        if (name == "." || name == "..") continue;
        names.push_back(std::move(name));
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    m_entries.reserve(names.size());
    for (const String& n : names) m_entries.push_back(dir + n);
}
