/*
 * Turns the words of a command line into one run of a command from the command table.
 * RunConsoleCommand finds the command, sorts the remaining arguments into words and options,
 * checks them against what the command declares, and calls its run function with a ConsoleDriver
 * in place to answer questions. Usage errors and --help return before that driver exists, so they
 * do no more than print. The exit status comes from the command unless the driver met a question
 * or dialog it could not settle.
 */
#include "console/ConsoleMain.hpp"

#include "console/CommandTable.hpp"

#include <cstring>
#include <string>

namespace {

struct GlobalOption {
    const char* name;
    unsigned needs;  // the command flag without which the option is refused
};

constexpr GlobalOption globalOptions[] = {
    {"--yes", CommandFlags::Asks},
    {"--no", CommandFlags::Asks},
    {"--dry-run", CommandFlags::Writes},
    {"--json", CommandFlags::Json},
};

// With full, the command's help lines follow.
void printCommandUsage(std::FILE* out, const Command& command, bool full = false) {
    std::string line = std::string("usage: kestrel-admin ") + command.name;
    if (*command.synopsis) line += std::string(" ") + command.synopsis;
    for (const CommandOption& option : command.options)
        line += std::string(" [") + option.name + (option.takesValue ? " VALUE]" : "]");
    if (command.flags & CommandFlags::Asks) line += " [--yes|--no]";
    if (command.flags & CommandFlags::Writes) line += " [--dry-run]";
    if (command.flags & CommandFlags::Json) line += " [--json]";
    std::fprintf(out, "%s\n  %s\n", line.c_str(), command.summary);
    if (full && command.help) std::fprintf(out, "\n%s\n", command.help);
}

int usageError(const Command& command, const std::string& reason) {
    std::fprintf(stderr, "kestrel-admin %s: %s\n", command.name, reason.c_str());
    printCommandUsage(stderr, command);
    return ConsoleExit::Usage;
}

const CommandOption* findOption(const Command& command, const char* name) {
    for (const CommandOption& option : command.options)
        if (std::strcmp(option.name, name) == 0) return &option;
    return nullptr;
}

}  // namespace

bool IsConsoleCommand(const char* word) {
    int words = 0;
    const char* const argv[] = {word, ""};
    // A group's first word ("fonts") names a command too.
    for (const Command& command : ConsoleCommands()) {
        // For an entry such as "fonts list" the length is 5, so the word fonts is accepted
        // although it is no complete command. The lengths have to agree as well, since fontsx
        // would match in its first five bytes.
        const char* blank = std::strchr(command.name, ' ');
        const std::size_t length = blank ? static_cast<std::size_t>(blank - command.name) : std::strlen(command.name);
        if (std::strlen(word) == length && std::strncmp(word, command.name, length) == 0) return true;
    }
    return FindConsoleCommand(1, argv, words) != nullptr;
}

void PrintConsoleCommands(std::FILE* out) { PrintConsoleUsage(out); }

int RunConsoleCommand(int argc, const char* const* argv) { return RunConsoleCommand(argc, argv, stdout, nullptr); }

int RunConsoleCommand(int argc, const char* const* argv, std::FILE* out, std::vector<ConsoleDriver::Message>* messages) {
    // Set by FindConsoleCommand to the number of arguments the name takes up; the parsing starts
    // behind them.
    int nameWords = 0;
    const Command* command = argc > 0 ? FindConsoleCommand(argc, argv, nameWords) : nullptr;
    if (!command) {
        std::string name = argc > 0 ? argv[0] : "";
        if (argc > 1 && argv[1][0] != '-') name += std::string(" ") + argv[1];
        std::fprintf(stderr, "kestrel-admin: unknown command %s; the commands are:\n", name.c_str());
        PrintConsoleUsage(stderr);
        return ConsoleExit::Usage;
    }

    bool yes = false, no = false, json = false, dryRun = false, optionsEnd = false;
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    for (int i = nameWords; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
            words.emplace_back(arg);
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnd = true;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            printCommandUsage(stdout, *command, true);
            return ConsoleExit::Ok;
        }
        const GlobalOption* global = nullptr;
        for (const GlobalOption& g : globalOptions)
            if (std::strcmp(arg, g.name) == 0) global = &g;
        // Matched as a whole argument: --yes=1 is not --yes and goes on to the search among the
        // command's own options.
        if (global) {
            if (!(command->flags & global->needs))
                return usageError(*command, std::string("the command takes no option ") + arg);
            yes = yes || std::strcmp(arg, "--yes") == 0;
            no = no || std::strcmp(arg, "--no") == 0;
            dryRun = dryRun || std::strcmp(arg, "--dry-run") == 0;
            json = json || std::strcmp(arg, "--json") == 0;
            continue;
        }
        // A command option, as "--name VALUE" or "--name=VALUE".
        const char* equals = std::strchr(arg, '=');
        // Split at the first equals sign: --out=a=b gives the name --out and the value a=b.
        const std::string name = equals ? std::string(arg, equals) : std::string(arg);
        const CommandOption* option = findOption(*command, name.c_str());
        if (!option) return usageError(*command, "unknown option " + name);
        if (!option->takesValue) {
            if (equals) return usageError(*command, "the option " + name + " takes no value");
            // The presence of the key is what tells; the value stays empty.
            options[name] = "";
        } else if (equals) {
            options[name] = equals + 1;
        } else if (i + 1 < argc) {
            // Takes the next argument as it is, even one that begins with a dash, and the
            // increment keeps the loop from reading it again. A repeated option keeps its last
            // value.
            options[name] = argv[++i];
        } else {
            return usageError(*command, "the option " + name + " needs a value");
        }
        // Catches --name= and an empty next argument.
        if ((option->takesValue) && options[name].empty())
            return usageError(*command, "the option " + name + " needs a value");
    }
    if (yes && no) return usageError(*command, "--yes and --no answer the same questions; give one of them");
    const int count = static_cast<int>(words.size());
    if (count < command->minWords) return usageError(*command, "too few arguments");
    // A negative maxWords means no upper limit.
    if (command->maxWords >= 0 && count > command->maxWords) return usageError(*command, "too many arguments");

    // Created after the parsing and gone at return, so it is the modal driver just for the
    // command's run.
    ConsoleDriver driver(yes ? AnswerPolicy::Yes : no ? AnswerPolicy::No : AnswerPolicy::Stop, stderr);
    CommandRun run{*command, std::move(words), std::move(options), json, dryRun, driver, out};
    int status = command->run(run);
    // Copied here because the driver and its list end with this function.
    if (messages) *messages = driver.Messages();
    // A question met without an answer ends the command as unanswered,
    // whatever the operation made of the No it was given; a dialog the
    // command line cannot show is a failure.
    if (driver.QuestionUnanswered()) return ConsoleExit::Unanswered;
    // A failure status of the command's own is kept; just a success is turned into a failure.
    if (driver.UnexpectedDialog() && status == ConsoleExit::Ok) status = ConsoleExit::Failed;
    return status;
}
