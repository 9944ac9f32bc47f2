// A large site: the administration dialog's start with 1,000 and 10,000
// printers over the 5,717 real drivers of Debian's driver packages, beside
// the bare name scan of the same driver directory, and queue discovery of
// 100,000 queues. Prints each figure (min and median of alternated runs:
// the machine is shared) and the ratios the goals are stated in:
//
//   dialog start, 1,000 printers     at most 1.5 times the bare name scan
//   dialog start, 10,000 printers    at most 10 times that of 1,000
//   discovery of 100,000 queues      under 1 s
//
// The driver corpus is the directory KESTREL_PPD_CORPUS names, else
// /tmp/ppd-corpus (built by the shared make-ppd-corpus.sh); its files are
// linked into a private driver directory under the catalogue's names
// ("BASE.PPD"). Every printer has a port and a setup section of its own, as
// at a site where each printer has been configured; none duplicates another.
//
// The dialog start is measured in this process (XpDialog::Create and its
// deletion, no window system) and, with --program, as the administration
// program saving its picture off the screen (kestrel-admin --picture).
// The program's fixed cost (starting, the window system, the picture) is
// shown by its run on a configuration without drivers. The dialog reads the
// driver files on up to four threads (the program from its start on, while
// its window system starts); the bare scan reads them on one. Run under
// taskset on one CPU for the figures without either.
// Discovery runs the System V procedure on a fake "lpstat" that prints the
// prepared listing; the listing alone is timed too.
//
// usage: bench_site_bench [--rounds N] [--printers A,B] [--queues Q] [--program]

#include "admin/XpDialog.hpp"
#include "platform/osl/Process.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/Config.hpp"
#include "platform/tools/Dir.hpp"
#include "queues/ListingCommand.hpp"
#include "queues/QueueDiscovery.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsOf(const std::function<void()>& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> times;
    double min() const { return *std::min_element(times.begin(), times.end()); }
    double median() const {
        std::vector<double> t = times;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_site_bench: %s\n", why.c_str());
    std::exit(1);
}

// The corpus linked into dir/ppds as BASE.PPD, blanks and commas in the
// names made "_" (the catalogue passes over such base names). Answers the
// base names.
std::vector<std::string> linkDrivers(const fs::path& corpus, const fs::path& dir) {
    fs::create_directories(dir / "ppds");
    std::vector<std::string> bases;
    for (const fs::directory_entry& e : fs::directory_iterator(corpus)) {
        if (!e.is_regular_file()) continue;
        std::string base = e.path().stem().string();
        std::replace(base.begin(), base.end(), ' ', '_');
        std::replace(base.begin(), base.end(), ',', '_');
        const fs::path target = dir / "ppds" / (base + ".PPD");
        std::error_code ec;
        fs::create_hard_link(e.path(), target, ec);
        if (ec) fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing, ec);
        if (ec) fail("cannot link " + e.path().string() + ": " + ec.message());
        bases.push_back(base);
    }
    std::sort(bases.begin(), bases.end());
    return bases;
}

std::string number(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05d", i);
    return buf;
}

// A configuration directory with n printers on the shared drivers.
fs::path makeConfiguration(const fs::path& base, int n, const std::vector<std::string>& drivers) {
    const fs::path dir = base / ("site" + std::to_string(n));
    fs::create_directories(dir / "home");
    fs::create_directory_symlink("../drivers/ppds", dir / "ppds");
    std::string devices, ports, setups;
    for (int i = 0; i < n; ++i) {
        const std::string& driver = drivers[static_cast<std::size_t>(i) % drivers.size()];
        const std::string q = "q" + number(i);
        devices += "P" + number(i) + "=" + driver + " PostScript," + q + "\n";
        ports += q + "=lp -d " + q + "\n";
        setups += "\n[" + driver + ",PostScript," + q + "]\nPageSize=A4\nResolution=600dpi\n";
    }
    std::ofstream(dir / "Xpdefaults") << "[windows]\ndevice=P00000," << drivers[0] << " PostScript,q00000\n\n"
                                      << "[devices]\n" << devices << "\n[ports]\n" << ports
                                      << "default_queue=lp\n\n[other-devices]\n" << setups;
    return dir;
}

void useConfiguration(const fs::path& dir) {
    ::setenv("XPPATH", dir.c_str(), 1);
    ::setenv("HOME", (dir / "home").c_str(), 1);
    XpDefaults::getProfileName(true);
}

