#include "registry/PrinterRegistry.hpp"

#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/Dir.hpp"
#include "registry/DriverScan.hpp"
#include "registry/RegistryTexts.hpp"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

const char* const kDevices = "devices";
const char* const kPorts = "ports";
const char* const kDrivers = "other-devices";
const char* const kWindows = "windows";
const char* const kDeviceKey = "device";

XpDefaults& profile() { return *XpDefaults::getXpDefaults(); }

String readKey(const char* group, const String& key) {
    XpDefaults& p = profile();
    p.SetGroup(group);
    return p.ReadKey(key);
}

// The selected line of list for an editing operation; NoSelection, and the
// operation does nothing, when the profile cannot be written or nothing is
// selected.
std::size_t editableSelection(const RegistryListView& list) {
    return XpDefaults::s_bWriteable ? list.SelectedPos() : RegistryListView::NoSelection;
}

}  // namespace

PrinterRegistry::PrinterRegistry(RegistryOwner& owner) : m_owner(owner) {}

String PrinterRegistry::DriverDirectory() {
    const char* env = std::getenv("XPPATH");
    String dir(env ? env : "");
    return dir.IsEmpty() ? String() : dir + "/ppds";
}

String PrinterRegistry::PrinterNameFor(const String& driverName) {
    String name = driverName;
    for (char& c : name.str()) {
        if (c == ',' || String::IsControlChar(c)) c = '_';
    }
    return name;
}

bool PrinterRegistry::IsEntryName(const String& name) const {
    return Config::IsValidKey(name) && name.Search(',') == String::NotFound && !name.HasControlChar() &&
           name.Search(m_owner.EntrySeparator()) == String::NotFound;
}

String PrinterRegistry::CatalogueValue(const String& baseName) {
    return baseName + " PostScript,default_queue";
}

void PrinterRegistry::SetDefaultPrinter(const String& name, const String& driver, const String& port) {
    m_defaultName = name;
    m_defaultDriver = driver;
    m_defaultPort = port;
}

void PrinterRegistry::LoadDefaultPrinter() {
    String device = readKey(kWindows, kDeviceKey);
    SetDefaultPrinter(device.GetToken(0, ','), device.GetToken(1, ','), device.GetToken(2, ','));
}

void PrinterRegistry::Load(bool askFirst) {
    LoadDefaultPrinter();
    RemoveRedundancies(askFirst);
    UpdateDefText();
    UpdateDevice();
    UpdateOtherDevices();
}

String PrinterRegistry::printerNameOf(const String& line) const {
    std::size_t p = line.Search(m_owner.EntrySeparator());
    return p == String::NotFound ? line : line.Copy(0, p);
}

String PrinterRegistry::SelectedPrinterName() const {
    RegistryListView& list = m_owner.PrinterList();
    std::size_t sel = list.SelectedPos();
    return sel == RegistryListView::NoSelection ? String() : printerNameOf(list.EntryText(sel));
}

String PrinterRegistry::PrinterEntryText(const String& name, const String& port) const {
    return name + m_owner.EntrySeparator() + port + " (" + readKey(kPorts, port) + ")";
}

void PrinterRegistry::appendAndSelectPrinter(const String& name, const String& port) {
    RegistryListView& list = m_owner.PrinterList();
    list.Append(PrinterEntryText(name, port));
    list.Select(list.Count() - 1);
}

void PrinterRegistry::UpdateDevice() {
    RegistryListView& list = m_owner.PrinterList();
    list.Clear();
    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    std::uint16_t count = p.GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        p.SetGroup(kDevices);
        String name = p.GetKeyName(i);
        String port = p.ReadKey(i).GetToken(1, ',');
        list.Append(PrinterEntryText(name, port));
        if (name == m_defaultName) {
            m_defaultPort = port;
            list.Select(list.Count() - 1);
        }
    }
}

void PrinterRegistry::UpdateDefText() {
    m_owner.DefaultPrinterLabel().SetText(m_defaultName);
    XpDefaults& p = profile();
    p.SetGroup(kPorts);
    std::uint16_t count = p.GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) {
        if (p.GetKeyName(i) == m_defaultPort) {
            m_owner.DefaultPortLabel().SetText(m_owner.EntrySeparator().Copy(1) + m_defaultPort + "=" +
                                               p.ReadKey(i));
            return;
        }
    }
}

