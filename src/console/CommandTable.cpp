#include "console/CommandTable.hpp"

#include "console/CheckCommand.hpp"
#include "console/FontCommands.hpp"

#include <cstring>

bool CommandRun::MayWrite() const { return !dryRun && !driver.QuestionUnanswered(); }

int CommandRun::Fail(const std::string& text) const {
    std::fprintf(stderr, "kestrel-admin: %s\n", text.c_str());
    return ConsoleExit::Failed;
}

const std::vector<Command>& ConsoleCommands() {
    // One line per subcommand; the usage shows them in this order.
    using namespace CommandFlags;
    static const std::vector<Command> commands = {
        {"fonts update", "DIR...", "install the Type 1 fonts of the directories for printing and the X server",
         Writes | Asks, 1, -1, {}, RunFontsUpdate},
        {"fonts manage", "", "clean up installed fonts that have gone and rewrite the installed fonts' X names",
         Writes | Asks, 0, 0, {}, RunFontsManage},
        {"afm normalize", "FILE...", "rewrite AFM files in canonical form", Writes, 1, -1, {}, RunAfmNormalize},
        {"afm reencode", "AFM-FILE FONT-FILE", "renumber an AFM file's characters by its font's encoding", Writes, 2,
         2, {}, RunAfmReencode},
        {"check", "", "report every problem of the configuration (exit 0 clean, 1 warnings, 2 errors)",
         CommandFlags::Json, 0, 0, {}, RunCheckCommand},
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
