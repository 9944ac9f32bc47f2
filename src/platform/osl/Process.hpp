#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where a child's standard input comes from.
class ProcessInput {
public:
    enum class Kind { Inherit, Null, Buffer, File, Descriptor };

    // This process's own standard input.
    static ProcessInput Inherit() { return ProcessInput(Kind::Inherit); }
    // /dev/null: the child reads end of file at once.
    static ProcessInput Null() { return ProcessInput(Kind::Null); }
    // The bytes of data, written through a pipe while the child's output is
    // read, so neither side can wait for the other; the pipe is closed after
    // the last byte. A child that stops reading early drops the rest
    // without ending this process by SIGPIPE.
    static ProcessInput Buffer(std::string data) { return ProcessInput(Kind::Buffer, std::move(data)); }
    // The file at path, opened here before the child starts, so a file that
    // cannot be opened is a start failure of its own.
    static ProcessInput File(std::string path) { return ProcessInput(Kind::File, std::move(path)); }
    // A descriptor the caller keeps owning; the child gets a copy.
    static ProcessInput Descriptor(int fd) {
        ProcessInput in(Kind::Descriptor);
        in.m_fd = fd;
        return in;
    }

    Kind GetKind() const { return m_kind; }
    // The buffer's bytes, or the file's path.
    const std::string& Text() const { return m_text; }
    int Fd() const { return m_fd; }

private:
    explicit ProcessInput(Kind kind, std::string text = {}) : m_kind(kind), m_text(std::move(text)) {}
    Kind m_kind;
    std::string m_text;
    int m_fd = -1;
};

// Where a child's standard output or standard error goes.
class ProcessStream {
public:
    enum class Kind { Inherit, Discard, Descriptor, Capture, IntoOutput };

    static constexpr std::size_t DefaultLimit = 1024 * 1024;

    // This process's own descriptor.
    static ProcessStream Inherit() { return ProcessStream(Kind::Inherit); }
    // /dev/null.
    static ProcessStream Discard() { return ProcessStream(Kind::Discard); }
    // A descriptor the caller keeps owning (a file to write into); the
    // child gets a copy.
    static ProcessStream Descriptor(int fd) {
        ProcessStream s(Kind::Descriptor);
        s.m_fd = fd;
        return s;
    }
    // Read through a pipe into the result, keeping at most limit bytes.
    // Beyond the limit the rest is read and dropped, so the child is never
    // blocked on a full pipe, and the result says that the text was cut.
    // With endAtLimit the run is ended instead when the limit is passed
    // (ProcessResult::Ending::OverLimit).
    static ProcessStream Capture(std::size_t limit = DefaultLimit, bool endAtLimit = false) {
        ProcessStream s(Kind::Capture);
        s.m_limit = limit;
        s.m_endAtLimit = endAtLimit;
        return s;
    }
    // For standard error only: wherever standard output goes ("2>&1");
    // captured text then lands in ProcessResult::output.
    static ProcessStream IntoOutput() { return ProcessStream(Kind::IntoOutput); }

    Kind GetKind() const { return m_kind; }
    std::size_t Limit() const { return m_limit; }
    bool EndsAtLimit() const { return m_endAtLimit; }
    int Fd() const { return m_fd; }

private:
    explicit ProcessStream(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    int m_fd = -1;
    std::size_t m_limit = DefaultLimit;
    bool m_endAtLimit = false;
};

// What one run gave. A program that could not be started (NotStarted) is
// told apart from one that ran and failed by its own exit status.
struct ProcessResult {
    enum class Ending {
        NotStarted,  // startStep and startError say what failed
        Exited,      // exitCode holds the status the program exited with
        Signalled,   // signal holds the signal that ended the program
        TimedOut,    // the time limit passed and the process group was ended
        OverLimit,   // a capture with endAtLimit passed its limit; group ended
    };

    Ending ending = Ending::NotStarted;
    int exitCode = -1;
    int signal = 0;
    // NotStarted: the step that failed ("pipe", "open <path>", the program's
    // name for the start itself) and its errno.
    std::string startStep;
    int startError = 0;

    // Captured standard output and standard error (empty when not
    // captured), and whether each was cut: at its limit, or because its
    // pipe was still open when the run ended (held by a process that left
    // the group, or past the time limit).
    std::string output;
    std::string error;
    bool outputCut = false;
    bool errorCut = false;
    // A buffer given as input was not read to its end by the child.
    bool inputCut = false;

    // Exited with status 0.
    bool Succeeded() const { return ending == Ending::Exited && exitCode == 0; }
    // How the run ended, in words for a message: "exited with status 3",
    // "ended by signal 15 (Terminated)", "could not be started: gs: No such
    // file or directory", "ended after its time limit of 5000 ms", ...
    std::string Describe() const;

    // For Describe only.
    std::chrono::milliseconds timeLimit{0};
    std::size_t endingLimit = 0;
};

// Starts one program and waits for it: every place that runs a program goes
// through here.
//
// The program runs either from an argument vector (no shell: arguments
// reach it as they are) or, where a configured command line is the input,
// as "<shell> -c <line>" with the line as one argument. A program name
// without a slash is looked up on this process's PATH.
//
// The child runs in a process group of its own, with default signal
// handling and no blocked signals, whatever this process has set up, and
// with none of this process's descriptors but the three standard ones. All
// it needs (arguments, environment, descriptors) is made before it starts;
// between the start and the exec only system calls run (posix_spawn), so
// the child of a process with other threads is safe.
//
// The run ends when the program has ended and its captured output has
// been read to its end. Whatever the program left running in its group is
// then ended, and the program is always waited for: no child outlives the
// run. With a time limit, the whole group is killed when it passes.
// Several threads may run programs at the same time.
class Process {
public:
    static constexpr const char* DefaultShell = "/bin/sh";

    // argv[0] is the program.
    static Process Program(std::vector<std::string> argv);
    // shell -c line; the fax sender names the shell from SHELL.
    static Process ShellLine(std::string line, std::string shell = DefaultShell);

    // Defaults: input, output and error inherited; no time limit; this
    // process's environment and working directory.
    Process& Input(ProcessInput input);
    Process& Output(ProcessStream stream);
    Process& Error(ProcessStream stream);
    // Adds name=value to the child's environment, replacing the variable
    // where this process has it.
    Process& SetEnv(std::string name, std::string value);
    // The child's working directory.
    Process& WorkingDirectory(std::string directory);
    // After limit the whole process group is killed (SIGKILL).
    Process& TimeLimit(std::chrono::milliseconds limit);

    const std::vector<std::string>& Arguments() const { return m_argv; }

    // Where a run would find the program name: a name with a slash as it
    // stands, any other on this process's PATH (unset: "/bin:/usr/bin"; an
    // empty element is the working directory), as the start looks it up.
    // Answers the first regular file there that may be executed, or empty.
    static std::string FindProgram(const std::string& name);

    ProcessResult Run() const;

private:
    explicit Process(std::vector<std::string> argv) : m_argv(std::move(argv)) {}

    std::vector<std::string> m_argv;
    ProcessInput m_input = ProcessInput::Inherit();
    ProcessStream m_output = ProcessStream::Inherit();
    ProcessStream m_error = ProcessStream::Inherit();
    std::vector<std::pair<std::string, std::string>> m_env;
    std::string m_directory;
    std::optional<std::chrono::milliseconds> m_timeLimit;
};