void PrinterRegistry::UpdateOtherDevices() {
    String dirName = DriverDirectory();
    if (dirName.IsEmpty()) return;
    // The section's index is made first, while a reading ahead may still
    // be going on: taking its result waits for the reading to end.
    XpDefaults& p = profile();
    p.SetGroup(kDrivers);
    const std::size_t catalogued = p.GetKeyCount();
    std::optional<std::vector<DriverFile>> scan;
    if (!DriverScanAhead::Take(dirName, scan)) scan = ScanDriverDirectory(dirName);
    if (!scan) return;

    // The catalogue as the driver files state it, in listing order; a later
    // file stating the same printer name replaces the earlier entry. The
    // entries are the scan's files, which stay in place (nothing is copied):
    // a name in position is that of the first file stating it.
    std::vector<const DriverFile*> catalogue;
    catalogue.reserve(scan->size());
    std::unordered_map<std::string_view, std::size_t> position;  // of each name in catalogue
    position.reserve(scan->size());
    const String separator = m_owner.EntrySeparator();
    for (DriverFile& file : *scan) {
        // A driver whose file states no printer name (or one the profile
        // cannot hold as a key, or one holding a control character or the
        // printer lines' separator, which a printer named after it could not
        // be found by) is catalogued under its file's base name, so it can
        // still be chosen and removed.
        if (file.named && file.name.Search(separator) != String::NotFound) file.name = file.base;
        auto [at, added] = position.emplace(file.name.view(), catalogue.size());
        if (added) catalogue.push_back(&file);
        else catalogue[at->second] = &file;
    }

    // The section is rewritten only when it differs, and in its place, so a
    // profile whose drivers did not change is not rewritten.
    p.SetGroup(kDrivers);
    bool same = catalogued == catalogue.size();
    for (std::uint16_t i = 0; same && i < catalogue.size(); ++i)
        same = p.GetKeyName(i) == catalogue[i]->name && p.ReadKey(i) == catalogue[i]->value;
    if (!same) {
        std::vector<String> old;
        for (std::uint16_t i = 0, n = p.GetKeyCount(); i < n; ++i) old.push_back(p.GetKeyName(i));
        p.DeleteKeys(old);
        for (const DriverFile* file : catalogue) p.WriteKey(file->name, file->value);
    }

    RegistryListView& drivers = m_owner.DriverList();
    drivers.Clear();
    p.SetGroup(kDrivers);
    std::uint16_t count = p.GetKeyCount();
    for (std::uint16_t i = 0; i < count; ++i) drivers.Append(p.GetKeyName(i));
    m_owner.RemoveDriverButton().Enable(drivers.Count() > 1);
}

std::vector<PrinterRegistry::Redundant> PrinterRegistry::FindRedundancies(Config& profile, const String& defaultName) {
    // Round by round, the first printer that has a duplicate (the profile's
    // checkEquivPrinter answer) loses it, and the next round starts again
    // from the first printer. Deleting printers only takes duplicates away,
    // so the printers before the one found still have none in the next
    // round: it goes on from that printer. The rounds are worked out on the
    // index alone.
    std::vector<Redundant> found;
    profile.SetGroup(kDevices);
    if (profile.GetKeyCount() < 2) return found;
    EquivalentPrinters printers(profile);
    for (std::size_t i = 0; i < printers.Count();) {
        String answer = printers.Answer(i);
        if (answer.IsEmpty()) {
            ++i;
            continue;
        }
        Redundant r{answer.GetToken(0, '='), printers.Name(i)};
        // The printer found first stays - unless the duplicate is the
        // default printer, which must keep its entry.
        if (r.name == defaultName) std::swap(r.name, r.equalTo);
        printers.Remove(r.name);
        found.push_back(std::move(r));
    }
    profile.SetGroup(kDevices);
    return found;
}

void PrinterRegistry::RemoveRedundancies(bool askFirst) {
    // Only the first round asks, before anything is deleted; the printers
    // are deleted in the order the rounds find them.
    XpDefaults& p = profile();
    const std::vector<Redundant> redundant = FindRedundancies(p, m_defaultName);
    if (redundant.empty()) return;
    if (askFirst && !m_owner.Ask(RegistryText::Redundant, {})) return;
    std::vector<String> deleted;
    for (const Redundant& r : redundant) deleted.push_back(r.name);
    p.SetGroup(kDevices);
    p.DeleteKeys(deleted);
}

void PrinterRegistry::UpdateDefPrt() {
    if (editableSelection(m_owner.PrinterList()) == RegistryListView::NoSelection) return;
    String name = SelectedPrinterName();
    // "windows"/"device" is split at commas: a printer whose name holds one
    // (written before such names were refused) would be read back as
    // another printer, so it is renamed first.
    if (name.Search(',') != String::NotFound) {
        m_owner.ShowError(RegistryText::NameInvalid, RegistryText::TitleError, {name}, false);
        return;
    }
    String value = readKey(kDevices, name);
    SetDefaultPrinter(name, value.GetToken(0, ','), value.GetToken(1, ','));
    XpDefaults& p = profile();
    p.SetGroup(kWindows);
    p.WriteKey(kDeviceKey, m_defaultName + "," + m_defaultDriver + "," + m_defaultPort);
    UpdateDefText();
    RegistryButtonView& remove = m_owner.RemovePrinterButton();
    if (remove.HasFocus()) m_owner.PrinterList().GrabFocus();
    remove.Enable(false);
}

void PrinterRegistry::AddDevice() {
    RegistryListView& drivers = m_owner.DriverList();
    const std::size_t sel = editableSelection(drivers);
    if (sel == RegistryListView::NoSelection) return;
    String driver = drivers.EntryText(sel);
    String value = readKey(kDrivers, driver);
    String port = value.GetToken(1, ',');

    const String stem = PrinterNameFor(driver);
    String name = stem;
    for (long long n = 1; !readKey(kDevices, name).IsEmpty(); ++n)
        name = stem + "_" + String::CreateFromInt(n);

    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    if (!p.WriteKey(name, value)) return;
    appendAndSelectPrinter(name, port);
    m_owner.RemovePrinterButton().Enable(true);
}

