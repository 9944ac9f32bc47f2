#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// The user the process runs as.
class KESTREL_EXPORT OSecurity {
public:
    // The home directory: $HOME when set, else the password database's
    // (getpwuid_r). Answers false when neither gives one.
    bool getHomeDir(String& directory) const;
    String getUserName() const;
};
