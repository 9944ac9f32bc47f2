/*
 * Turns the command line into one of three runs: a console command, the printed listing or the
 * administration dialog. A first argument that names a command takes over before any option is
 * looked at. Otherwise the options are gathered first and acted on afterwards, so --list wins over
 * --picture and --advanced wherever it stands. A bad command line ends with status 2 and a missing
 * configuration with 1; the chosen run supplies the status otherwise.
 */
#include "AdminDialog.hpp"
#include "console/ConsoleMain.hpp"
#include "console/ListRegistry.hpp"
#include "platform/printer/XpDefaults.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Help that was asked for goes to standard output, help after an unknown option to standard error.
// Both texts are format strings, so a percent sign added to them must be doubled.
void usage(std::FILE* out) {
    std::fprintf(out,
        "usage: kestrel-admin [--advanced] [--picture FILE]\n"
        "       kestrel-admin --list\n"
        "       kestrel-admin COMMAND [ARGUMENTS] [--yes|--no] [--dry-run] [--json]\n"
        "\n"
        "Opens the printer administration dialog: add, remove, rename and connect\n"
        "printers, choose the default printer, install and remove PPD drivers.\n"
        "Closing the dialog writes the printer-defaults file.\n"
        "\n"
        "Options:\n"
        "  --advanced      also show the button for the queue command settings\n"
        "  --picture FILE  save the dialog's picture as FILE (PNG) instead of\n"
        "                  running the dialog; FILE's directory must exist\n"
        "  --list          print the printers, the default printer and the drivers\n"
        "                  on the console, change nothing\n"
        "  --help          show this text\n"
        "\n"
        "Commands (run without a display, through the dialog's own operations;\n"
        "COMMAND --help shows one):\n");
    PrintConsoleCommands(out);
    std::fprintf(out,
        "\n"
        "  --yes, --no     answer the command's questions Yes or No; without either\n"
        "                  a question ends the command with exit status 3\n"
        "  --dry-run       show what the command would change and write nothing\n"
        "  --json          machine-readable output\n"
        "\n"
        "Environment:\n"
        "  XPPATH                the printer configuration directory: it holds the\n"
        "                        installation's printer-defaults file Xpdefaults and\n"
        "                        the driver directory ppds/ (required)\n"
        "  HOME                  a private copy $HOME/.Xpdefaults, when it exists, is\n"
        "                        edited instead of $XPPATH/Xpdefaults\n"
        "  KESTREL_RESOURCE_DIR  where the dialog texts and layouts are read from\n"
        "                        (default: the installed set, found from the\n"
        "                        library's own directory)\n"
        "  DISPLAY, WAYLAND_DISPLAY\n"
        "                        the display to open; without one the dialog is\n"
        "                        saved as a picture and the program ends\n");
}

void explainMissingConfiguration() {
    std::fprintf(stderr,
        "kestrel-admin: no printer configuration is set up: XPPATH is not set.\n"
        "\n"
        "Set XPPATH to the printer configuration directory, the one that holds the\n"
        "printer-defaults file Xpdefaults and the driver directory ppds/, e.g.\n"
        "  XPPATH=/path/to/xprinter kestrel-admin\n"
        "\n"
        "To try the program on the bundled demo configuration (copied into a\n"
        "directory of your own first), run from the source tree:\n"
        "  bash scripts/demo.sh\n");
}

}  // namespace

int main(int argc, char** argv) {
    // Dropping the program's name makes the command the callee's argv[0]. Only the first argument
    // is tested: a command placed after an option ends as an unknown option.
    if (argc > 1 && IsConsoleCommand(argv[1])) return RunConsoleCommand(argc - 1, argv + 1);
    bool advanced = false;
    bool list = false;
    const char* picture = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        } else if (std::strcmp(arg, "--advanced") == 0) {
            advanced = true;
        } else if (std::strcmp(arg, "--list") == 0) {
            list = true;
        } else if (std::strcmp(arg, "--picture") == 0 || std::strncmp(arg, "--picture=", 10) == 0) {
            // Index 9 is the character after "--picture": '=' in the joined form, the closing NUL
            // in the other. So --picture=a.png gives a.png from index 10, while --picture a.png
            // takes the next argument and moves i past it. With no argument left, the empty string
            // makes the check below refuse it.
            picture = arg[9] == '=' ? arg + 10 : i + 1 < argc ? argv[++i] : "";
            // A leading dash is refused so that "--picture --list" does not save to a file called
            // --list; such a name can still be given as ./--list.
            if (!*picture || *picture == '-') {
                std::fprintf(stderr, "kestrel-admin: --picture needs the name of the file to save the "
                                     "picture in, e.g. --picture dialog.png\n");
                return 2;
            }
        } else {
            std::fprintf(stderr, "kestrel-admin: unknown option %s\n\n", arg);
            usage(stderr);
            return 2;
        }
    }
    const char* xppath = std::getenv("XPPATH");
    // The listing works on a private copy alone; without one it needs XPPATH.
    if (list && (!xppath || !*xppath) && XpDefaults::getProfileName(true).IsEmpty()) {
        explainMissingConfiguration();
        return 1;
    }
    if (list)
        return ListRegistry(stdout);
    // Qt takes the arguments it knows; ours are read already.
    int qtArgc = 1;
    // The dialog insists on XPPATH even where a private copy would satisfy the listing. An empty
    // value counts as unset.
    if (!xppath || !*xppath) {
        explainMissingConfiguration();
        ShowMissingConfiguration(qtArgc, argv);
        return 1;
    }
    return RunAdminDialog(qtArgc, argv, advanced, picture);
}
