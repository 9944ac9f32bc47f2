#pragma once

#include "console/ConsoleDriver.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The administration program's subcommands: each runs headless through the
// same operations the dialogs call, with the program's messages printed by
// a ConsoleDriver, and answers the program's exit status.

// Exit statuses shared by every subcommand ("check" has its own scale).
namespace ConsoleExit {
constexpr int Ok = 0;
constexpr int Failed = 1;      // the operation failed or was refused
constexpr int Usage = 2;       // the command line is wrong
constexpr int Unanswered = 3;  // a question was asked without --yes or --no
}  // namespace ConsoleExit

// What a subcommand accepts besides its words.
namespace CommandFlags {
constexpr unsigned Writes = 1;  // changes files: takes --dry-run
constexpr unsigned Json = 2;    // has a machine-readable form: takes --json
constexpr unsigned Asks = 4;    // may ask a question: takes --yes and --no
}  // namespace CommandFlags

struct CommandRun;

// An option of one subcommand, e.g. "--preview" taking a value.
struct CommandOption {
    const char* name;
    bool takesValue;
};

struct Command {
    const char* name;      // one word, or two for a group ("fonts update")
    const char* synopsis;  // the words after the name, as shown in the usage
    const char* summary;   // one line
    unsigned flags;
    int minWords;          // words after the name
    int maxWords;          // -1: no upper bound
    std::vector<CommandOption> options;
    int (*run)(CommandRun& run);
    const char* help = nullptr;  // more lines for the command's --help, or none
};

// One run of a subcommand: its words and options as given.
struct CommandRun {
    const Command& command;
    std::vector<std::string> words;
    std::map<std::string, std::string> options;  // command options given, by name
    bool json = false;
    bool dryRun = false;
    ConsoleDriver& driver;  // answers and prints the messages (not owned)
    std::FILE* out;         // results (not owned)

    bool HasOption(const std::string& name) const { return options.count(name) != 0; }
    std::string Option(const std::string& name) const {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    }
    // False under --dry-run and once a question went unanswered: the
    // command then writes nothing (it leaves the profile unreleased, so the
    // edits made in memory are dropped).
    bool MayWrite() const;
    // Prints "kestrel-admin: " and the text on standard error and answers
    // ConsoleExit::Failed, for a failure that has no message box of its own.
    int Fail(const std::string& text) const;
};

// Every subcommand, in the order the usage lists them.
const std::vector<Command>& ConsoleCommands();

// The command whose name the arguments start with (two words before one),
// or null; words tells how many arguments the name took.
const Command* FindConsoleCommand(int argc, const char* const* argv, int& words);

// The usage lines of every subcommand, for the program's help text.
void PrintConsoleUsage(std::FILE* out);
