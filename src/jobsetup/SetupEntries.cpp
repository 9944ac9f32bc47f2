#include "jobsetup/SetupEntries.hpp"

#include "common/MessageBoxes.hpp"
#include "jobsetup/RTSDialog.hpp"
#include "platform/printer/PrinterExport.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <cstring>
#include <memory>

namespace {

enum : std::uint32_t {
    STR_NO_DRIVER = 4007,   // "%s": the driver's name
    STR_NOT_STORED = 4008,  // "%s": the setup group
};

struct SetupDeleter {
    void operator()(XQemPrinterSetup* setup) const { XQemFreeSetup(setup); }
};
using SetupPtr = std::unique_ptr<XQemPrinterSetup, SetupDeleter>;

void showError(std::uint32_t text, const String& arg) {
    ShowErrorBox(nullptr, MessageText(text, {arg}), MessageTitle::Error);
}

void runConfiguration(const String& printerName) {
    SetupPtr setup(qem_PrinterExport::createSetupFromPrinterName(printerName));
    if (!setup)
        return;
    RTSDialog dialog(setup.get(), true);
    if (dialog.Execute() != 1)
        return;
    const String group = dialog.getXpDefaultsGroup();
    if (group.IsEmpty()) {
        showError(STR_NO_DRIVER, XQemGetDriverName(*setup));
        return;
    }
    SetupPtr result(dialog.copySetup());
    if (!XpDefaults::getXpDefaults()->writeSetupSection(result.get(), group))
        showError(STR_NOT_STORED, group);
}

}  // namespace

// Nothing may leave the library as an exception: a failure (a failed
// allocation) reads as Cancel, and the caller keeps its own setup.
extern "C" XQemPrinterSetup* Qem_SetupPrinterDriver(XQemPrinterSetup* setup) {
    try {
        RTSDialog dialog(setup, false);
        if (dialog.Execute() == 1)
            return dialog.copySetup();
    } catch (...) {
    }
    return nullptr;
}

extern "C" void Qem_FreeSetup(XQemPrinterSetup* setup) { XQemFreeSetup(setup); }

void configurePrinter(const String& printerName) {
    try {
        runConfiguration(printerName);
    } catch (...) {
        // What the dialog had not stored yet is lost; the profile keeps the
        // rest in memory.
    }
}
