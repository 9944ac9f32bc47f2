#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <vector>

// What the administration's start tells about the printer-defaults file in
// use, in the boxes the dialog shows and the console prints alike.

// The installation check's error (textId, titled titleId): a box of its
// own, tied to no window. The reporter the dialog and the command line give
// the installation check.
KESTREL_EXPORT void ShowInstallationError(int textId, int titleId, const std::vector<String>& args);

// After the shared profile is opened: a configuration directory without a
// printer-defaults file (error 1014), an XPPATH that names no directory
// (1070, 1071), or a file that cannot be written, with the reason when it is
// no profile (1009). Answers XpDefaults::s_bWriteable.
KESTREL_EXPORT bool ShowProfileProblems();
