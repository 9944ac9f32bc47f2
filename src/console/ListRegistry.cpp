#include "console/ListRegistry.hpp"

#include "console/ConsoleRegistryOwner.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "registry/InstallationCheck.hpp"
#include "registry/PrinterRegistry.hpp"

#include <cstdlib>
#include <unordered_map>
#include <vector>

std::vector<String> PrinterNames(XpDefaults& profile) {
    profile.SetGroup("devices");
    std::vector<String> names;
    for (std::uint16_t i = 0; i < profile.GetKeyCount(); ++i) names.push_back(profile.GetKeyName(i));
    return names;
}

// One index of the group serves every printer.
std::vector<String> EarlierEqualPrinters(XpDefaults& profile, const std::vector<String>& names) {
    const EquivalentPrinters equivalent(profile);
    std::unordered_map<String, std::size_t> firstLine;
    for (std::size_t i = 0; i < names.size(); ++i) firstLine.emplace(names[i], i);
    std::vector<String> earlier(names.size());
    for (std::size_t i = 0; i < names.size() && i < equivalent.Count(); ++i) {
        // The answer names the first other printer that equals this one;
        // when that one comes later, no earlier one does.
        const String other = equivalent.Answer(i).GetToken(0, '=');
        const auto pos = other.IsEmpty() ? firstLine.end() : firstLine.find(other);
        if (pos != firstLine.end() && pos->second < i) earlier[i] = other;
    }
    return earlier;
}

bool OpenProfileForListing() {
    String path = XpDefaults::getProfileName(true);
    if (path.IsEmpty()) {
        std::fprintf(stderr, "kestrel-admin: no printer-defaults file: set XPPATH to the Xprinter directory\n");
        return false;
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
            return false;
        }
        std::fprintf(stderr, "kestrel-admin: the printer-defaults file %s %s\n", path.GetBuffer(),
                     profile->IsReadFailed() ? "cannot be read" : "does not exist");
        return false;
    }
    return true;
}

int ListRegistry(std::FILE* out) {
    if (!OpenProfileForListing()) return 1;
    const String path = XpDefaults::getProfileName();
    XpDefaults* profile = XpDefaults::getXpDefaults();
    ConsoleRegistryOwner owner;
    PrinterRegistry registry(owner);
    // The start-up sequence without its removal of duplicate printers: the
    // listing shows every printer the file holds. The shared profile is
    // never released here, so nothing is written.
    registry.LoadDefaultPrinter();
    registry.UpdateDefText();
    registry.UpdateDevice();
    registry.UpdateOtherDevices();

    std::fprintf(out, "Printer-defaults file: %s%s\n", path.GetBuffer(),
                 XpDefaults::s_bWriteable ? "" : " (read-only)");
    // The two labels of the administration dialog, side by side.
    std::fprintf(out, "Default printer: %s %s\n", owner.DefaultPrinterLabel().GetText().GetBuffer(),
                 owner.DefaultPortLabel().GetText().GetBuffer());

    std::fprintf(out, "Printers:\n");
    RegistryListView& printers = owner.PrinterList();
    const std::vector<String> names = PrinterNames(*profile);
    const std::vector<String> earlierEqual = EarlierEqualPrinters(*profile, names);
    for (std::size_t i = 0; i < printers.Count(); ++i) {
        const String earlier = i < earlierEqual.size() ? earlierEqual[i] : String();
        if (earlier.IsEmpty())
            std::fprintf(out, "  %s\n", printers.EntryText(i).GetBuffer());
        else
            std::fprintf(out, "  %s [duplicate of %s]\n", printers.EntryText(i).GetBuffer(), earlier.GetBuffer());
    }

    std::fprintf(out, "Drivers:\n");
    RegistryListView& drivers = owner.DriverList();
    for (std::size_t i = 0; i < drivers.Count(); ++i) {
        profile->SetGroup("other-devices");
        std::fprintf(out, "  %s (%s)\n", drivers.EntryText(i).GetBuffer(),
                     profile->ReadKey(drivers.EntryText(i)).GetToken(0, ' ').GetBuffer());
    }
    return 0;
}
