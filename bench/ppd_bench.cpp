// PPD reading over the whole corpus of real PPD files from Debian's driver
// packages: the driver catalogue rebuild (printer name of every file) and
// the full parse of every file, each beside libcups' ppdOpenFile on the same
// files, and the plain cost of reading the files' bytes.
//
// The corpus is the directory named by KESTREL_PPD_CORPUS, else the 5,717
// files that make-ppd-corpus.sh of the shared benchmark tools puts in
// /tmp/ppd-corpus when they are there, else one extracted into the temporary
// directory and kept there for later runs (several minutes for every file
// the driver programs offer). Items per second are files per second. The
// goals (name scan against reading each file's first 4 KB, full parse
// against libcups' own "full" program) are measured by ppd_ratios.sh.

#include "platform/printer/PPDParser.hpp"

#include "../tests/support/PpdCorpus.hpp"

#include <benchmark/benchmark.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::vector<std::string>& corpus() {
    static const std::vector<std::string> files = [] {
        using kestrel::test::PpdCorpus;
        if (const char* env = std::getenv("KESTREL_PPD_CORPUS"); env && *env)
            return PpdCorpus::filesIn(env);
        if (struct stat st {}; ::stat("/tmp/ppd-corpus", &st) == 0 && S_ISDIR(st.st_mode))
            return PpdCorpus::filesIn("/tmp/ppd-corpus");
        std::cerr << "reading or extracting the whole PPD corpus (the first run takes several minutes) ...\n";
        return PpdCorpus::cached(0);
    }();
    return files;
}

void setCounters(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * corpus().size()));
    state.counters["files"] = static_cast<double>(corpus().size());
}

void BM_NameScan(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& f : corpus())
            benchmark::DoNotOptimize(PPDParser::getPPDPrinterName(String(f)));
    setCounters(state);
}

void BM_NameScan_libcups(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& f : corpus()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            ppd_file_t* ppd = ppdOpenFile(f.c_str());
            if (ppd) {
                benchmark::DoNotOptimize(String(ppd->nickname ? ppd->nickname : ""));
                ppdClose(ppd);
            }
#pragma GCC diagnostic pop
        }
    setCounters(state);
}

void BM_FullParse(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& f : corpus())
            benchmark::DoNotOptimize(PPDParser::parseFile(String(f)));
    setCounters(state);
}

void BM_FullParse_libcups(benchmark::State& state) {
    for (auto _ : state)
        for (const std::string& f : corpus()) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            ppd_file_t* ppd = ppdOpenFile(f.c_str());
            benchmark::DoNotOptimize(ppd);
            if (ppd)
                ppdClose(ppd);
#pragma GCC diagnostic pop
        }
    setCounters(state);
}

// One 2.7 MB file with CR-only line ends (as old Mac files have), and one
// that includes itself six times: both must cost about what their bytes do.
const std::string& hostileFile(bool crOnly) {
    static kestrel::test::PpdTempDir dir;
    static std::string paths[2];
    std::string& path = paths[crOnly ? 0 : 1];
    if (path.empty()) {
        path = dir.path() + (crOnly ? "/cr.ppd" : "/self.ppd");
        std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Hostile\"\n";
        if (crOnly) {
            text += "*OpenUI *PageSize: PickOne\n";
            for (int i = 0; text.size() < 2'700'000; ++i)
                text += "*PageSize P" + std::to_string(i) + ": \"<</PageSize[595 842]>>setpagedevice\"\n";
            text += "*CloseUI: *PageSize\n";
            std::replace(text.begin(), text.end(), '\n', '\r');
        } else {
            for (int i = 0; i < 6; ++i)
                text += "*Include: \"self.ppd\"\n";
        }
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::cerr << "cannot write " << path << "\n";
        if (fd >= 0)
            ::close(fd);
    }
    return path;
}

void BM_CrOnlyFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PPDParser::parseFile(String(hostileFile(true))));
}

void BM_SelfIncludingFile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(PPDParser::parseFile(String(hostileFile(false))));
}

// Opening every file and reading all of its bytes: the floor of any reader.
void BM_ReadBytes(benchmark::State& state) {
    std::vector<char> buf(1 << 16);
    for (auto _ : state)
        for (const std::string& f : corpus()) {
            int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            while (::read(fd, buf.data(), buf.size()) > 0)
                benchmark::DoNotOptimize(buf.data());
            ::close(fd);
        }
    setCounters(state);
}

// Opening every file and reading its first 4 KiB, what the name scan reads
// when the *NickName comes early (in real files it ends before byte 3,600).
void BM_ReadFirst4K(benchmark::State& state) {
    std::vector<char> buf(4096);
    for (auto _ : state)
        for (const std::string& f : corpus()) {
            int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            benchmark::DoNotOptimize(::read(fd, buf.data(), buf.size()));
            ::close(fd);
        }
    setCounters(state);
}

}  // namespace

BENCHMARK(BM_NameScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameScan_libcups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullParse_libcups)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrOnlyFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelfIncludingFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFirst4K)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
