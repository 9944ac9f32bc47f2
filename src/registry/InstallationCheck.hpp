#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <functional>
#include <vector>

// Shows the installation check's error: text and title numbers and the
// values of its placeholders.
using InstallationCheckReporter =
    std::function<void(int textId, int titleId, const std::vector<String>& args)>;

// True when the installation's printer-defaults file "$XPPATH/Xpdefaults"
// exists (an unset or empty XPPATH counts as no installation). The file is
// looked at on the first call only; the answer stands for the life of the
// process. With warn set, a negative answer is reported (text 1014, title
// 1035) through the reporter on every call.
KESTREL_EXPORT bool isXPPATH(bool warn);

// Replaces the reporter of isXPPATH (the default prints to standard error);
// an empty function restores the default.
KESTREL_EXPORT void setInstallationCheckReporter(InstallationCheckReporter reporter);

namespace installation_check_detail {
// Forgets the remembered answer, so that tests can check more than one
// installation in one process.
void reset();
}  // namespace installation_check_detail
