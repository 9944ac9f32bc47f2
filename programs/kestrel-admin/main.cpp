#include "ListRegistry.hpp"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) return ListRegistry(stdout);
    std::fprintf(stderr,
                 "usage: kestrel-admin --list\n"
                 "  Lists the printers, the default printer and the installed drivers of the\n"
                 "  printer-defaults file ($HOME/.Xpdefaults, else $XPPATH/Xpdefaults).\n");
    return 2;
}
