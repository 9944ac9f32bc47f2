/*
 * Looks up a language number in up to two profiles and installs it with a dialog scale from the
 * profile that supplied it. An unreadable user profile ends the search with 0 at once; the second
 * is tried only when the first gives an empty language. One buffer holds path, language and scale
 * in turn, so each must be used before the next call overwrites it.
 */
#include "common/Language.hpp"

#include "platform/osl/OProfile.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/tools/DirEntry.hpp"

#include <cstdlib>
#include <unistd.h>

int GetLanguage() {
    char aBuffer[1024];
    OProfile aProfile;

    // The suite's user profile.
    if (!OProfile::getProfileName(aBuffer, sizeof aBuffer, "tessel", "?#\"Velmora 5.2\"") ||
        access(aBuffer, R_OK) != 0)
        return 0;
    aProfile.open(aBuffer, 0);
    aProfile.readString("User", "Language", aBuffer, sizeof aBuffer, "");

    if (aBuffer[0] == '\0') {
        // No language there: the installation's profile beside the program.
        DirEntry aProgram(Application::GetAppFileName());
        aProgram.CutName();
        String aDirectory = aProgram.GetFull();
        aProfile.close();
        OProfile::getProfileName(aBuffer, sizeof aBuffer, "brenmark", aDirectory.GetBuffer());
        if (access(aBuffer, R_OK) == 0) {
            aProfile.open(aBuffer, 0);
            aProfile.readString("User", "Language", aBuffer, sizeof aBuffer, "");
        }
        // Not readable: the buffer keeps the path, which reads as no number.
    }

    // Text that does not begin with a number, such as "de", counts as 0 and leaves the
    // application's settings alone.
    int nLanguage = std::atoi(aBuffer);
    if (nLanguage == 0) {
        aProfile.close();
        return 0;
    }
    aProfile.readString("International", "DialogScaleX", aBuffer, sizeof aBuffer, "0");
    int nScale = std::atoi(aBuffer);

    International aInternational;
    aInternational.Init(static_cast<std::uint16_t>(nLanguage), static_cast<std::uint16_t>(nLanguage));
    Application::SetAppInternational(aInternational);
    Application::SetDialogScaleX(static_cast<short>(nScale));
    aProfile.close();
    return nLanguage;
}
