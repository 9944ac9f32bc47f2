#pragma once

#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <cstdio>
#include <vector>

class XpDefaults;

// "kestrel-admin --list": loads the printer registry from the printer-defaults
// file in use as the administration dialog does at its start, but keeping
// duplicate printers (same driver and port as an earlier one): it prints the
// file's path, the default printer with its port, every printer (marking
// each duplicate with the printer it repeats) and the driver catalogue to
// out. Writes nothing to the file. Answers the
// program's exit status: 0, or 1 when there is no printer-defaults file.
KESTREL_EXPORT int ListRegistry(std::FILE* out);

// Opens the shared profile for a listing: true, or false with the reason on
// standard error when there is no printer-defaults file to read (XPPATH
// unset or naming no directory, the file missing or unreadable).
bool OpenProfileForListing();

// The printers of the profile, in the order of the printer list.
std::vector<String> PrinterNames(XpDefaults& profile);

// For each printer of names (PrinterNames), the first printer before it with
// the same driver and port (the one the administration dialog would keep of
// the two), empty when none.
std::vector<String> EarlierEqualPrinters(XpDefaults& profile, const std::vector<String>& names);
