/*
 * Releases the shared profile and turns a failed write into an error box.
 */
#include "registry/ProfileRelease.hpp"

#include "common/MessageBoxes.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "registry/RegistryTexts.hpp"

bool ReleaseProfileShowingFailure() {
    // Taken before the release, so the message names the profile being released.
    const String profile = XpDefaults::getProfileName();
    if (XpDefaults::release()) return true;
    ShowErrorBox(nullptr, MessageText(RegistryText::SaveFailed, {profile, XpDefaults::getReleaseError()}),
                 MessageTitle::Profile);
    return false;
}
