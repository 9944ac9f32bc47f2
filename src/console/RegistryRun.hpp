#pragma once

#include "console/CommandTable.hpp"
#include "console/ConsoleRegistryOwner.hpp"
#include "registry/PrinterRegistry.hpp"

#include <string>
#include <vector>

// One registry subcommand's registry: the console owner, the registry on
// it, and what the command reports when it ends.
class RegistryRun {
public:
    explicit RegistryRun(CommandRun& run);
    ~RegistryRun();
    RegistryRun(const RegistryRun&) = delete;
    RegistryRun& operator=(const RegistryRun&) = delete;

    // Loads the registry for a command that writes, as the administration
    // dialog's start does: the messages about the profile in use (a profile
    // that cannot be written ends the command), then PrinterRegistry::Load
    // with its question about duplicate printers. False when the command
    // must end here; Finish then gives its status.
    bool Load();
    // Loads it for a listing: the start without the removal of duplicates,
    // which a listing shows instead; nothing is written afterwards (not
    // even the driver catalogue the start rebuilds). False, with the reason
    // printed, when there is no profile to read.
    bool LoadForListing();

    // Selects the printer's or the driver's line in the owner's list, as a
    // click on it does; false, with a message naming it and listing the
    // ones there are, when there is none of that name.
    bool SelectPrinter(const String& name);
    bool SelectDriver(const String& name);

    // Records a failure without a message box of its own (printed now).
    void Fail(const std::string& text);
    // Records what the command did, printed once the profile is written
    // (on standard error under --dry-run, where standard output is the diff).
    void Report(const std::string& text) { m_report.push_back(text); }
    // Ends the command through FinishProfileCommand: a failure, a message
    // box that showed an error, or an unanswered question write nothing.
    int Finish();

    ConsoleRegistryOwner owner;
    PrinterRegistry registry{owner};

    // The value of key in group of the shared profile.
    static String Value(const char* group, const String& key);
    static bool Has(const char* group, const String& key);
    // The keys of group, in file order.
    static std::vector<String> Keys(const char* group);
    // The texts joined with ", ", for messages that list names.
    static std::string Joined(const std::vector<String>& texts);

    CommandRun& run;

private:
    int m_status = ConsoleExit::Ok;
    bool m_listing = false;
    std::vector<std::string> m_report;
};
