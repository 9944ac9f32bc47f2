#pragma once

#include "platform/tools/Config.hpp"
#include "platform/tools/String.hpp"

// The stored fax settings, keys of the group "OrvoPrinter" of the shared
// printer-defaults profile: the fax command line ("(PHONE)" stands for the
// phone number, "(TMP)" for the job file) and whether the job goes to the
// command on its standard input instead of as a file.
namespace FaxSettings {

constexpr const char* Group = "OrvoPrinter";
constexpr const char* CommandKey = "FaxCmdLine";
constexpr const char* PipeKey = "FaxUsePipe";
constexpr const char* DefaultCommand = "faxspool (PHONE) (TMP)";

// FaxCmdLine, DefaultCommand when missing. Leaves the group selected.
String ReadCommand(Config& profile);
// FaxUsePipe: set when its first four characters are "TRUE" in any letter
// case; not set when missing. Leaves the group selected.
bool ReadUsePipe(Config& profile);
// Writes FaxCmdLine and FaxUsePipe ("TRUE" or "FALSE").
void Write(Config& profile, const String& command, bool usePipe);

}  // namespace FaxSettings
