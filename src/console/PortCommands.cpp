#include "console/RegistryCommands.hpp"

#include "console/DryRun.hpp"
#include "console/RegistryRun.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "queues/PortDialog.hpp"

#include <algorithm>

namespace {

const char* const kDevices = "devices";
const char* const kPorts = "ports";

// The port dialog's controls (dialog resource 1001).
constexpr std::uint16_t CTL_PORTBOX = 3;
constexpr std::uint16_t CTL_OK = 4;
constexpr std::uint16_t CTL_CANCEL = 11;
constexpr std::uint16_t CTL_NEW = 12;
constexpr std::uint16_t CTL_DEL = 13;

String portNameOf(const String& line) {
    const std::size_t eq = line.Search('=');
    return String(TrimBlanks((eq == String::NotFound ? line : line.Copy(0, eq)).view()));
}

// What a handler of the port dialog does: with the entry of the port
// named port (or with the dialog alone when port is empty) it clicks the
// dialog's buttons; then the dialog is cancelled unless a click ended it.
struct PortDialogRun {
    explicit PortDialogRun(const String& portName = String()) : port(portName) {}

    String port;
    bool unknownPort = false;
    std::vector<String> ports;  // the ports the dialog listed

    // Registers the handler; act gets the dialog and the position of the
    // port's entry in its list.
    template <class Act>
    void On(ConsoleDriver& driver, Act act) {
        driver.OnDialog<PortDialog>([this, act](PortDialog& dialog) {
            ComboBox& box = *FindControl<ComboBox>(dialog, CTL_PORTBOX);
            std::uint16_t found = COMBOBOX_ENTRY_NOTFOUND;
            for (std::uint16_t i = 0; i < box.GetEntryCount(); ++i) {
                ports.push_back(portNameOf(box.GetEntry(i)));
                if (ports.back() == port) found = i;
            }
            unknownPort = !port.IsEmpty() && found == COMBOBOX_ENTRY_NOTFOUND;
            if (!unknownPort) act(dialog, box, found);
            if (!dialog.IsEnded()) FindControl<CancelButton>(dialog, CTL_CANCEL)->Click();
        });
    }
    // Fails the run for a port the dialog did not list; true then.
    bool FailUnknown(RegistryRun& r) const {
        if (unknownPort) r.Fail("there is no port named \"" + port.str() + "\"; the ports are: " + RegistryRun::Joined(ports));
        return unknownPort;
    }
};

}  // namespace

int RunConnectCommand(CommandRun& run) {
    RegistryRun r(run);
    const String name(run.words[0]);
    PortDialogRun dialog(String(run.words[1]));
    if (!r.Load() || !r.SelectPrinter(name)) return r.Finish();
    // The port is chosen in the dialog's list and OK pressed, which
    // rewrites the printer's entry.
    dialog.On(run.driver, [](PortDialog& d, ComboBox& box, std::uint16_t entry) {
        box.UserSelect(entry);
        FindControl<OKButton>(d, CTL_OK)->Click();
    });
    r.registry.ConnectDevice();
    if (!dialog.FailUnknown(r) && !run.driver.ErrorShown()) {
        if (portNameOf(RegistryRun::Value(kDevices, name).GetToken(1, ',')) != dialog.port)
            r.Fail("the printer \"" + name.str() + "\" was not connected to " + dialog.port.str());
        else
            r.Report("connected the printer " + name.str() + " to " + dialog.port.str());
    }
    return r.Finish();
}

int RunPortCommand(CommandRun& run) {
    const String line(run.words[0]);
    if (line.Search('=') == String::NotFound) {
        std::fprintf(stderr, "kestrel-admin port: give the port as NAME=COMMAND, e.g. lp0=\"lp -d lp0\"\n");
        return ConsoleExit::Usage;
    }
    RegistryRun r(run);
    PortDialogRun dialog;
    if (!r.Load()) return r.Finish();
    // Typed into the port dialog's field and saved with its new/change
    // button; the dialog is opened as for the default printer.
    dialog.On(run.driver, [&line](PortDialog& d, ComboBox& box, std::uint16_t) {
        box.UserSetText(line);
        FindControl<PushButton>(d, CTL_NEW)->Click();
    });
    r.owner.RunPortDialog(r.registry.GetDefaultName());
    if (!run.driver.ErrorShown()) {
        const String name = portNameOf(line);
        if (!RegistryRun::Has(kPorts, name))
            r.Fail("the port \"" + name.str() + "\" was not saved");
        else
            r.Report("the port " + name.str() + " prints with " + RegistryRun::Value(kPorts, name).str());
    }
    return r.Finish();
}

int RunRemovePortCommand(CommandRun& run) {
    RegistryRun r(run);
    PortDialogRun dialog(String(run.words[0]));
    if (!r.Load()) return r.Finish();
    // Chosen in the port dialog's list and removed with its remove button,
    // with the dialog's questions; the dialog is opened as for the default
    // printer, whose own port it refuses to remove.
    dialog.On(run.driver, [](PortDialog& d, ComboBox& box, std::uint16_t entry) {
        box.UserSelect(entry);
        FindControl<PushButton>(d, CTL_DEL)->Click();
    });
    r.owner.RunPortDialog(r.registry.GetDefaultName());
    if (!dialog.FailUnknown(r) && !run.driver.ErrorShown() && !run.driver.QuestionUnanswered()) {
        if (RegistryRun::Has(kPorts, dialog.port))
            r.Fail("the port \"" + dialog.port.str() + "\" was not removed");
        else
            r.Report("removed the port " + dialog.port.str());
    }
    return r.Finish();
}

int RunDiscoverCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.Load()) return r.Finish();
    const std::vector<String> before = RegistryRun::Keys(kPorts);
    const std::vector<QueueDiscovery::Attempt> attempts = PortDialog::QuerySystemQueues();
    const bool listed = std::any_of(attempts.begin(), attempts.end(),
                                    [](const QueueDiscovery::Attempt& a) { return a.outcome.succeeded; });
    if (!listed) {
        std::string why;
        for (const QueueDiscovery::Attempt& a : attempts) {
            why += "\n  " + a.command.str() + ": " + a.outcome.ending.str();
            if (!a.outcome.errors.IsEmpty()) why += ": " + std::string(TrimBlanks(a.outcome.errors.view()));
        }
        r.Fail("the system's print queues could not be listed:" + why);
        return r.Finish();
    }
    std::size_t added = 0;
    for (const String& port : RegistryRun::Keys(kPorts)) {
        if (std::find(before.begin(), before.end(), port) != before.end()) continue;
        r.Report("added the port " + port.str() + "=" + RegistryRun::Value(kPorts, port).str());
        ++added;
    }
    if (added == 0) r.Report("no new print queues");
    return r.Finish();
}
