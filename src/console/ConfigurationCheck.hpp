#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The configuration check: reads the printer-defaults profile in use, the
// driver directory and the installed fonts of the installation that XPPATH
// names and lists every problem found, with its place. It writes nothing:
// the profile is read through the shared object and never released or
// flushed, PPD files are parsed afresh, font files are only looked at.

enum class FindingSeverity {
    Warning,  // the configuration works, but not as it says
    Error     // a printer cannot print as set up
};

struct Finding {
    FindingSeverity severity = FindingSeverity::Warning;
    // A stable identifier of the problem, e.g. "driver-missing".
    std::string kind;
    // Where it is: a file, its line (0: none), and for a place in the
    // profile its group and key (empty otherwise).
    std::string file;
    std::size_t line = 0;
    std::string group;
    std::string key;
    // What is wrong, one sentence.
    std::string text;

    // "file:line", or "file" when there is no line.
    std::string Place() const;
};

// Every problem of the configuration, grouped by what is looked at
// (installation, printers, default printer, duplicates, setup values, PPD
// files, catalogue, fonts), in file order within each.
std::vector<Finding> CheckConfiguration();

// The check's exit status: 0 when there is nothing, 1 when there are only
// warnings, 2 when there is an error.
int CheckStatus(const std::vector<Finding>& findings);

const char* SeverityName(FindingSeverity severity);

// The first word of a port's shell command as the program the shell would
// run: empty when the command is a simple command of which that cannot be
// told without running a shell - its first word holds quotes, expansions,
// redirections, globs or an assignment, or is a reserved word or builtin.
std::string PortProgram(const std::string& command);
