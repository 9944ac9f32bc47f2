#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// The user the process runs as.
class KESTREL_EXPORT OSecurity {
public:
    // The home directory from the password database (getpwuid_r), else
    // $HOME. Answers false when neither gives one.
    bool getHomeDir(String& directory) const;
    String getUserName() const;
};
