#pragma once

#include <cstdio>

// "kestrel-admin --list": loads the printer registry from the printer-defaults
// file in use as the administration dialog does at its start (without the
// question about duplicate printers, which are left out of the listing) and
// prints the file's path, the default printer with its port, the printers
// and the driver catalogue to out. Writes nothing to the file. Answers the
// program's exit status: 0, or 1 when there is no printer-defaults file.
int ListRegistry(std::FILE* out);
