#pragma once

#include <cstdio>

// "kestrel-admin --list": loads the printer registry from the printer-defaults
// file in use as the administration dialog does at its start, but keeping
// duplicate printers (same driver and port as an earlier one): it prints the
// file's path, the default printer with its port, every printer (marking
// each duplicate with the printer it repeats) and the driver catalogue to
// out. Writes nothing to the file. Answers the
// program's exit status: 0, or 1 when there is no printer-defaults file.
int ListRegistry(std::FILE* out);
