/*
 * Runs real commands through Process and compares the ProcessResult of each run with what the
 * command is known to do. A run is put together by chained calls that set its input, streams,
 * limits and environment, and Run then carries it out and reports how it ended. The later tests
 * look at what surrounds a run: full pipes, the caller's descriptors, processes left behind and
 * signal settings. The last test covers UniqueFd, the descriptor owner that the descriptor test
 * also uses.
 */
#include "platform/osl/Process.hpp"
#include "platform/tools/UniqueFd.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using Ending = ProcessResult::Ending;
using namespace std::chrono_literals;

// Comparing names instead of enum values makes a failed expectation print a readable word. A value
// outside the enum gives "?".
std::string endingName(Ending e) {
    switch (e) {
    case Ending::NotStarted: return "NotStarted";
    case Ending::Exited: return "Exited";
    case Ending::Signalled: return "Signalled";
    case Ending::TimedOut: return "TimedOut";
    case Ending::OverLimit: return "OverLimit";
    }
    return "?";
}

// A file that cannot be opened gives an empty string and no error. isAlive relies on this for a
// process that is gone, and other callers must check for it themselves.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Some text of the test data that no child changes.
std::string dataFile() { return KestrelTestData() + "/profile/crlf-with-comments.Xpdefaults"; }

TEST(Process, EndingsStatusesAndStartFailures) {
    const std::string data = dataFile();
    // Without this check a missing data file would show up as misleading failures in the cases
    // below, such as ENOENT where EACCES is expected.
    ASSERT_FALSE(readFile(data).empty()) << data;
    const struct {
        const char* what;
        Process process;
        Ending ending;
        int code;  // exit status, signal or start errno
        // Stays empty in the cases that capture nothing, even where the command prints.
        std::string output;
    } cases[] = {
        {"status 0", Process::Program({"true"}), Ending::Exited, 0, ""},
        {"status of its own", Process::ShellLine("exit 3"), Ending::Exited, 3, ""},
        {"arguments reach the program as they are, no shell",
         Process::Program({"printf", "[%s]", "a b", "$HOME", "'q'"}).Output(ProcessStream::Capture()),
         Ending::Exited, 0, "[a b][$HOME]['q']"},
        {"ended by a signal", Process::ShellLine("kill -TERM $$"), Ending::Signalled, SIGTERM, ""},
        {"a program that is not there is not started",
         Process::Program({"/nonexistent/kestrel-program"}), Ending::NotStarted, ENOENT, ""},
        {"a name not on the search path is not started",
         Process::Program({"kestrel-no-such-program"}), Ending::NotStarted, ENOENT, ""},
        {"a file that is not executable is not started", Process::Program({data}),
         Ending::NotStarted, EACCES, ""},
        {"an input file that cannot be opened is a start failure",
         Process::Program({"cat"}).Input(ProcessInput::File("/nonexistent/input")),
         Ending::NotStarted, ENOENT, ""},
        {"the shell's 127 for a missing command is the shell's own status",
         Process::ShellLine("/nonexistent/kestrel-program 2>/dev/null"), Ending::Exited, 127, ""},
        {"the named shell runs the line",
         Process::ShellLine("printf %s \"$0\"", "bash").Output(ProcessStream::Capture()),
         Ending::Exited, 0, "bash"},
        {"input from a buffer",
         Process::Program({"cat"}).Input(ProcessInput::Buffer("in\nput")).Output(ProcessStream::Capture()),
         Ending::Exited, 0, "in\nput"},
        {"input from a file",
         Process::Program({"cat"}).Input(ProcessInput::File(data)).Output(ProcessStream::Capture()),
         Ending::Exited, 0, readFile(data)},
        {"input from /dev/null",
         Process::Program({"wc", "-c"}).Input(ProcessInput::Null()).Output(ProcessStream::Capture()),
         Ending::Exited, 0, "0\n"},
        {"standard error into standard output",
         Process::ShellLine("echo out; echo err >&2")
             .Output(ProcessStream::Capture())
             .Error(ProcessStream::IntoOutput()),
         Ending::Exited, 0, "out\nerr\n"},
        {"discarded output",
         Process::ShellLine("echo lost; echo lost >&2")
             .Output(ProcessStream::Discard())
             .Error(ProcessStream::IntoOutput()),
         Ending::Exited, 0, ""},
        {"an environment addition and a replacement",
         Process::ShellLine("printf '%s|%s' \"$GS_LIB\" \"$HOME\"")
             .SetEnv("GS_LIB", "/a:/b")
             .SetEnv("HOME", "/elsewhere")
             .Output(ProcessStream::Capture()),
         Ending::Exited, 0, "/a:/b|/elsewhere"},
        {"a working directory",
         Process::Program({"pwd"}).WorkingDirectory("/usr/share").Output(ProcessStream::Capture()),
         Ending::Exited, 0, "/usr/share\n"},
        {"a working directory that is not there is a start failure",
         Process::Program({"pwd"}).WorkingDirectory("/nonexistent/dir"), Ending::NotStarted, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult r = c.process.Run();
        EXPECT_EQ(endingName(r.ending), endingName(c.ending)) << r.Describe();
        // The table has one number per case, so the field to compare follows from how the run
        // really ended: the exit status, the signal, or else the start errno. If the ending is
        // wrong, the number is still taken from the field that fits the actual one.
        int code = r.ending == Ending::Exited ? r.exitCode
                   : r.ending == Ending::Signalled ? r.signal
                                                   : r.startError;
        EXPECT_EQ(code, c.code) << r.Describe();
        EXPECT_EQ(r.output, c.output);
        // Exiting is not enough to succeed: "exit 3" ends as Exited but must answer false here, as
        // must a signal or a failed start.
        EXPECT_EQ(r.Succeeded(), c.ending == Ending::Exited && c.code == 0);
        if (c.ending == Ending::NotStarted) {
            EXPECT_FALSE(r.startStep.empty());
        }
    }
}

TEST(Process, DescribeTellsHowTheRunEnded) {
    EXPECT_EQ(Process::ShellLine("exit 3").Run().Describe(), "exited with status 3");
    // A failed start names the program and the system's error text, while a run that did start is
    // described by its ending alone.
    EXPECT_EQ(Process::Program({"/nonexistent/gs"}).Run().Describe(),
              "could not be started: /nonexistent/gs: No such file or directory");
    EXPECT_EQ(Process::ShellLine("kill -KILL $$").Run().Describe(), "ended by signal 9 (Killed)");
    EXPECT_EQ(Process::ShellLine("sleep 60").TimeLimit(50ms).Run().Describe(),
              "ended after its time limit of 50 ms");
}

TEST(Process, CapturedStreamsAreBoundedAndKeptApart) {
    // Beyond the limit the rest is drained, so the program ends by itself.
    ProcessResult cut = Process::ShellLine("head -c 300000 /dev/zero | tr '\\0' o; echo problem >&2; exit 4")
                            .Output(ProcessStream::Capture(1000))
                            .Error(ProcessStream::Capture(3))
                            .Run();
    EXPECT_EQ(endingName(cut.ending), "Exited");
    EXPECT_EQ(cut.exitCode, 4);
    // Of the 300000 bytes written the first 1000 are kept. The shell still reaches "exit 4", so
    // passing this limit did not end the run.
    EXPECT_EQ(cut.output, std::string(1000, 'o'));
    EXPECT_TRUE(cut.outputCut);
    // "problem" and its newline are 8 bytes, of which the limit of 3 keeps "pro". Each stream has
    // a limit and a cut flag of its own.
    EXPECT_EQ(cut.error, "pro");
    EXPECT_TRUE(cut.errorCut);

    ProcessResult whole = Process::ShellLine("echo out; echo err >&2")
                              .Output(ProcessStream::Capture(4))
                              .Error(ProcessStream::Capture(4))
                              .Run();
    // Each text is 4 bytes with its newline and so exactly fills its limit. A stream counts as cut
    // when something was lost, not when the limit is reached.
    EXPECT_EQ(whole.output, "out\n");
    EXPECT_EQ(whole.error, "err\n");
    EXPECT_FALSE(whole.outputCut);
    EXPECT_FALSE(whole.errorCut);

    // An endless writer with endAtLimit is ended.
    ProcessResult endless = Process::Program({"yes"}).Output(ProcessStream::Capture(5000, true)).Run();
    // The second argument of Capture turns the limit into an ending of its own. The output still
    // holds the full 5000 bytes that came before it.
    EXPECT_EQ(endingName(endless.ending), "OverLimit");
    EXPECT_TRUE(endless.outputCut);
    EXPECT_EQ(endless.output.size(), 5000u);
    EXPECT_EQ(endless.Describe(), "ended for printing more than 5000 bytes");
}

// Input far larger than a pipe holds, while the program writes as much to
// both output streams: written and read together, nothing waits forever.
TEST(Process, LargeInputWithLargeOutputDoesNotDeadlock) {
    std::string input;
    // Counting lines make every part of the text different, so a lost or swapped block shows up.
    // The loop stops at or just past 4 MiB, well below the 8 MiB the captures allow.
    for (int i = 0; input.size() < 4 * 1024 * 1024; ++i) input += std::to_string(i) + "\n";
    // tee copies its input to standard output and, through /dev/fd/2, to standard error as well.
    ProcessResult r = Process::ShellLine("tee /dev/fd/2")
                          .Input(ProcessInput::Buffer(input))
                          .Output(ProcessStream::Capture(8 * 1024 * 1024))
                          .Error(ProcessStream::Capture(8 * 1024 * 1024))
                          .TimeLimit(120s)
                          .Run();
    ASSERT_TRUE(r.Succeeded()) << r.Describe();
    // The strings are compared inside EXPECT_TRUE so that a failure prints two sizes and not
    // megabytes of text.
    EXPECT_TRUE(r.output == input) << r.output.size() << " of " << input.size();
    EXPECT_TRUE(r.error == input) << r.error.size() << " of " << input.size();
    EXPECT_FALSE(r.inputCut);
}

// A program that stops reading its input early: the rest is dropped, and
// this process is not ended by SIGPIPE, nor is one left pending for it.
TEST(Process, InputTheProgramDoesNotReadIsDropped) {
    // head leaves after 5 bytes, and 4 MiB is more than a pipe takes in at once, so the writing
    // side is certain to meet a closed pipe.
    ProcessResult r = Process::Program({"head", "-c", "5"})
                          .Input(ProcessInput::Buffer(std::string(4 * 1024 * 1024, 'x')))
                          .Output(ProcessStream::Capture())
                          .Run();
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_EQ(r.output, "xxxxx");
    // Unread input is reported through this flag and does not turn the run into a failure.
    EXPECT_TRUE(r.inputCut);
    // A SIGPIPE that was blocked during the write and never collected would still be pending here,
    // and would strike once it was unblocked.
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

// A descriptor given as input stays the caller's; one this process left
// open without close-on-exec does not reach the child.
TEST(Process, DescriptorsOfTheCaller) {
    std::FILE* sink = std::tmpfile();
    ASSERT_NE(sink, nullptr);
    ProcessResult written = Process::ShellLine("echo into; echo file >&2")
                                .Output(ProcessStream::Descriptor(::fileno(sink)))
                                .Error(ProcessStream::IntoOutput())
                                .Run();
    EXPECT_TRUE(written.Succeeded()) << written.Describe();
    // The child writes through the same open file and so moves its offset. Without going back to
    // the start, the read below would find nothing.
    std::rewind(sink);
    char text[32] = {};
    std::size_t n = std::fread(text, 1, sizeof text - 1, sink);
    std::fclose(sink);
    EXPECT_EQ(std::string(text, n), "into\nfile\n");

    UniqueFd file(::open(dataFile().c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(file);
    ProcessResult r = Process::Program({"cat"})
                          .Input(ProcessInput::Descriptor(file.Get()))
                          .Output(ProcessStream::Capture())
                          .Run();
    EXPECT_EQ(r.output, readFile(dataFile()));
    // F_GETFD fails with -1 on a closed descriptor, so this shows that the run left the caller's
    // own one open.
    EXPECT_NE(::fcntl(file.Get(), F_GETFD), -1) << "the caller's descriptor was closed";

    constexpr int Leaked = 57;
    ASSERT_EQ(::dup2(file.Get(), Leaked), Leaked);  // dup2 leaves close-on-exec off
    // ls lists its own open descriptors, one name per line, so an inherited one would appear under
    // its number.
    ProcessResult listing = Process::Program({"ls", "/proc/self/fd"}).Output(ProcessStream::Capture()).Run();
    ::close(Leaked);
    std::istringstream lines(listing.output);
    for (std::string fd; std::getline(lines, fd);) EXPECT_NE(fd, std::to_string(Leaked));
    // An empty listing would pass the loop above without having tested anything.
    EXPECT_FALSE(listing.output.empty());
}

// The stat line reads like "42 (sleep) Z 1". The name may itself hold spaces or parentheses, so
// the last ')' is searched for, here at index 9, and the state letter stands two further on, at
// 11. A zombie (Z) counts as dead, and so does a process whose stat file is gone or too short.
bool isAlive(pid_t pid) {
    std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
}

// A process that is not our child dies when its new parent reaps it.
bool endsSoon(pid_t pid) {
    // Up to 200 waits of 10 ms give the process about two seconds. The state is read once more
    // afterwards, so an end during the last wait still counts.
    for (int i = 0; i < 200 && isAlive(pid); ++i) std::this_thread::sleep_for(10ms);
    return !isAlive(pid);
}

TEST(Process, NothingItStartedOutlivesTheRun) {
    // The time limit ends the program and the child it started, which
    // holds the output pipe open.
    ProcessResult hung = Process::ShellLine("sleep 60 & echo $!; sleep 60")
                             .Output(ProcessStream::Capture())
                             .TimeLimit(200ms)
                             .Run();
    EXPECT_EQ(endingName(hung.ending), "TimedOut");
    EXPECT_FALSE(hung.Succeeded());
    // The shell prints the background child's pid before it hangs, so the output captured up to
    // the time limit holds it. atoi gives 0 when nothing was printed, which the next check stops
    // before 0 is taken for a pid.
    pid_t grandchild = std::atoi(hung.output.c_str());
    ASSERT_GT(grandchild, 0) << hung.output;
    EXPECT_TRUE(endsSoon(grandchild));

    // No time limit: the program ends by itself and leaves a child that
    // holds the pipe; the run does not wait for it, and ends it.
    ProcessResult left = Process::ShellLine("sleep 60 & echo $!").Output(ProcessStream::Capture()).Run();
    // The child left behind does not spoil the result, which is that of the shell alone.
    EXPECT_TRUE(left.Succeeded()) << left.Describe();
    grandchild = std::atoi(left.output.c_str());
    ASSERT_GT(grandchild, 0) << left.output;
    EXPECT_TRUE(endsSoon(grandchild));
}

// A process that left the group (a session of its own) and holds the
// output pipe is beyond the run's reach: the run ends all the same, soon
// after the program, and says that the output may lack something.
TEST(Process, AProcessThatLeftTheGroupDoesNotHoldTheRun) {
    // The shell ends once the child has its own session (field 6 of its
    // /proc stat line).
    ProcessResult r = Process::ShellLine("setsid sleep 60 & p=$!; "
                                         "until [ \"$(cut -d' ' -f6 /proc/$p/stat)\" = $p ]; do sleep 0.01; done; "
                                         "echo $p")
                          .Output(ProcessStream::Capture())
                          .Run();
    // The run cannot end this process, so the test does it, before any expectation. The test for a
    // positive pid matters: kill with 0 would hit the test's own process group.
    pid_t escaped = std::atoi(r.output.c_str());
    if (escaped > 0) ::kill(escaped, SIGKILL);
    EXPECT_TRUE(r.Succeeded()) << r.Describe();
    EXPECT_GT(escaped, 0) << r.output;
    EXPECT_TRUE(r.outputCut);
}

// Signals this process ignores or blocks are the child's defaults again.
TEST(Process, ChildGetsDefaultSignalHandling) {
    // An ignored signal and a blocked one are two separate settings, and both would pass through
    // fork and exec to the child. SIGINT stands for the first and SIGTERM for the second.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(sigaction(SIGINT, &ignore, &old), 0);
    sigset_t block, oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &oldMask);
    // If the child had inherited either setting, its shell would survive the kill and reach "exit
    // 0". Both runs must come before the old settings are put back, or they would prove nothing.
    ProcessResult interrupted = Process::ShellLine("kill -INT $$; exit 0").Run();
    ProcessResult terminated = Process::ShellLine("kill -TERM $$; exit 0").Run();
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGINT, &old, nullptr);
    EXPECT_EQ(interrupted.Describe(), "ended by signal 2 (Interrupt)");
    EXPECT_EQ(terminated.Describe(), "ended by signal 15 (Terminated)");
}

TEST(UniqueFd, OwnsMovesAndReleases) {
    UniqueFd readEnd, writeEnd;
    ASSERT_TRUE(UniqueFd::MakePipe(readEnd, writeEnd));
    EXPECT_EQ(::fcntl(readEnd.Get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    // The number is kept because writeEnd no longer holds it after the move, and the check after
    // the scope needs it.
    const int fd = writeEnd.Get();
    {
        UniqueFd moved(std::move(writeEnd));
        EXPECT_FALSE(writeEnd);
        EXPECT_EQ(moved.Get(), fd);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "not closed at the end of its scope";
    char c;
    // A read gives 0 (end of file) once every write end is closed. A forgotten copy of the write
    // end would make it wait instead.
    EXPECT_EQ(::read(readEnd.Get(), &c, 1), 0);  // the write end is gone

    // Release hands the number over without closing it, so it must have a new owner, which is
    // "again" below.
    int raw = readEnd.Release();
    EXPECT_FALSE(readEnd);
    EXPECT_NE(::fcntl(raw, F_GETFD), -1);
    UniqueFd again(raw);
    EXPECT_EQ(again.Close(), 0);
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
    // Closing an owner that is already empty is no error and answers 0 again.
    EXPECT_EQ(again.Close(), 0);
}

}  // namespace
