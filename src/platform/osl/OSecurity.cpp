/*
 * Finds the home directory and name of the process's real user from the environment and the
 * password database. The home directory prefers the environment, the user name the database.
 */
#include "platform/osl/OSecurity.hpp"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {
// The strings of entry point into buffer, so the caller keeps buffer alive and unchanged while it
// uses them.
bool LookUp(passwd& entry, std::vector<char>& buffer) {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer.resize(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd* result = nullptr;
    // ERANGE means the buffer is too small; it doubles up to 1 MiB, six times from 16384.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    return result != nullptr;
}
}  // namespace

// HOME comes first because the rest of the system (the private
// printer-defaults file) and the user's own programs go by it.
bool OSecurity::getHomeDir(String& directory) const {
    if (const char* home = std::getenv("HOME"); home && *home) {
        directory = String(home);
        return true;
    }
    passwd entry {};
    std::vector<char> buffer;
    if (LookUp(entry, buffer) && entry.pw_dir && *entry.pw_dir) {
        directory = String(entry.pw_dir);
        return true;
    }
    return false;
}

String OSecurity::getUserName() const {
    passwd entry {};
    std::vector<char> buffer;
    // USER is only the fallback, and without it the name is empty.
    if (LookUp(entry, buffer) && entry.pw_name) return String(entry.pw_name);
    if (const char* user = std::getenv("USER")) return String(user);
    return String();
}
