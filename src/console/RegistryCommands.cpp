/*
 * Runs the listing, add, remove, rename and default subcommands on top of RegistryRun. The
 * listings load with LoadForListing and print from the profile and the owner's lists; the changing
 * commands load with Load, select a line, and call the registry operation that works on that
 * selection. Afterwards they read the profile again to see whether the change took place, and
 * record either a failure or a report line. Every path returns through Finish, which settles the
 * profile and yields the exit status.
 */
#include "console/RegistryCommands.hpp"

#include "common/QueryString.hpp"
#include "console/Json.hpp"
#include "console/ListRegistry.hpp"
#include "console/RegistryRun.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/DirEntry.hpp"
#include "registry/RegistryTexts.hpp"

#include <algorithm>

namespace {

const char* const kDevices = "devices";
const char* const kPorts = "ports";
const char* const kDrivers = "other-devices";

std::string json(const String& text) { return JsonString(text.view()); }

// Prints a JSON array with one object per line.
void printJsonArray(std::FILE* out, const std::vector<std::string>& objects) {
    // The comma goes before each object but the first, so none trails the last one. No objects
    // give "[]" on one line; otherwise the closing bracket gets its own line.
    std::fputs("[", out);
    for (std::size_t i = 0; i < objects.size(); ++i) std::fprintf(out, "%s\n  %s", i ? "," : "", objects[i].c_str());
    std::fputs(objects.empty() ? "]\n" : "\n]\n", out);
}

// A driver's file in the driver directory: base.PPD, else base.PS; empty
// when neither is there.
String driverFile(const String& base) {
    const String dir = PrinterRegistry::DriverDirectory();
    // Without this test an empty directory would give a path at the root, such as "/BASE.PPD", and
    // an empty base would look for a file called just ".PPD".
    if (dir.IsEmpty() || base.IsEmpty()) return String();
    for (const char* extension : {".PPD", ".PS"}) {
        const String file = dir + "/" + base + extension;
        if (DirEntry(file).Exists()) return file;
    }
    return String();
}

}  // namespace

// Text rows are printed as they are found, while JSON rows are collected first because the array
// needs its separators. earlier has one element for each name, so both can share the index i.
int RunPrintersCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.LoadForListing()) return r.Finish();
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    const std::vector<String> names = PrinterNames(profile);
    const std::vector<String> earlier = EarlierEqualPrinters(profile, names);
    std::vector<std::string> objects;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The value holds driver and port: "LASER PS,lp0" gives the port lp0 after the comma and
        // the driver LASER before the blank.
        const String value = RegistryRun::Value(kDevices, names[i]);
        const String port = value.GetToken(1, ',');
        const bool isDefault = names[i] == r.registry.GetDefaultName();
        if (run.json) {
            objects.push_back("{\"name\": " + json(names[i]) + ", \"driver\": " + json(value.GetToken(0, ' ')) +
                              ", \"port\": " + json(port) + ", \"command\": " + json(RegistryRun::Value(kPorts, port)) +
                              ", \"default\": " + (isDefault ? "true" : "false") + ", \"duplicateOf\": " +
                              (earlier[i].IsEmpty() ? std::string("null") : json(earlier[i])) + "}");
            continue;
        }
        std::fprintf(run.out, "%s%s", r.registry.PrinterEntryText(names[i], port).GetBuffer(),
                     isDefault ? "  [default]" : "");
        // Both marks can stand on one line, the default mark first.
        if (!earlier[i].IsEmpty()) std::fprintf(run.out, "  [duplicate of %s]", earlier[i].GetBuffer());
        std::fputs("\n", run.out);
    }
    if (run.json) printJsonArray(run.out, objects);
    return r.Finish();
}

// Walks the owner's driver list, whose line texts are also the keys of the "other-devices" group.
// The first word of a key's value is the base name of the driver's file; when no such file is
// found, JSON gets null and the text form says so.
int RunDriversCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.LoadForListing()) return r.Finish();
    std::vector<std::string> objects;
    RegistryListView& drivers = r.owner.DriverList();
    for (std::size_t i = 0; i < drivers.Count(); ++i) {
        const String name = drivers.EntryText(i);
        const String base = RegistryRun::Value(kDrivers, name).GetToken(0, ' ');
        const String file = driverFile(base);
        if (run.json)
            objects.push_back("{\"name\": " + json(name) + ", \"driver\": " + json(base) +
                              ", \"file\": " + (file.IsEmpty() ? std::string("null") : json(file)) + "}");
        else
            std::fprintf(run.out, "%s (%s)\n", name.GetBuffer(), file.IsEmpty() ? "no driver file" : file.GetBuffer());
    }
    if (run.json) printJsonArray(run.out, objects);
    return r.Finish();
}