std::size_t keyCount(const char* group) {
    XpDefaults* p = XpDefaults::getXpDefaults();
    p->SetGroup(group);
    return p->GetKeyCount();
}

// The bare name scan: the driver directory listed and the printer name of
// every driver file read.
std::size_t nameScan(const fs::path& ppds) {
    std::size_t named = 0;
    for (const DirEntry& file : Dir(DirEntry(String(ppds.string())))) {
        String ext = file.GetExtension();
        if (ext != "PPD" && ext != "PS") continue;
        if (!PPDParser::getPPDPrinterName(file.GetFull()).IsEmpty()) ++named;
    }
    return named;
}

void dialogStart(const fs::path& dir, int printers) {
    useConfiguration(dir);
    XpDialog* dialog = XpDialog::Create(nullptr, false);
    if (keyCount("devices") != static_cast<std::size_t>(printers)) fail("printers lost at " + dir.string());
    delete dialog;
    if (!XpDefaults::getReleaseError().IsEmpty())
        fail("profile not written: " + XpDefaults::getReleaseError().str());
}

std::string adminProgram() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "programs" / "kestrel-admin").string();
}

void programStart(const fs::path& dir) {
    ProcessResult r = Process::Program({adminProgram(), "--picture", (dir / "picture.png").string()})
                          .SetEnv("QT_QPA_PLATFORM", "offscreen")
                          .SetEnv("XPPATH", dir.string())
                          .SetEnv("HOME", (dir / "home").string())
                          .Output(ProcessStream::Discard())
                          .Error(ProcessStream::Discard())
                          .Run();
    if (!r.Succeeded()) fail("kestrel-admin: " + r.Describe());
}

