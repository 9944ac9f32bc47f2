#include "ListRegistry.hpp"

#include "ConsoleOwner.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "registry/InstallationCheck.hpp"
#include "registry/PrinterRegistry.hpp"

#include <cstdlib>

int ListRegistry(std::FILE* out) {
    String path = XpDefaults::getProfileName(true);
    if (path.IsEmpty()) {
        std::fprintf(stderr, "kestrel-admin: no printer-defaults file: set XPPATH to the Xprinter directory\n");
        return 1;
    }
    XpDefaults* profile = XpDefaults::getXpDefaults();
    if (!profile->WasRead()) {
        // The installation's file: say what is wrong with XPPATH itself (a
        // file named instead of its directory, for one), not with a path
        // made from it.
        const char* env = std::getenv("XPPATH");
        const String xppath(env ? env : "");
        const InstallationProblem problem = checkInstallation(xppath);
        if (path == xppath + "/Xpdefaults" && problem != InstallationProblem::None) {
            std::fprintf(stderr, "kestrel-admin: %s\n", describeInstallationProblem(problem, xppath).GetBuffer());
            return 1;
        }
        std::fprintf(stderr, "kestrel-admin: the printer-defaults file %s %s\n", path.GetBuffer(),
                     profile->IsReadFailed() ? "cannot be read" : "does not exist");
        return 1;
    }

    ConsoleOwner owner;
    PrinterRegistry registry(owner);
    // The start-up sequence; duplicates go without a question, in memory
    // only: the shared profile is never released here, so nothing is written.
    registry.Load(false);

    std::fprintf(out, "Printer-defaults file: %s%s\n", path.GetBuffer(),
                 XpDefaults::s_bWriteable ? "" : " (read-only)");
    // The two labels of the administration dialog, side by side.
    std::fprintf(out, "Default printer: %s %s\n", owner.DefaultPrinterLabel().GetText().GetBuffer(),
                 owner.DefaultPortLabel().GetText().GetBuffer());

    std::fprintf(out, "Printers:\n");
    RegistryListView& printers = owner.PrinterList();
    for (std::size_t i = 0; i < printers.Count(); ++i)
        std::fprintf(out, "  %s\n", printers.EntryText(i).GetBuffer());

    std::fprintf(out, "Drivers:\n");
    RegistryListView& drivers = owner.DriverList();
    for (std::size_t i = 0; i < drivers.Count(); ++i) {
        profile->SetGroup("other-devices");
        std::fprintf(out, "  %s (%s)\n", drivers.EntryText(i).GetBuffer(),
                     profile->ReadKey(drivers.EntryText(i)).GetToken(0, ' ').GetBuffer());
    }
    return 0;
}
