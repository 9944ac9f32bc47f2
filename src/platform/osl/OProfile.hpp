#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdint>
#include <memory>

class Config;

// Finding and reading a profile: an INI file of "[group]" and "key=value"
// lines. Reading only; nothing is ever written through it.
class KESTREL_EXPORT OProfile {
public:
    OProfile();
    ~OProfile();
    OProfile(const OProfile&) = delete;
    OProfile& operator=(const OProfile&) = delete;

    // Turns a profile name and a location into a file path, NUL-terminated
    // in buffer. The rule:
    //  - A location beginning with "?" is the user's own place: the file is
    //    "<dir>/.<name>rc" in the user's directory, which is the home
    //    directory (OSecurity) unless setUserDirectory named another. What
    //    follows the "?" (such as "#" and a quoted product label) only
    //    labels the request and does not change the path.
    //  - Any other non-empty location is a directory: "<location>/<name>rc".
    //  - An empty location is the current directory: "<name>rc".
    // Answers false (buffer emptied when it has room) when the name is empty,
    // the home directory is unknown or the path does not fit.
    static bool getProfileName(char* buffer, std::uint32_t size, const char* name, const char* location);
    // The directory "?" locations resolve to; empty restores the home
    // directory. For programs that keep per-user settings elsewhere, and tests.
    static void setUserDirectory(const String& directory);

    // Opens a profile for reading; answers false when it cannot be read.
    // Options are accepted and unused.
    bool open(const char* path, std::uint32_t options = 0);
    // Copies the value (or the default when the profile is not open or the
    // group or key is missing), truncated and NUL-terminated, into buffer.
    // Answers false when the default was used.
    bool readString(const char* group, const char* key, char* buffer, std::uint32_t size,
                    const char* defaultValue);
    bool close();
    bool isOpen() const { return static_cast<bool>(m_config); }

private:
    std::unique_ptr<Config> m_config;
};
