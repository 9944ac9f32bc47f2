/*
 * Loads and stores the fax settings through a Config; each function selects the group itself
 * first, so callers need not have any particular group selected.
 */
#include "fax/FaxSettings.hpp"

namespace FaxSettings {

String ReadCommand(Config& profile) {
    profile.SetGroup(Group);
    return profile.ReadKey(CommandKey, DefaultCommand);
}

bool ReadUsePipe(Config& profile) {
    profile.SetGroup(Group);
    return profile.ReadKey(PipeKey, "FALSE").StartsWithIgnoreCase("TRUE");
}

void Write(Config& profile, const String& command, bool usePipe) {
    profile.SetGroup(Group);
    profile.WriteKey(CommandKey, command);
    profile.WriteKey(PipeKey, usePipe ? "TRUE" : "FALSE");
}

}  // namespace FaxSettings
