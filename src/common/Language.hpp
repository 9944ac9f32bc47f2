#pragma once

#include "platform/tools/Export.hpp"

// Finds the user's interface language in the suite's user profile (or, when
// that profile names none, in the installation's profile beside the
// program), installs it with the dialog scale in the application object,
// and answers its number; 0 when none was found (nothing is changed then).
KESTREL_EXPORT int GetLanguage();
