// The cost of starting a program through Process: a program that does
// nothing (start, wait and reap) beside a bare posix_spawn and waitpid of
// the same program, the same through the shell, and a round trip of a
// buffer through cat with its output captured (bytes per second).

#include "platform/osl/Process.hpp"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

void BM_BareSpawn(benchmark::State& state) {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid)
            state.SkipWithError("not started");
    }
}
BENCHMARK(BM_BareSpawn)->Unit(benchmark::kMicrosecond);

void BM_RunProgram(benchmark::State& state) {
    for (auto _ : state) {
        ProcessResult r = Process::Program({"/bin/true"}).Run();
        if (!r.Succeeded()) state.SkipWithError(r.Describe().c_str());
    }
}
BENCHMARK(BM_RunProgram)->Unit(benchmark::kMicrosecond);

void BM_RunShellLine(benchmark::State& state) {
    for (auto _ : state) {
        ProcessResult r = Process::ShellLine("exit 0").Run();
        if (!r.Succeeded()) state.SkipWithError(r.Describe().c_str());
    }
}
BENCHMARK(BM_RunShellLine)->Unit(benchmark::kMicrosecond);

void BM_BufferThroughCat(benchmark::State& state) {
    const std::string input(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        ProcessResult r = Process::Program({"cat"})
                              .Input(ProcessInput::Buffer(input))
                              .Output(ProcessStream::Capture(input.size()))
                              .Run();
        if (r.output.size() != input.size()) state.SkipWithError("output lost");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BufferThroughCat)->Arg(64 * 1024)->Arg(16 * 1024 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
