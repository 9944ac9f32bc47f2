#pragma once

#include "platform/tools/Config.hpp"
#include "platform/tools/String.hpp"
#include "queues/ListingCommand.hpp"

#include <functional>
#include <optional>
#include <vector>

// One way of listing the system's print queues: the command, how a queue
// name is found in a line of its output, and the print command template that
// a discovered queue's port gets ("(PRINTER)" stands for the queue name).
struct ListingProcedure {
    String command;
    // The name starts after foreTokenCount occurrences of foreToken (at the
    // start of the line when the count is 0 or less) ...
    String foreToken;
    int foreTokenCount = 0;
    // ... and ends before the next aftToken.
    String aftToken;
    String printCommand;
    // The built-in procedures parse the listers' untranslated English
    // output, so their commands run with LC_ALL=C.
    bool plainLocale = false;
};

// Finds the system's print queues and adds a port to the profile's "ports"
// group for each new one. Works on the profile alone, so it needs no GUI.
//
// Settings, group "OrvoPrinter": OverrideNormalProcedure ("TRUE..." in any
// letter case runs the configured listing first), PrinterQueueCommand,
// PrinterQueueForeToken, PrinterQueueForeTokenCount, PrinterQueueAftToken
// (the tokens stored between "<" and ">") and PrintCommand.
class QueueDiscovery {
public:
    // Runs one listing command; the default is ListingCommand::Run. Tests
    // put a recorder in front of it.
    using Runner = std::function<ListingOutcome(const ListingProcedure&)>;

    // Group and keys of the settings.
    static constexpr const char* SettingsGroup = "OrvoPrinter";
    static constexpr const char* PortsGroup = "ports";

    explicit QueueDiscovery(Config& profile);
    QueueDiscovery(Config& profile, Runner runner);

    // Tries the procedures in order until one succeeds, then adds a port
    // for every queue named in the output of the last procedure tried
    // (also when none succeeded). Existing ports with a non-empty command
    // are never changed; nothing is removed. Leaves "ports" selected and
    // writes nothing to disk.
    void Run();

    // One listing command the last Run tried and what it gave, its
    // standard error included, so that a caller can show why nothing was
    // found.
    struct Attempt {
        String command;
        ListingOutcome outcome;
    };
    // The attempts of the last Run, in the order tried.
    const std::vector<Attempt>& Attempts() const { return m_attempts; }

    // The procedures in the order Run tries them: System V, BSD with full
    // path, BSD on the search path, configured; with the override set:
    // configured, BSD full path, BSD on the search path, configured again.
    std::vector<ListingProcedure> ProcedureOrder() const;

    static ListingProcedure SystemV();
    static ListingProcedure BsdFullPath();
    static ListingProcedure BsdSearchPath();
    // The procedure the settings describe, with their defaults for missing
    // keys; selects "OrvoPrinter".
    static ListingProcedure Configured(Config& profile);
    static bool IsOverrideSet(Config& profile);

    // The queue name in one listing line, or nothing when the line lacks a
    // fore token or the after token, or when the name could not be a port
    // name (empty, blanks at either end, "=" or a control character in it).
    static std::optional<String> FindQueueName(const String& line, const ListingProcedure& procedure);
    // The template with its first "(PRINTER)" replaced by the name. A name
    // with characters that a shell treats specially goes in as one quoted
    // word, so it cannot add to the command. That holds only where the
    // template leaves "(PRINTER)" outside quotes and not after a backslash:
    // elsewhere such a name gives nothing, and its queue gets no port.
    static std::optional<String> MakePrintCommand(const String& printCommand,
                                                  const String& queueName);
    // A stored token without all its leading "<" and trailing ">".
    static String UnwrapToken(const String& stored);
    // PrinterQueueForeTokenCount as a number: decimal text with an optional
    // sign, blanks around it allowed; anything else (no digits, trailing
    // text, out of range) reads as the default 2, as a missing key does.
    static int ParseTokenCount(const String& text);

private:
    Config& m_profile;
    Runner m_runner;
    std::vector<Attempt> m_attempts;
};