// A fake "lpstat" on the search path that prints the listing of queues
// queue names.
fs::path makeLister(const fs::path& base, int queues) {
    const fs::path bin = base / "bin";
    fs::create_directories(bin);
    {
        std::ofstream listing(base / "listing");
        for (int i = 0; i < queues; ++i)
            listing << "device for queue" << number(i) << ": ipp://localhost/printers/queue" << number(i) << "\n";
    }
    std::ofstream(bin / "lpstat") << "#!/bin/sh\nexec cat '" << (base / "listing").string() << "'\n";
    fs::permissions(bin / "lpstat", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    ::setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
    return bin;
}

void discovery(const fs::path& base, int queues) {
    const fs::path file = base / "discovery.Xpdefaults";
    std::ofstream(file) << "[ports]\ndefault_queue=lp\n\n[devices]\n";
    Config profile{String(file.string())};
    QueueDiscovery(profile).Run();
    profile.SetGroup("ports");
    if (profile.ReadKey("queue" + number(queues - 1)) != String("lp -d queue" + number(queues - 1)) ||
        profile.ReadKey("queue" + number(0)).IsEmpty())
        fail("discovery missed queues");
    profile.Discard();
}

void print(const char* what, const Figures& f) {
    std::printf("%-44s min %9.4f s   median %9.4f s   (%zu runs)\n", what, f.min(), f.median(), f.times.size());
}

void ratio(const char* what, const Figures& a, const Figures& b, double goal) {
    const double rmin = a.min() / b.min(), rmed = a.median() / b.median();
    std::printf("%-44s min %6.2f   median %6.2f   goal at most %.1f: %s\n", what, rmin, rmed, goal,
                rmin <= goal ? "met" : "not met");
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    std::vector<int> printers{1000, 10000};
    int queues = 100000;
    bool program = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--queues") && i + 1 < argc) queues = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--program")) program = true;
        else if (!std::strcmp(argv[i], "--printers") && i + 1 < argc) {
            printers.clear();
            for (char* t = std::strtok(argv[++i], ","); t; t = std::strtok(nullptr, ",")) printers.push_back(std::atoi(t));
        } else fail(std::string("unknown argument ") + argv[i]);
    }
    if (rounds < 1 || printers.size() != 2 || queues < 1) fail("bad arguments");

    const char* env = std::getenv("KESTREL_PPD_CORPUS");
    const fs::path corpus = env && *env ? env : "/tmp/ppd-corpus";
    if (!fs::is_directory(corpus)) fail(corpus.string() + " is missing: run make-ppd-corpus.sh first");
    char pattern[] = "/tmp/kestrel-site-bench-XXXXXX";
    if (!::mkdtemp(pattern)) fail("no temporary directory");
    const fs::path base = pattern;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{base};

    const std::vector<std::string> drivers = linkDrivers(corpus, base / "drivers");
    std::vector<fs::path> sites;
    for (int n : printers) sites.push_back(makeConfiguration(base, n, drivers));
    // The program's own cost: one printer, no drivers.
    const fs::path empty = base / "empty";
    fs::create_directories(empty / "home");
    fs::create_directories(empty / "ppds");
    std::ofstream(empty / "Xpdefaults") << "[devices]\nA=A PostScript,q\n";
    std::printf("%zu drivers; printers %d and %d; %d queues; %d rounds\n", drivers.size(), printers[0], printers[1],
                queues, rounds);

    // The first start writes the catalogue; the runs measure starts on an
    // unchanged configuration.
    std::map<std::string, Figures> f;
    for (std::size_t s = 0; s < sites.size(); ++s) {
        const double first = secondsOf([&] { dialogStart(sites[s], printers[s]); });
        std::printf("first start (catalogue written), %5d printers: %.4f s\n", printers[s], first);
    }
    useConfiguration(sites[0]);
    const std::size_t catalogued = keyCount("other-devices");
    XpDefaults::release();
    std::printf("catalogue: %zu drivers\n", catalogued);

    const std::string d0 = "dialog start, " + std::to_string(printers[0]) + " printers";
    const std::string d1 = "dialog start, " + std::to_string(printers[1]) + " printers";
    const std::string p0 = "kestrel-admin --picture, " + std::to_string(printers[0]) + " printers";
    const std::string p1 = "kestrel-admin --picture, " + std::to_string(printers[1]) + " printers";
    for (int r = 0; r < rounds; ++r) {
        std::size_t named = 0;
        f["name scan"].times.push_back(secondsOf([&] { named = nameScan(base / "drivers" / "ppds"); }));
        if (named != drivers.size()) fail("the name scan missed drivers");
        f[d0].times.push_back(secondsOf([&] { dialogStart(sites[0], printers[0]); }));
        f[d1].times.push_back(secondsOf([&] { dialogStart(sites[1], printers[1]); }));
        if (program) {
            f["program, empty"].times.push_back(secondsOf([&] { programStart(empty); }));
            f[p0].times.push_back(secondsOf([&] { programStart(sites[0]); }));
            f[p1].times.push_back(secondsOf([&] { programStart(sites[1]); }));
        }
    }

    makeLister(base, queues);
    const std::string q = "discovery, " + std::to_string(queues) + " queues";
    for (int r = 0; r < rounds; ++r) {
        f["listing alone"].times.push_back(secondsOf([&] {
            if (!ListingCommand::Run("lpstat -v", true).succeeded) fail("the listing failed");
        }));
        f[q].times.push_back(secondsOf([&] { discovery(base, queues); }));
    }

    std::printf("\n");
    print("bare name scan of the driver directory", f["name scan"]);
    print(d0.c_str(), f[d0]);
    print(d1.c_str(), f[d1]);
    if (program) {
        print("kestrel-admin --picture, no drivers", f["program, empty"]);
        print(p0.c_str(), f[p0]);
        print(p1.c_str(), f[p1]);
    }
    print("listing alone (fake lpstat -v)", f["listing alone"]);
    print(q.c_str(), f[q]);
    std::printf("\n");
    ratio((d0 + " / name scan").c_str(), f[d0], f["name scan"], 1.5);
    ratio((d1 + " / " + std::to_string(printers[0])).c_str(), f[d1], f[d0], 10.0);
    if (program) {
        ratio((p0 + " / name scan").c_str(), f[p0], f["name scan"], 1.5);
        ratio((p1 + " / " + std::to_string(printers[0])).c_str(), f[p1], f[p0], 10.0);
        // What the program adds over its own start (window system, picture).
        Figures added;
        for (std::size_t i = 0; i < f[p0].times.size(); ++i)
            added.times.push_back(f[p0].times[i] - f["program, empty"].times[i]);
        ratio((p0 + " less no drivers / name scan").c_str(), added, f["name scan"], 1.5);
    }
    std::printf("%-44s min %6.3f s   median %6.3f s   goal under 1 s: %s\n", q.c_str(), f[q].min(), f[q].median(),
                f[q].min() < 1.0 ? "met" : "not met");
    return 0;
}
