// AFM reading and writing back over the real AFM files Debian installs (the
// URW base 35, TeX Gyre, the two of groff's PostScript device), beside
// fontTools' afmLib reading and writing the same files (afm_fonttools.py,
// run with /usr/bin/python3 or KESTREL_PYTHON).
//
// The machine is shared, so the two are measured alternately, round after
// round (KESTREL_AFM_ROUNDS, default 7), and min and median of each are
// compared, on the clock and as processor time of each side. Each kestrel
// figure is the time of one pass over all files, averaged over as many
// passes as fill a quarter of a second.
// KESTREL_AFM_PEER names another peer script. afmLib refuses files with
// fractional widths after reading part of them, so the figures are given
// for all files and for those afmLib reads, where both sides do the same
// work.
//
// With --write DIR, every file's parsed record is written by printFontInfo
// to DIR/<name> instead (no timing), to compare the writer's output of two
// builds byte for byte. With --passes N DIR, N passes of parse + write into
// DIR are run and nothing else (no fontTools, no timing), for strace,
// callgrind and perf stat to look at.

#include "afm/AfmRelease.hpp"
#include "afm/AfmWriter.hpp"
#include "platform/afmparse/AfmParser.hpp"
#include "platform/osl/Process.hpp"

#include <dirent.h>
#include <glob.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> realAfmFiles() {
    std::set<std::string> unique;  // X11's Type1 folder links TeX Gyre's files
    std::vector<std::string> files;
    for (const char* pattern : {"/usr/share/fonts/type1/urw-base35/*.afm",
                                "/usr/share/texmf/fonts/afm/public/tex-gyre/*.afm",
                                "/usr/share/groff/*/font/devps/freeeuro.afm",
                                "/usr/share/groff/*/font/devps/generate/symbolsl.afm"}) {
        glob_t g{};
        if (::glob(pattern, 0, nullptr, &g) == 0) {
            for (std::size_t i = 0; i < g.gl_pathc; ++i) {
                char* real = ::realpath(g.gl_pathv[i], nullptr);
                if (real && unique.insert(real).second) files.push_back(real);
                std::free(real);
            }
        }
        ::globfree(&g);
    }
    return files;
}

XpFontInfo* parse(const std::string& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return nullptr;
    XpFontInfo* fi = nullptr;
    if (parseFile(in, &fi, AfmAll) != AfmOk) fi = nullptr;
    std::fclose(in);
    return fi;
}

bool writeTo(const XpFontInfo* fi, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    kestrel::printFontInfo(fi, out);
    return std::fclose(out) == 0;
}

// One pass: parse every file, and with outDir write each back there.
bool pass(const std::vector<std::string>& files, const std::string& outDir) {
    bool ok = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        XpFontInfo* fi = parse(files[i]);
        if (!fi) ok = false;
        else if (!outDir.empty()) ok = writeTo(fi, outDir + "/" + std::to_string(i) + ".afm") && ok;
        kestrel::releaseFontInfo(fi);
    }
    return ok;
}

double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds of one pass, on the clock and of this process's processor time
// (which a loaded machine distorts less).
struct Timing {
    double wall = 0;
    double cpu = 0;
};

Timing kestrelPass(const std::vector<std::string>& files, const std::string& outDir) {
    int passes = 0;
    Clock::time_point start = Clock::now();
    double cpuStart = cpuSeconds();
    Clock::duration spent{};
    do {
        if (!pass(files, outDir)) {
            std::cerr << "a file did not parse or could not be written\n";
            std::exit(1);
        }
        ++passes;
        spent = Clock::now() - start;
    } while (spent < std::chrono::milliseconds(250));
    return {std::chrono::duration<double>(spent).count() / passes, (cpuSeconds() - cpuStart) / passes};
}

Timing fontToolsPass(const std::string& script, const std::string& mode, const std::vector<std::string>& files,
                     const std::string& outDir, std::vector<std::size_t>& refused) {
    const char* python = std::getenv("KESTREL_PYTHON");
    std::vector<std::string> argv = {python && *python ? python : "/usr/bin/python3", script, mode, outDir};
    argv.insert(argv.end(), files.begin(), files.end());
    ProcessResult r = Process::Program(argv).Input(ProcessInput::Null()).Output(ProcessStream::Capture()).Run();
    Timing t;
    std::istringstream line(r.output);
    if (!r.Succeeded() || !(line >> t.wall >> t.cpu)) {
        std::cerr << "fontTools run " << r.Describe() << ":\n" << r.output << r.error;
        std::exit(1);
    }
    refused.clear();
    for (std::size_t index = 0; line >> index;) refused.push_back(index);
    return t;
}

