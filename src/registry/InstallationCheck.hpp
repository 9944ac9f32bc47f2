#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <functional>
#include <vector>

// Shows the installation check's error: text and title numbers and the
// values of its placeholders.
using InstallationCheckReporter =
    std::function<void(int textId, int titleId, const std::vector<String>& args)>;

// What keeps "$XPPATH/Xpdefaults" from being the installation's
// printer-defaults file.
enum class InstallationProblem {
    None,             // the file exists
    Unset,            // XPPATH is unset or empty
    NoSuchDirectory,  // XPPATH names nothing that can be reached
    NotADirectory,    // XPPATH names a file (often Xpdefaults itself)
    NoProfile,        // the directory holds no Xpdefaults
};

// Looks at the file system for the installation that xppath names.
KESTREL_EXPORT InstallationProblem checkInstallation(const String& xppath);
// The text number of the message for a problem (1014 for NoProfile); 0 for
// None.
KESTREL_EXPORT int installationProblemText(InstallationProblem problem);
// The problem in one line of English, for the console and standard error.
KESTREL_EXPORT String describeInstallationProblem(InstallationProblem problem, const String& xppath);

// True when the installation's printer-defaults file "$XPPATH/Xpdefaults"
// exists (an unset or empty XPPATH counts as no installation). The file is
// looked at on the first call only; the answer stands for the life of the
// process. With warn set, a negative answer is reported (the text of the
// problem found, title 1035) through the reporter on every call.
KESTREL_EXPORT bool isXPPATH(bool warn);

// Replaces the reporter of isXPPATH (the default prints to standard error);
// an empty function restores the default.
KESTREL_EXPORT void setInstallationCheckReporter(InstallationCheckReporter reporter);

namespace installation_check_detail {
// Forgets the remembered answer, so that tests can check more than one
// installation in one process.
void reset();
}  // namespace installation_check_detail
