/*
 * Builds the path of a settings file and reads single values from it through a Config.
 * getProfileName is static and needs no open profile; its path can be handed to open, after which
 * readString copies values out. The user directory override is shared by the whole process, while
 * each OProfile owns its Config.
 */
#include "platform/osl/OProfile.hpp"

#include "platform/osl/OSecurity.hpp"
#include "platform/tools/Config.hpp"

#include <cstring>
#include <unistd.h>

namespace {
String& UserDirectoryOverride() {
    static String directory;
    return directory;
}

// Copies text into buffer, truncated and NUL-terminated.
void CopyOut(char* buffer, std::uint32_t size, const String& text) {
    // A size of 0 has to leave here, since size - 1 would wrap around. With size 4, "abcdef"
    // becomes "abc" and the NUL.
    if (!buffer || size == 0) return;
    std::size_t n = text.Len() < size - 1 ? text.Len() : size - 1;
    std::memcpy(buffer, text.GetBuffer(), n);
    buffer[n] = '\0';
}
}  // namespace

OProfile::OProfile() = default;
OProfile::~OProfile() = default;

void OProfile::setUserDirectory(const String& directory) { UserDirectoryOverride() = directory; }

bool OProfile::getProfileName(char* buffer, std::uint32_t size, const char* name, const char* location) {
    if (buffer && size > 0) buffer[0] = '\0';
    if (!buffer || size == 0 || !name || !*name) return false;
    String where(location ? location : "");
    String path;
    if (where.StartsWith("?")) {
        String dir = UserDirectoryOverride();
        if (dir.IsEmpty() && !OSecurity().getHomeDir(dir)) return false;
        path = dir + "/." + String(name) + "rc";
    } else if (where.IsEmpty()) {
        path = String(name) + "rc";
    } else {
        path = where + (where.str().back() == '/' ? "" : "/") + String(name) + "rc";
    }
    // The NUL needs room too: a path of 8 characters takes a size of at least 9. A cut path could
    // name another file, so none is copied.
    if (path.Len() >= size) return false;
    CopyOut(buffer, size, path);
    return true;
}

bool OProfile::open(const char* path, std::uint32_t) {
    // Closing first means that a failed open leaves no profile open, not the former one.
    close();
    if (!path || access(path, R_OK) != 0) return false;
    auto config = std::make_unique<Config>(String(path));
    if (!config->WasRead()) return false;
    m_config = std::move(config);
    return true;
}

bool OProfile::readString(const char* group, const char* key, char* buffer, std::uint32_t size,
                          const char* defaultValue) {
    String fallback(defaultValue ? defaultValue : "");
    if (!m_config || !group || !key) {
        CopyOut(buffer, size, fallback);
        return false;
    }
    // HasKey and ReadKey are given only the key, so the group is set before them.
    m_config->SetGroup(String(group));
    if (!m_config->HasGroup(String(group)) || !m_config->HasKey(String(key))) {
        CopyOut(buffer, size, fallback);
        return false;
    }
    CopyOut(buffer, size, m_config->ReadKey(String(key)));
    return true;
}

bool OProfile::close() {
    bool wasOpen = static_cast<bool>(m_config);
    m_config.reset();
    return wasOpen;
}
