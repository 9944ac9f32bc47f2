/*
 * Carries one registry command from loading to exit status. The load method chosen decides how
 * Finish ends the run: a listing throws the profile's changes away, any other run hands them to
 * FinishProfileCommand. In between, the select methods position the owner's lists, and failures
 * and reports gather until Finish. The static helpers read the shared profile and leave its
 * current group set to the one they were given.
 */
#include "console/RegistryRun.hpp"

#include "admin/ProfileProblems.hpp"
#include "console/DryRun.hpp"
#include "console/ListRegistry.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "registry/InstallationCheck.hpp"

RegistryRun::RegistryRun(CommandRun& commandRun) : run(commandRun) {
    // The installation check's warnings are the dialog's boxes.
    setInstallationCheckReporter(&ShowInstallationError);
}

// An empty reporter replaces the constructor's, so it does not outlast the run.
RegistryRun::~RegistryRun() { setInstallationCheckReporter({}); }

// False means the command must go straight to Finish. That includes a question left unanswered
// during loading, even though the registry has been loaded by then.
bool RegistryRun::Load() {
    if (XpDefaults::getProfileName(true).IsEmpty()) {
        Fail("no printer-defaults file: set XPPATH to the printer configuration directory");
        return false;
    }
    if (!ShowProfileProblems()) {
        m_status = ConsoleExit::Failed;
        return false;
    }
    registry.Load(true);
    return !run.driver.QuestionUnanswered();
}

bool RegistryRun::LoadForListing() {
    // Set before the file is opened, so Finish takes the discarding path even if opening fails.
    m_listing = true;
    if (!OpenProfileForListing()) {
        m_status = ConsoleExit::Failed;
        return false;
    }
    // Duplicate printers are kept, so the listings can mark them.
    registry.LoadDefaultPrinter();
    registry.UpdateDefText();
    registry.UpdateDevice();
    registry.UpdateOtherDevices();
    return true;
}

// A printer's line shows its port too, so the line to look for is rebuilt from the port stored
// under the name; the key is checked first.
bool RegistryRun::SelectPrinter(const String& name) {
    const std::size_t line =
        Has("devices", name)
            ? ConsoleRegistryOwner::FindLine(owner.PrinterList(),
                                             registry.PrinterEntryText(name, Value("devices", name).GetToken(1, ',')))
            : RegistryListView::NoSelection;
    if (line == RegistryListView::NoSelection) {
        Fail("there is no printer named \"" + name.str() + "\"; the printers are: " + Joined(Keys("devices")));
        return false;
    }
    owner.PrinterList().Select(line);
    return true;
}

bool RegistryRun::SelectDriver(const String& name) {
    const std::size_t line = ConsoleRegistryOwner::FindLine(owner.DriverList(), name);
    if (line == RegistryListView::NoSelection) {
        Fail("there is no driver named \"" + name.str() + "\"; the drivers are: " + Joined(Keys("other-devices")));
        return false;
    }
    owner.DriverList().Select(line);
    return true;
}

void RegistryRun::Fail(const std::string& text) { m_status = run.Fail(text); }

int RegistryRun::Finish() {
    if (m_listing) {
        // Discard must precede release, so that nothing changed while loading is written.
        XpDefaults::getXpDefaults()->Discard();
        XpDefaults::release();
        return m_status;
    }
    // An error box turns a good status into a failure before the profile is finished.
    if (m_status == ConsoleExit::Ok && run.driver.ErrorShown()) m_status = ConsoleExit::Failed;
    const int status = FinishProfileCommand(run, m_status);
    if (status == ConsoleExit::Ok && !run.driver.QuestionUnanswered()) {
        // Reports wait until finishing has succeeded, so no change is announced that was not kept.
        // A dry run sends them to standard error.
        for (const std::string& line : m_report)
            std::fprintf(run.dryRun ? stderr : run.out, "%s%s\n", run.dryRun ? "would be done: " : "", line.c_str());
    }
    return status;
}

String RegistryRun::Value(const char* group, const String& key) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(group);
    return profile.ReadKey(key);
}

bool RegistryRun::Has(const char* group, const String& key) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(group);
    return profile.HasKey(key);
}

std::vector<String> RegistryRun::Keys(const char* group) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    profile.SetGroup(group);
    std::vector<String> keys;
    // The names are copied, so callers may switch groups while looping over them.
    for (std::uint16_t i = 0, n = profile.GetKeyCount(); i < n; ++i) keys.push_back(profile.GetKeyName(i));
    return keys;
}

std::string RegistryRun::Joined(const std::vector<String>& texts) {
    if (texts.empty()) return "(none)";
    std::string joined;
    for (const String& text : texts) joined += (joined.empty() ? "" : ", ") + text.str();
    return joined;
}