void PrinterRegistry::RemDevice() {
    RegistryListView& list = m_owner.PrinterList();
    const std::size_t sel = editableSelection(list);
    if (sel == RegistryListView::NoSelection) return;
    String name = printerNameOf(list.EntryText(sel));
    if (name == m_defaultName) return;

    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    p.DeleteKey(name);
    list.Remove(sel);

    // The default printer's line: its name followed by the separator, so a
    // printer whose name merely begins with the default's is not taken.
    String prefix = m_defaultName + m_owner.EntrySeparator();
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (list.EntryText(i).StartsWith(prefix)) {
            list.Select(i);
            break;
        }
    }
    list.GrabFocus();
    if (list.Count() < 2) m_owner.RemovePrinterButton().Enable(false);
}

void PrinterRegistry::RenameDevice() {
    RegistryListView& list = m_owner.PrinterList();
    const std::size_t sel = editableSelection(list);
    if (sel == RegistryListView::NoSelection) return;
    String oldName = printerNameOf(list.EntryText(sel));
    String value = readKey(kDevices, oldName);
    String driver = value.GetToken(0, ',');
    String port = value.GetToken(1, ',');

    String newName = oldName;
    m_owner.Prompt(RegistryText::RenameLabel, newName);
    // Blanks around a name are not kept by the profile.
    newName = TrimBlanks(newName.view());
    if (newName.IsEmpty()) return;

    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    // Taking another printer's name would overwrite that printer's entry.
    if (newName != oldName && p.HasKey(newName)) {
        m_owner.ShowError(RegistryText::NameTaken, RegistryText::TitleError, {newName}, false);
        return;
    }
    if (!IsEntryName(newName)) {
        m_owner.ShowError(RegistryText::NameInvalid, RegistryText::TitleError, {newName}, false);
        return;
    }

    p.DeleteKey(oldName);
    p.WriteKey(newName, driver + "," + port);
    list.Remove(sel);
    appendAndSelectPrinter(newName, port);
    if (oldName == m_defaultName) UpdateDefPrt();
}

void PrinterRegistry::ConnectDevice() {
    RegistryListView& list = m_owner.PrinterList();
    const std::size_t sel = editableSelection(list);
    if (sel == RegistryListView::NoSelection) return;
    String name = printerNameOf(list.EntryText(sel));

    m_owner.RunPortDialog(name);

    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    if (!p.HasKey(name)) return;
    String port = p.ReadKey(name).GetToken(1, ',');
    list.Remove(sel);
    appendAndSelectPrinter(name, port);
    if (name == m_defaultName) {
        m_defaultPort = port;
        list.Select(list.Count() - 1);
        UpdateDefText();
    }
}

void PrinterRegistry::ConfigureDevice() {
    if (editableSelection(m_owner.PrinterList()) == RegistryListView::NoSelection) return;
    m_owner.RunSetupDialog(SelectedPrinterName());
    UpdateDefText();
}

void PrinterRegistry::RemOtherDevice() {
    RegistryListView& drivers = m_owner.DriverList();
    const std::size_t sel = editableSelection(drivers);
    if (sel == RegistryListView::NoSelection) return;
    String driver = drivers.EntryText(sel);
    String base = readKey(kDrivers, driver).GetToken(0, ' ');
    if (base.IsEmpty()) return;  // not in the catalogue: nothing names its files or printers
    String defaultBase = readKey(kDevices, m_defaultName).GetToken(0, ' ');
    if (base == defaultBase) {
        m_owner.ShowError(RegistryText::DefaultPrinterDriver, RegistryText::TitleError, {}, false);
        return;
    }

    XpDefaults& p = profile();
    p.SetGroup(kDevices);
    bool used = false;
    for (std::uint16_t i = 0, n = p.GetKeyCount(); i < n && !used; ++i)
        used = p.ReadKey(i).GetToken(0, ' ') == base;
    if (!m_owner.Confirm(used ? RegistryText::RemoveUsedDriver : RegistryText::RemoveUnusedDriver)) return;

    // Only a plain file name inside the driver directory is deleted: a base
    // name with a path in it never reaches outside.
    String dir = DriverDirectory();
    if (!dir.IsEmpty() && base.Search('/') == String::NotFound && base != "." && base != "..") {
        DirEntry(dir + "/" + base + ".PPD").Kill();
        DirEntry(dir + "/" + base + ".PS").Kill();
    }

    p.SetGroup(kDrivers);
    p.DeleteKey(driver);
    drivers.Remove(sel);
    if (drivers.Count() < 2) {
        drivers.GrabFocus();
        m_owner.RemoveDriverButton().Enable(false);
    }

    p.SetGroup(kDevices);
    for (std::uint16_t i = 0; i < p.GetKeyCount();) {
        if (p.ReadKey(i).GetToken(0, ' ') == base) p.DeleteKey(p.GetKeyName(i));
        else ++i;
    }
    UpdateDevice();
}