// Ports come straight from the profile group, in key order; the text form is the same NAME=COMMAND
// that the port command takes.
int RunPortsCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.LoadForListing()) return r.Finish();
    std::vector<std::string> objects;
    for (const String& name : RegistryRun::Keys(kPorts)) {
        const String command = RegistryRun::Value(kPorts, name);
        if (run.json)
            objects.push_back("{\"name\": " + json(name) + ", \"command\": " + json(command) + "}");
        else
            std::fprintf(run.out, "%s=%s\n", name.GetBuffer(), command.GetBuffer());
    }
    if (run.json) printJsonArray(run.out, objects);
    return r.Finish();
}

// If loading or selecting fails, the reason and status are already recorded, so returning Finish
// is enough. The same pattern opens the other changing commands.
int RunAddCommand(CommandRun& run) {
    RegistryRun r(run);
    if (!r.Load() || !r.SelectDriver(String(run.words[0]))) return r.Finish();
    // The names must be taken before AddDevice: the selected printer counts as added only if it
    // was not there earlier. Should the selection still rest on an old printer after the call,
    // that name is found in before and the command fails.
    const std::vector<String> before = RegistryRun::Keys(kDevices);
    r.registry.AddDevice();
    const String added = r.registry.SelectedPrinterName();
    if (added.IsEmpty() || std::find(before.begin(), before.end(), added) != before.end() ||
        !RegistryRun::Has(kDevices, added))
        r.Fail("no printer was added for the driver \"" + run.words[0] + "\"");
    else
        r.Report("added the printer " + added.str());
    return r.Finish();
}

// Checks that the dialog makes through its button state and its question have to be made here,
// because RemDevice is called directly. The default printer is refused before the question is
// asked.
int RunRemoveCommand(CommandRun& run) {
    RegistryRun r(run);
    const String name(run.words[0]);
    if (!r.Load() || !r.SelectPrinter(name)) return r.Finish();
    // The dialog's remove button is disabled on the default printer's line.
    if (name == r.registry.GetDefaultName()) {
        r.Fail("\"" + name.str() + "\" is the default printer, which cannot be removed; make another printer "
               "the default first");
        return r.Finish();
    }
    // The question the dialog's remove button asks.
    if (!r.owner.Confirm(RegistryText::RemovePrinter)) {
        // A question that got no answer is not reported as a refusal; the driver keeps track of
        // it, and Finish then prints no report.
        if (!run.driver.QuestionUnanswered()) r.Fail("the printer \"" + name.str() + "\" was not removed");
        return r.Finish();
    }
    r.registry.RemDevice();
    if (RegistryRun::Has(kDevices, name))
        r.Fail("the printer \"" + name.str() + "\" was not removed");
    else
        r.Report("removed the printer " + name.str());
    return r.Finish();
}

int RunRenameCommand(CommandRun& run) {
    RegistryRun r(run);
    const String name(run.words[0]);
    // Trimmed before the test below, so a name made only of blanks counts as empty and is refused
    // without opening the prompt.
    const String newName(TrimBlanks(run.words[1]));
    if (!r.Load() || !r.SelectPrinter(name)) return r.Finish();
    if (newName.IsEmpty()) {
        r.Fail("the new name of \"" + name.str() + "\" is empty");
        return r.Finish();
    }
    // The prompt for the new name gets the one from the command line.
    run.driver.OnDialog<QueryString>([&](QueryString& prompt) {
        // The text must be in the field before the click that accepts it.
        prompt.GetEdit().UserSetText(newName);
        prompt.GetOKButton().Click();
    });
    // The handler has to be registered before this call, in which the prompt opens. It refers to
    // newName by reference, which stays alive until the command returns.
    r.registry.RenameDevice();
    // A refused name is shown by the dialog's own error box.
    if (!run.driver.ErrorShown()) {
        // Success needs the new key present and the old one gone. Renaming "Laser" to "Laser"
        // leaves the old key in place rightly, so that half is tested only when the names differ.
        if (!RegistryRun::Has(kDevices, newName) || (newName != name && RegistryRun::Has(kDevices, name)))
            r.Fail("the printer \"" + name.str() + "\" was not renamed");
        else
            r.Report("renamed the printer " + name.str() + " to " + newName.str());
    }
    return r.Finish();
}

int RunDefaultCommand(CommandRun& run) {
    RegistryRun r(run);
    const String name(run.words[0]);
    if (!r.Load() || !r.SelectPrinter(name)) return r.Finish();
    r.registry.UpdateDefPrt();
    if (!run.driver.ErrorShown()) {
        // The entry begins with the printer's name: "Laser,PS,lp0" yields "Laser", which must
        // equal the requested name. After an error box this test is skipped, since the user has
        // already been told.
        if (RegistryRun::Value("windows", "device").GetToken(0, ',') != name)
            r.Fail("\"" + name.str() + "\" was not made the default printer");
        else
            r.Report("the default printer is " + name.str());
    }
    return r.Finish();
}