struct Series {
    std::vector<double> seconds;
    void add(double s) { seconds.push_back(s); }
    double min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
};

struct Measured {
    Series wall, cpu;
    void add(const Timing& t) {
        wall.add(t.wall);
        cpu.add(t.cpu);
    }
};

void printRow(const char* what, const Measured& m, std::size_t files) {
    std::printf("%-24s min %8.2f ms  median %8.2f ms  (%6.0f files/s)   cpu min %8.2f ms  median %8.2f ms\n", what,
                m.wall.min() * 1e3, m.wall.median() * 1e3, static_cast<double>(files) / m.wall.min(),
                m.cpu.min() * 1e3, m.cpu.median() * 1e3);
}

void printRatio(const char* what, const Measured& ours, const Measured& peer) {
    std::printf("%-24s %5.1f times fontTools (min), %5.1f (median); cpu %5.1f (min), %5.1f (median); goal 30\n",
                what, peer.wall.min() / ours.wall.min(), peer.wall.median() / ours.wall.median(),
                peer.cpu.min() / ours.cpu.min(), peer.cpu.median() / ours.cpu.median());
}

// The written files of the last round and the folder.
void removeDir(const std::string& dir) {
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") ::unlink((dir + "/" + name).c_str());
        }
        ::closedir(d);
    }
    ::rmdir(dir.c_str());
}

std::string scriptPath() {
    if (const char* env = std::getenv("KESTREL_AFM_PEER"); env && *env) return env;
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/afm_fonttools.py";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files = realAfmFiles();
    if (files.empty()) {
        std::cerr << "no AFM files found (fonts-urw-base35, tex-gyre, groff-base)\n";
        return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "--write") {
        for (const std::string& f : files) {
            XpFontInfo* fi = parse(f);
            std::string out = std::string(argv[2]) + "/" + f.substr(f.rfind('/') + 1);
            if (!fi || !writeTo(fi, out)) std::cerr << "cannot parse or write " << f << "\n";
            kestrel::releaseFontInfo(fi);
        }
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--passes") {
        for (int i = std::atoi(argv[2]); i > 0; --i) {
            if (!pass(files, argv[3])) return 1;
        }
        return 0;
    }

    // Both write into memory-backed files where the system has them, so
    // that the disk's journal does not decide the figures.
    std::string dirTemplate = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/kestrel-afm-bench-XXXXXX"
                                                               : "/tmp/kestrel-afm-bench-XXXXXX";
    if (!::mkdtemp(dirTemplate.data())) return 1;
    std::string outDir = dirTemplate;
    std::string script = scriptPath();
    const char* roundsEnv = std::getenv("KESTREL_AFM_ROUNDS");
    int rounds = roundsEnv ? std::max(1, std::atoi(roundsEnv)) : 7;

    // The files fontTools reads: on the others it stops early and writes
    // nothing, so the figures on these alone compare the same work.
    std::vector<std::size_t> refused;
    fontToolsPass(script, "parse", files, outDir, refused);
    std::vector<std::string> readable;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (std::find(refused.begin(), refused.end(), i) == refused.end()) readable.push_back(files[i]);
    }

    std::printf("%zu AFM files (fontTools reads %zu of them), %d rounds\n", files.size(), readable.size(), rounds);
    struct Set {
        const char* name;
        const std::vector<std::string>& files;
        Measured parse, parsePeer, roundTrip, roundTripPeer;
    };
    Set sets[] = {{"all files", files, {}, {}, {}, {}}, {"files fontTools reads", readable, {}, {}, {}, {}}};
    for (int r = 0; r < rounds; ++r) {
        for (Set& set : sets) {
            set.parse.add(kestrelPass(set.files, {}));
            set.parsePeer.add(fontToolsPass(script, "parse", set.files, outDir, refused));
            set.roundTrip.add(kestrelPass(set.files, outDir));
            set.roundTripPeer.add(fontToolsPass(script, "roundtrip", set.files, outDir, refused));
        }
    }
    removeDir(outDir);

    for (const Set& set : sets) {
        std::printf("\n%s (%zu):\n", set.name, set.files.size());
        printRow("parse", set.parse, set.files.size());
        printRow("parse, fontTools", set.parsePeer, set.files.size());
        printRow("parse + write", set.roundTrip, set.files.size());
        printRow("parse + write, fontTools", set.roundTripPeer, set.files.size());
        printRatio("parse", set.parse, set.parsePeer);
        printRatio("parse + write", set.roundTrip, set.roundTripPeer);
    }
    std::printf("\nfontTools refuses %zu of the %zu files (fractional widths): on all files its time on "
                "them up to the refusal is counted\n", files.size() - readable.size(), files.size());
    return 0;
}
