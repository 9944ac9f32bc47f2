/*
 * Holds the table that describes the administration program's subcommands, one row each with its
 * name, help texts, flags, word limits and handler. Command lookup and the usage text both walk
 * this table, so a new row is found and listed without further changes to either. The CommandRun
 * helpers tell a running handler whether it may write and report its failures.
 */
#include "console/CommandTable.hpp"

#include "console/CheckCommand.hpp"
#include "console/FontCommands.hpp"
#include "console/RegistryCommands.hpp"
#include "console/SettingsCommands.hpp"
#include "console/SetupCommand.hpp"
#include "console/TestPageCommand.hpp"

#include <cstring>

// The driver is asked afresh on every call, so the answer can turn false in the middle of a run. A
// handler has to call this after its questions and before it writes.
bool CommandRun::MayWrite() const { return !dryRun && !driver.QuestionUnanswered(); }

// Answering the status lets a handler report and leave in one statement, as in "return
// run.Fail(...)". Standard error keeps the message apart from the results written to out.
int CommandRun::Fail(const std::string& text) const {
    std::fprintf(stderr, "kestrel-admin: %s\n", text.c_str());
    return ConsoleExit::Failed;
}

const std::vector<Command>& ConsoleCommands() {
    // One line per subcommand; the usage shows them in this order.
    using namespace CommandFlags;
    // Built on the first call and kept until the program exits, so the pointers FindConsoleCommand
    // hands out stay valid. The two numbers in a row are the fewest and most words after the name:
    // "rename" takes exactly 2, "setup" at least 1 with no upper bound.
    static const std::vector<Command> commands = {
        {"printers", "", "list the printers with their drivers and ports", Json, 0, 0, {}, &RunPrintersCommand},
        {"drivers", "", "list the installed drivers", Json, 0, 0, {}, &RunDriversCommand},
        {"ports", "", "list the ports and their print commands", Json, 0, 0, {}, &RunPortsCommand},
        {"add", "DRIVER", "add a printer for the driver", Writes | Asks, 1, 1, {}, &RunAddCommand},
        {"remove", "PRINTER", "remove the printer", Writes | Asks, 1, 1, {}, &RunRemoveCommand},
        {"rename", "PRINTER NEW-NAME", "rename the printer", Writes | Asks, 2, 2, {}, &RunRenameCommand},
        {"default", "PRINTER", "make the printer the default printer", Writes | Asks, 1, 1, {}, &RunDefaultCommand},
        {"connect", "PRINTER PORT", "connect the printer to the port", Writes | Asks, 2, 2, {}, &RunConnectCommand},
        {"port", "NAME=COMMAND", "add a port or change its print command", Writes | Asks, 1, 1, {}, &RunPortCommand},
        {"remove-port", "NAME", "remove the port", Writes | Asks, 1, 1, {}, &RunRemovePortCommand},
        {"discover", "", "add a port for every new print queue of the system", Writes | Asks, 0, 0, {},
         &RunDiscoverCommand},
        {"import-ppd", "DIR [FILE...]", "install the PPD drivers of DIR (the named files, or all)", Writes | Asks, 1,
         -1, {}, &RunImportPpdCommand},
        {"fetch", "", "make a private copy of the installation's defaults, or merge them into it", Writes | Asks, 0,
         0, {}, &RunFetchCommand},
        {"setup", "PRINTER [KEY=OPTION...]", "show or change a printer's stored settings", Writes | Json, 1, -1, {},
         &RunSetupCommand, SetupCommandHelp},
        {"queue-settings", "[KEY=VALUE...]", "show or change the queue command settings", Writes | Json, 0, -1, {},
         &RunQueueSettingsCommand, QueueSettingsCommandHelp},
        {"fax-settings", "[KEY=VALUE...]", "show or change the fax command and how it gets the job", Writes | Json, 0,
         -1, {}, &RunFaxSettingsCommand, FaxSettingsCommandHelp},
        {"fonts update", "DIR...", "install the Type 1 fonts of the directories for printing and the X server",
         Writes | Asks, 1, -1, {}, RunFontsUpdate},
        {"fonts manage", "", "clean up installed fonts that have gone and rewrite the installed fonts' X names",
         Writes | Asks, 0, 0, {}, RunFontsManage},
        {"afm normalize", "FILE...", "rewrite AFM files in canonical form", Writes, 1, -1, {}, RunAfmNormalize},
        {"afm reencode", "AFM-FILE FONT-FILE", "renumber an AFM file's characters by its font's encoding", Writes, 2,
         2, {}, RunAfmReencode},
        {"test-page", "PRINTER", "print the test page, or render it into a PNG or PDF file", Asks, 1, 1,
         {{"--preview", true}}, &RunTestPageCommand, TestPageCommandHelp},
        {"check", "", "report every problem of the configuration (exit 0 clean, 1 warnings, 2 errors)",
         CommandFlags::Json, 0, 0, {}, RunCheckCommand},
    };
    return commands;
}

// argv starts at the subcommand, not at the program's name. A two-word match returns at once,
// while a one-word match is only remembered, so a two-word name further down the table still wins.
// "fonts update DIR" sets words to 2; "fonts" alone matches no row, which gives null and leaves
// words untouched.
const Command* FindConsoleCommand(int argc, const char* const* argv, int& words) {
    const Command* found = nullptr;
    for (const Command& command : ConsoleCommands()) {
        const char* blank = std::strchr(command.name, ' ');
        if (blank) {
            const std::size_t first = static_cast<std::size_t>(blank - command.name);
            // The length is compared too, because strncmp over the first 5 characters of "fonts
            // update" would also accept "fontsx". The argc test comes first, as argv[1] is read
            // here.
            if (argc >= 2 && std::strlen(argv[0]) == first && std::strncmp(argv[0], command.name, first) == 0 &&
                std::strcmp(argv[1], blank + 1) == 0) {
                words = 2;
                return &command;
            }
        } else if (argc >= 1 && std::strcmp(argv[0], command.name) == 0) {
            words = 1;
            found = &command;
        }
    }
    return found;
}

void PrintConsoleUsage(std::FILE* out) {
    for (const Command& command : ConsoleCommands()) {
        std::string line = std::string("  ") + command.name;
        if (*command.synopsis) line += std::string(" ") + command.synopsis;
        // Summaries start after 34 characters. "add DRIVER" with its two leading blanks takes 12,
        // so 22 blanks follow; a line of 34 or more has its summary on the next line, indented by
        // 34, so the two never run together.
        if (line.size() < 34)
            line.append(34 - line.size(), ' ');
        else
            line += "\n" + std::string(34, ' ');
        std::fprintf(out, "%s%s\n", line.c_str(), command.summary);
    }
}
