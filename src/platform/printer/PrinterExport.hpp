#pragma once

#include "platform/printer/XQemPrinterSetup.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

// What the printer layer hands out about the printers of the
// printer-defaults profile.
class KESTREL_EXPORT qem_PrinterExport {
public:
    // The setup of the printer called name in the "devices" group: driver
    // (space token 0 of the entry's comma token 0) and port (comma token 1)
    // from its entry; its settings from its setup group
    // "<driver>,PostScript,<port>", falling back key by key to the group
    // "Xprinter,PostScript" and then to the driver's PPD. The option data
    // holds every option of the PPD (none when the PPD is not found). Null
    // for a name the group does not hold (or holds with an empty entry). The caller owns the block
    // (XQemFreeSetup). The profile's selected group is kept.
    static XQemPrinterSetup* createSetupFromPrinterName(const String& name);

    // The setup group of a driver on a port: "<driver>,PostScript,<port>".
    static String getSetupGroup(const String& driver, const String& port);
};
