#include "console/CommandTable.hpp"

#include "console/SetupCommand.hpp"
#include "console/TestPageCommand.hpp"

#include <cstring>

bool CommandRun::MayWrite() const { return !dryRun && !driver.QuestionUnanswered(); }

int CommandRun::Fail(const std::string& text) const {
    std::fprintf(stderr, "kestrel-admin: %s\n", text.c_str());
    return ConsoleExit::Failed;
}

const std::vector<Command>& ConsoleCommands() {
    // One line per subcommand; the usage shows them in this order.
    static const std::vector<Command> commands = {
        {"setup", "PRINTER [KEY=OPTION...]", "show or change a printer's stored settings",
         CommandFlags::Writes | CommandFlags::Json, 1, -1, {}, RunSetupCommand, SetupCommandHelp},
        {"test-page", "PRINTER", "print the test page, or render it into a PNG or PDF file",
         CommandFlags::Asks, 1, 1, {{"--preview", true}}, RunTestPageCommand},
    };
    return commands;
}

const Command* FindConsoleCommand(int argc, const char* const* argv, int& words) {
    const Command* found = nullptr;
    for (const Command& command : ConsoleCommands()) {
        const char* blank = std::strchr(command.name, ' ');
        if (blank) {
            const std::size_t first = static_cast<std::size_t>(blank - command.name);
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
        if (line.size() < 34)
            line.append(34 - line.size(), ' ');
        else
            line += "\n" + std::string(34, ' ');
        std::fprintf(out, "%s%s\n", line.c_str(), command.summary);
    }
}
