#include "admin/ProfileProblems.hpp"

#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "registry/InstallationCheck.hpp"
#include "registry/RegistryTexts.hpp"

#include <cstdlib>

namespace {

constexpr std::uint32_t TEXT_NOT_WRITABLE = 1009;  // after the profile's path

String configDirectory() {
    const char* path = std::getenv("XPPATH");
    return String(path ? path : "");
}

}  // namespace

void ShowInstallationError(int textId, int titleId, const std::vector<String>& args) {
    ShowErrorBox(nullptr, MessageText(textId, args), titleId);
}

bool ShowProfileProblems() {
    const String profile = XpDefaults::getProfileName();
    XpDefaults& defaults = *XpDefaults::getXpDefaults();
    const bool writeable = XpDefaults::s_bWriteable;
    // A first run on a configuration directory without a printer-defaults
    // file: the dialog would open empty, so it says what is missing first.
    if (writeable && !XpDefaults::s_bPrivate &&
        checkInstallation(configDirectory()) == InstallationProblem::NoProfile) {
        ShowInstallationError(installationProblemText(InstallationProblem::NoProfile), RegistryText::TitleInstallation,
                              {configDirectory()});
    }
    if (!writeable) {
        // The installation's file under an XPPATH that names no directory:
        // XPPATH is what to mend, not the file made from it.
        const InstallationProblem problem = checkInstallation(configDirectory());
        if (!XpDefaults::s_bPrivate &&
            (problem == InstallationProblem::NoSuchDirectory || problem == InstallationProblem::NotADirectory)) {
            ShowInstallationError(installationProblemText(problem), RegistryText::TitleInstallation,
                                  {configDirectory()});
        } else {
            // A file that is there but no profile (binary, a FIFO, too large)
            // says why.
            String text = profile + XpResString(TEXT_NOT_WRITABLE);
            if (const String& why = defaults.GetError(); !why.IsEmpty()) text += "\n\n(" + why + ")";
            ShowErrorBox(nullptr, MessageText::Composed(text, TEXT_NOT_WRITABLE), MessageTitle::Profile);
        }
    }
    return writeable;
}
