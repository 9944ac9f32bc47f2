#pragma once

#include "console/ConsoleDriver.hpp"
#include "platform/tools/Export.hpp"

#include <cstdio>
#include <vector>

// The administration program's subcommands (console/CommandTable.hpp).
// argv[0] is the subcommand's first word. Options anywhere after it:
//   --yes, --no    answer every question Yes or No (commands that ask)
//   --dry-run      show what would change and write nothing (commands that write)
//   --json         machine-readable output (commands that list)
//   --help         the subcommand's usage
//   --             the words after it are not options
// Answers the exit status (ConsoleExit), ConsoleExit::Usage with the
// reason on standard error for an unknown subcommand or a wrong line.
KESTREL_EXPORT int RunConsoleCommand(int argc, const char* const* argv);
// The same with the results printed to out and, when messages is not null,
// the messages the command showed handed back (tests look at both).
KESTREL_EXPORT int RunConsoleCommand(int argc, const char* const* argv, std::FILE* out,
                                     std::vector<ConsoleDriver::Message>* messages);

// True when the word names a subcommand (so the program runs headless).
KESTREL_EXPORT bool IsConsoleCommand(const char* word);

// The usage of every subcommand, for the program's --help.
KESTREL_EXPORT void PrintConsoleCommands(std::FILE* out);
