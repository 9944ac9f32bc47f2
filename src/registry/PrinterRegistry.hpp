#pragma once

#include "platform/tools/DirEntry.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"
#include "registry/RegistryOwner.hpp"

#include <vector>

class Config;

// The printer registry: the printers ("devices"), their ports ("ports"),
// the driver catalogue ("other-devices") and the default printer
// ("windows"/"device") of the shared printer-defaults profile, and the
// operations the administration dialog runs on them. Each operation takes
// its printer or driver from the owner's selected list line and shows its
// results in the owner's lists, labels and buttons.
//
// Every editing operation does nothing at all when the profile cannot be
// written (XpDefaults::s_bWriteable); UpdateOtherDevices and
// RemoveRedundancies work on the profile in memory regardless.
class KESTREL_EXPORT PrinterRegistry {
public:
    explicit PrinterRegistry(RegistryOwner& owner);

    // The start-up sequence: the default printer from "windows"/"device",
    // RemoveRedundancies(askFirst), UpdateDefText, UpdateDevice,
    // UpdateOtherDevices.
    void Load(bool askFirst = true);
    // Reads the default printer's name, driver token and port from the
    // comma tokens 0, 1 and 2 of "windows"/"device".
    void LoadDefaultPrinter();

    // Rebuilds the printer list from "devices", selects the default
    // printer's line and takes its port as the default port.
    void UpdateDevice();
    // Shows the default printer's name and its port with the port's command.
    void UpdateDefText();
    // Rebuilds the driver catalogue from the driver directory, fills the
    // driver list with it and enables remove-driver when it lists more than
    // one driver. Without a driver directory nothing changes. The directory
    // is read by ScanDriverDirectory, or taken from a DriverScanAhead of it
    // (registry/DriverScan.hpp).
    void UpdateOtherDevices();
    // Deletes printers equal to another printer (same driver and port),
    // keeping the first of them and never deleting the default printer.
    // With askFirst the user is asked once (text 1012) and No keeps all.
    void RemoveRedundancies(bool askFirst);

    // A printer the start-up clean-up deletes, and the printer it is equal
    // to (same driver and port), which stays.
    struct Redundant {
        String name;
        String equalTo;
    };
    // The printers RemoveRedundancies deletes from the profile's "devices",
    // in the order it deletes them, the default printer called defaultName
    // never among them; the profile is only read (its selected group is
    // "devices" afterwards).
    static std::vector<Redundant> FindRedundancies(Config& profile, const String& defaultName);

    // Operations on the selected printer.
    void UpdateDefPrt();     // make it the default
    void RemDevice();        // delete it (never the default printer)
    void RenameDevice();     // rename it (prompt 1022)
    void ConnectDevice();    // reconnect it through the port dialog
    void ConfigureDevice();  // edit its setup
    // Operations on the selected driver.
    void AddDevice();        // create a printer for it
    void RemOtherDevice();   // delete its files, catalogue entry and printers

    // The default printer as held in memory.
    const String& GetDefaultName() const { return m_defaultName; }
    const String& GetDefaultDriver() const { return m_defaultDriver; }
    const String& GetDefaultPort() const { return m_defaultPort; }
    void SetDefaultPrinter(const String& name, const String& driver, const String& port);

    // The name of the printer on the selected line, empty when none.
    String SelectedPrinterName() const;
    // The printer list's line for a printer: name, separator, port,
    // " (", the port's command, ")".
    String PrinterEntryText(const String& name, const String& port) const;
    // "$XPPATH/ppds"; empty when XPPATH is unset or empty.
    static String DriverDirectory();
    // The name of a printer made for a driver: the driver's name with each
    // comma and control character replaced by "_". "windows"/"device" holds
    // the default printer as name, driver and port split at commas, so a
    // comma in a name would make it read back as another printer.
    static String PrinterNameFor(const String& driverName);
    // True when name can stand in the printer entries: a key the profile
    // holds, with no comma, no control character and not the printer lines'
    // separator.
    bool IsEntryName(const String& name) const;
    // The catalogue value of a driver file: base name + " PostScript,default_queue".
    static String CatalogueValue(const String& baseName);

private:
    String printerNameOf(const String& line) const;
    void appendAndSelectPrinter(const String& name, const String& port);

    RegistryOwner& m_owner;
    String m_defaultName;
    String m_defaultDriver;
    String m_defaultPort;
};
