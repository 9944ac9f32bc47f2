#pragma once

// Real PPD files for tests and benchmarks. Debian's driver packages keep
// their PPDs in compressed archives behind driver programs in
// /usr/lib/cups/driver that answer "list" (one quoted URI per line) and
// "cat URI" (the file on standard output). This helper lists them, picks a
// sample spread evenly over every package, and extracts the files in parallel
// into a directory of the caller's (normally a TempDir). Nothing is written
// into the source tree.
//
// cached() keeps one extraction per sample size in the temporary directory
// for later runs (and for concurrent ones): the driver programs change only
// when their packages do, and extraction takes a while.
//
// Header-only so that the benchmarks, which do not link the test support
// library, can use it too.

#include "TempDir.hpp"
#include "platform/osl/Process.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrel::test {

// A fresh directory "kestrel-ppd-XXXXXX" under TMPDIR (or /tmp), removed
// with its contents when the object goes.
class PpdTempDir : public testfiles::TempDir {
public:
    PpdTempDir() : TempDir("kestrel-ppd") {}
};

class PpdCorpus {
public:
    // The driver programs that serve PostScript PPDs.
    static std::vector<std::string> drivers() {
        std::vector<std::string> out;
        for (const char* name : {"openprinting-ppds", "foomatic-db-compressed-ppds", "postscript-hp"}) {
            std::string path = std::string("/usr/lib/cups/driver/") + name;
            if (::access(path.c_str(), X_OK) == 0)
                out.push_back(path);
        }
        return out;
    }

    struct Entry {
        std::string driver;  // driver program
        std::string uri;     // URI for "cat"
    };

