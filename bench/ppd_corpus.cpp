// One pass of the PPD reader over a directory of PPD files (or single
// files), for timing beside the shared peers: the libcups reader's "full"
// mode and the plain reading of the files (see ppd_ratios.sh).
//
//   bench_ppd_corpus name PATH...   printer name of every file
//   bench_ppd_corpus full PATH...   full parse of every file, a context at the
//                                   file's defaults, options, choices and
//                                   constraints counted
//
// Files are taken in byte order of their paths. A checksum line goes to
// standard error, so that the work cannot be left out and runs compare.

#include "platform/printer/PPDContext.hpp"
#include "platform/printer/PPDParser.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

struct Totals {
    unsigned long long files = 0, failed = 0, noName = 0, nameBytes = 0;
    unsigned long long options = 0, choices = 0, constraints = 0, defaults = 0;
};

void addPath(const char* path, std::vector<std::string>& out) {
    DIR* dir = ::opendir(path);
    if (!dir) {
        out.emplace_back(path);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (e->d_name[0] != '.')
            names.push_back(std::string(path) + "/" + e->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    out.insert(out.end(), names.begin(), names.end());
}

void name(const std::string& file, Totals& t) {
    String n = PPDParser::getPPDPrinterName(String(file));
    if (n.IsEmpty())
        ++t.noName;
    t.nameBytes += n.Len();
}

void full(const std::string& file, Totals& t) {
    std::unique_ptr<PPDParser> parser = PPDParser::parseFile(String(file));
    if (!parser) {
        ++t.failed;
        return;
    }
    PPDContext context(parser.get());
    for (int i = 0; i < parser->getKeyCount(); ++i) {
        const PPDKey* key = parser->getKey(i);
        if (!key->isUIKey())
            continue;
        ++t.options;
        t.choices += static_cast<unsigned>(key->getValueCount());
        t.defaults += context.getValue(key) != nullptr;
    }
    t.constraints += parser->getConstraints().size();
    t.nameBytes += parser->getPrinterName().Len();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[1], "name") != 0 && std::strcmp(argv[1], "full") != 0)) {
        std::fprintf(stderr, "usage: %s name|full PATH...\n", argv[0]);
        return 2;
    }
    const bool names = std::strcmp(argv[1], "name") == 0;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i)
        addPath(argv[i], files);
    Totals t;
    for (const std::string& f : files) {
        ++t.files;
        names ? name(f, t) : full(f, t);
    }
    std::fprintf(stderr,
                 "mode=%s files=%llu failed=%llu noname=%llu namelen=%llu options=%llu choices=%llu "
                 "defaults=%llu consts=%llu\n",
                 argv[1], t.files, t.failed, t.noName, t.nameBytes, t.options, t.choices, t.defaults, t.constraints);
    return t.failed ? 1 : 0;
}