    // Every PPD the driver programs offer, one entry per distinct file (the
    // lists name one file under several models), sorted by URI.
    static std::vector<Entry> list(const std::string& driver) {
        std::string text;
        if (!run({driver, "list"}, -1, &text))
            return {};
        std::vector<Entry> out;
        std::set<std::string> seen;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            if (line.size() < 2 || line[0] != '"')
                continue;
            std::size_t close = line.find('"', 1);
            if (close == std::string::npos)
                continue;
            std::string uri = line.substr(1, close - 1);
            // "driver:N/path": the file is the path, whatever N says.
            std::size_t slash = uri.find('/');
            std::string file = slash == std::string::npos ? uri : uri.substr(slash);
            if (seen.insert(file).second)
                out.push_back({driver, uri});
        }
        std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.uri < b.uri; });
        return out;
    }

    // Up to perDriver entries of each driver program, spread evenly over its
    // list (0: all of them).
    static std::vector<Entry> sample(std::size_t perDriver) {
        std::vector<Entry> out;
        for (const std::string& d : drivers()) {
            std::vector<Entry> all = list(d);
            if (perDriver == 0 || all.size() <= perDriver) {
                out.insert(out.end(), all.begin(), all.end());
                continue;
            }
            for (std::size_t i = 0; i < perDriver; ++i)
                out.push_back(all[i * all.size() / perDriver]);
        }
        return out;
    }

    // Extracts the entries into dir with jobs programs at a time. Answers
    // the paths of the files extracted (in entry order); entries the driver
    // would not give are left out.
    static std::vector<std::string> extract(const std::vector<Entry>& entries, const std::string& dir,
                                            unsigned jobs = 0) {
        if (jobs == 0)
            jobs = std::max(2u, std::thread::hardware_concurrency());
        std::vector<std::string> paths(entries.size());
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next++; i < entries.size(); i = next++) {
                std::string name = fileName(entries[i].uri);
                std::string target = dir + "/" + name;
                std::string tmp = target + ".part";
                int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0)
                    continue;
                bool ok = run({entries[i].driver, "cat", entries[i].uri}, fd, nullptr);
                struct stat st {};
                ok = ok && ::fstat(fd, &st) == 0 && st.st_size > 0;
                ::close(fd);
                if (ok && ::rename(tmp.c_str(), target.c_str()) == 0)
                    paths[i] = target;
                else
                    ::unlink(tmp.c_str());
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < jobs; ++t)
            threads.emplace_back(work);
        for (std::thread& t : threads)
            t.join();
        std::vector<std::string> out;
        for (std::string& p : paths)
            if (!p.empty())
                out.push_back(std::move(p));
        return out;
    }

    // The PPD files of a directory that holds an extracted corpus (for
    // KESTREL_PPD_CORPUS), sorted by name.
    static std::vector<std::string> filesIn(const std::string& dir) {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if (e.is_regular_file() && ext == ".ppd")
                out.push_back(e.path().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Where cached(perDriver) keeps its files; empty without driver programs.
    static std::string cacheDir(std::size_t perDriver) {
        std::vector<std::string> progs = drivers();
        if (progs.empty())
            return {};
        // The key: sample size and every driver program's size and time.
        unsigned long long key = 1469598103934665603ull ^ perDriver;
        for (const std::string& d : progs) {
            struct stat st {};
            if (::stat(d.c_str(), &st) != 0)
                continue;
            for (unsigned long long v : {static_cast<unsigned long long>(st.st_size),
                                         static_cast<unsigned long long>(st.st_mtime)})
                key = (key ^ v) * 1099511628211ull;
            for (char c : d)
                key = (key ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
        const std::string base = testfiles::tempBase();
        char name[96];
        std::snprintf(name, sizeof name, "/kestrel-ppd-corpus-%u-%016llx", static_cast<unsigned>(::getuid()), key);
        return base + name;
    }

    // The sample of perDriver files per driver program (0: every file),
    // extracted once into "kestrel-ppd-corpus-<uid>-<key>" in the temporary
    // directory and reused while the driver programs stay the same. The
    // extraction goes to a private directory that is renamed into place when
    // complete, so a run that is killed leaves nothing half-made behind and
    // concurrent runs never see a partial corpus.
    static std::vector<std::string> cached(std::size_t perDriver) {
        std::string target = cacheDir(perDriver);
        if (target.empty())
            return {};
        if (::access((target + "/COMPLETE").c_str(), F_OK) == 0)
            return filesIn(target);
        removeStaleBuilds(target);

        // "<target>.build-XXXXXX", gone at the end unless renamed into place.
        const std::filesystem::path t(target);
        const testfiles::TempDir build(t.filename().string() + ".build", t.parent_path().string());
        if (!build.valid())
            return {};
        const std::string& work = build.path();
        std::vector<std::string> files = extract(sample(perDriver), work);
        bool ok = !files.empty();
        if (ok) {
            int fd = ::open((work + "/COMPLETE").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ok = fd >= 0;
            if (fd >= 0)
                ::close(fd);
        }
        if (ok && ::rename(work.c_str(), target.c_str()) == 0)
            return filesIn(target);
        // Failed, or another run got there first.
        if (::access((target + "/COMPLETE").c_str(), F_OK) == 0)
            return filesIn(target);
        return {};
    }

private:
    // Extractions of runs that were killed: older than an hour and unfinished.
    static void removeStaleBuilds(const std::string& target) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path t(target);
        std::string prefix = t.filename().string() + ".build-";
        auto now = fs::file_time_type::clock::now();
        for (const auto& e : fs::directory_iterator(t.parent_path(), ec)) {
            if (e.path().filename().string().rfind(prefix, 0) != 0)
                continue;
            std::error_code tec;
            auto when = fs::last_write_time(e.path(), tec);
            if (!tec && now - when > std::chrono::hours(1))
                fs::remove_all(e.path(), tec);
        }
    }

    // A file name for a URI: its path with every unusual character replaced.
    static std::string fileName(const std::string& uri) {
        std::string name;
        for (char c : uri) {
            bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '+';
            name += keep ? c : '_';
        }
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower.size() < 4 || lower.compare(lower.size() - 4, 4, ".ppd") != 0)
            name += ".ppd";
        return name;
    }

    // Runs argv with standard output into outFd (or captured into out when
    // outFd is -1) and standard error discarded. True when it exits with 0.
    static bool run(const std::vector<std::string>& args, int outFd, std::string* out) {
        constexpr std::size_t ListLimit = 256 * 1024 * 1024;
        ProcessResult r = Process::Program(args)
                              .Output(outFd >= 0 ? ProcessStream::Descriptor(outFd)
                                                 : ProcessStream::Capture(ListLimit))
                              .Error(ProcessStream::Discard())
                              .Run();
        if (out)
            *out = std::move(r.output);
        return r.Succeeded() && !r.outputCut;
    }
};

}  // namespace kestrel::test
