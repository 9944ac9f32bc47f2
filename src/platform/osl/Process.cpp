#include "platform/osl/Process.hpp"

#include "platform/tools/UniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How long the pipes are still read once the program has ended and its
// group was killed: only a process that left the group can hold them open
// longer, and the run does not wait for that one.
constexpr std::chrono::milliseconds DrainGrace{1000};
// Without a process descriptor to poll, how often the program's end is
// looked for while its pipes stay quiet.
constexpr int ExitCheckMs = 10;
constexpr std::size_t ChunkSize = 65536;

// What could not be done before the start, and its errno.
struct StartFailure {
    std::string step;
    int error = 0;
};

// fd moved to a number above the three standard ones, so that the dup2 onto
// 0, 1 or 2 always makes a new descriptor (which does not close on exec).
bool aboveStandard(UniqueFd& fd) {
    if (fd.Get() > STDERR_FILENO) return true;
    int moved = ::fcntl(fd.Get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (moved < 0) return false;
    fd.Reset(moved);
    return true;
}

UniqueFd openDevNull(int flags) { return UniqueFd(::open("/dev/null", flags | O_CLOEXEC)); }

// The child's environment: this process's, with the additions in place of
// the variables of the same names.
std::vector<std::string> childEnvironment(const std::vector<std::pair<std::string, std::string>>& add) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = std::any_of(add.begin(), add.end(),
                                    [&](const auto& a) { return a.first == name; });
        if (!replaced) env.emplace_back(entry);
    }
    for (const auto& [name, value] : add) env.push_back(name + "=" + value);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    p.reserve(texts.size() + 1);
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// SIGPIPE held back for this thread while a buffer is written to a child
// that may stop reading: the write then fails with EPIPE instead of ending
// this process. A SIGPIPE the writes raised is taken away before the mask
// is restored; one that was pending before is left alone.
class QuietPipeWrites {
public:
    QuietPipeWrites() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    }
    ~QuietPipeWrites() {
        if (m_raised && !m_wasPending) {
            timespec zero{};
            while (sigtimedwait(&m_pipe, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    QuietPipeWrites(const QuietPipeWrites&) = delete;
    QuietPipeWrites& operator=(const QuietPipeWrites&) = delete;

    void Raised() { m_raised = true; }

private:
    sigset_t m_pipe{};
    sigset_t m_old{};
    bool m_wasPending = false;
    bool m_raised = false;
};

// The spawn attributes and file actions, destroyed on every path.
class SpawnPlan {
public:
    SpawnPlan() {
        posix_spawn_file_actions_init(&m_actions);
        posix_spawnattr_init(&m_attr);
    }
    ~SpawnPlan() {
        posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attr);
    }
    SpawnPlan(const SpawnPlan&) = delete;
    SpawnPlan& operator=(const SpawnPlan&) = delete;

    posix_spawn_file_actions_t* Actions() { return &m_actions; }
    posix_spawnattr_t* Attr() { return &m_attr; }

    // A group of its own, default handling of every signal, none blocked.
    void SetProcessDefaults() {
        sigset_t all, none;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&m_attr, &all);
        posix_spawnattr_setsigmask(&m_attr, &none);
        posix_spawnattr_setpgroup(&m_attr, 0);
        posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                              POSIX_SPAWN_SETSIGMASK);
    }

private:
    posix_spawn_file_actions_t m_actions{};
    posix_spawnattr_t m_attr{};
};

// One captured stream: its read end and where its text goes.
struct Capture {
    UniqueFd fd;
    std::string* text = nullptr;
    bool* cut = nullptr;
    std::size_t limit = 0;
    bool endAtLimit = false;
};

// The descriptors of one run: the child's three (closed here once it has
// started) and this side's ends of the pipes.
struct Plumbing {
    UniqueFd childIn, childOut, childErr;
    UniqueFd toChild;          // a buffer's write end
    Capture out, err;
};

std::optional<StartFailure> prepareInput(const ProcessInput& input, Plumbing& p) {
    switch (input.GetKind()) {
    case ProcessInput::Kind::Inherit:
        return std::nullopt;
    case ProcessInput::Kind::Null:
        p.childIn = openDevNull(O_RDONLY);
        if (!p.childIn) return StartFailure{"open /dev/null", errno};
        break;
    case ProcessInput::Kind::File:
        p.childIn.Reset(::open(input.Text().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!p.childIn) return StartFailure{"open " + input.Text(), errno};
        break;
    case ProcessInput::Kind::Descriptor:
        p.childIn.Reset(::fcntl(input.Fd(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
        if (!p.childIn) return StartFailure{"input descriptor", errno};
        break;
    case ProcessInput::Kind::Buffer:
        if (!UniqueFd::MakePipe(p.childIn, p.toChild)) return StartFailure{"pipe", errno};
        if (::fcntl(p.toChild.Get(), F_SETFL, O_NONBLOCK) != 0) return StartFailure{"pipe", errno};
        if (input.Text().empty()) p.toChild.Reset();
        break;
    }
    if (!aboveStandard(p.childIn)) return StartFailure{"input descriptor", errno};
    return std::nullopt;
}

std::optional<StartFailure> prepareStream(const ProcessStream& stream, UniqueFd& childEnd,
                                          Capture& capture, std::string& text, bool& cut) {
    switch (stream.GetKind()) {
    case ProcessStream::Kind::Inherit:
    case ProcessStream::Kind::IntoOutput:
        return std::nullopt;
    case ProcessStream::Kind::Discard:
        childEnd = openDevNull(O_WRONLY);
        if (!childEnd) return StartFailure{"open /dev/null", errno};
        break;
    case ProcessStream::Kind::Descriptor:
        childEnd.Reset(::fcntl(stream.Fd(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
        if (!childEnd) return StartFailure{"output descriptor", errno};
        break;
    case ProcessStream::Kind::Capture:
        if (!UniqueFd::MakePipe(capture.fd, childEnd)) return StartFailure{"pipe", errno};
        capture.text = &text;
        capture.cut = &cut;
        capture.limit = stream.Limit();
        capture.endAtLimit = stream.EndsAtLimit();
        break;
    }
    if (!aboveStandard(childEnd)) return StartFailure{"output descriptor", errno};
    return std::nullopt;
}

// Reads what one pipe has; false when the run must end (a limit passed).
bool readSome(Capture& c) {
    char buffer[ChunkSize];
    ssize_t n = ::read(c.fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
        if (errno != EINTR && errno != EAGAIN) c.fd.Reset();
        return true;
    }
    if (n == 0) {
        c.fd.Reset();
        return true;
    }
    std::size_t room = c.limit - std::min(c.limit, c.text->size());
    c.text->append(buffer, std::min(room, static_cast<std::size_t>(n)));
    if (static_cast<std::size_t>(n) > room) {
        *c.cut = true;
        return !c.endAtLimit;
    }
    return true;
}

// True once the program has ended; it stays unreaped (so its process id,
// which is also its group's, cannot be reused) until Finish reaps it.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    int r;
    while ((r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT)) < 0 &&
           errno == EINTR) {
    }
    // ECHILD: someone else reaped it (SIGCHLD ignored); it has ended all the same.
    return r < 0 || info.si_pid == pid;
}

int millisecondsUntil(Clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

// The running child: its pipes are pumped until it has ended and its
// output is read, or until a time limit or an output limit ends it.
class RunningChild {
public:
    RunningChild(pid_t pid, Plumbing& p, const std::string& input, std::optional<Clock::time_point> deadline)
        : m_pid(pid), m_p(p), m_input(input), m_deadline(deadline) {
        long fd = ::syscall(SYS_pidfd_open, pid, 0);
        if (fd >= 0) m_pidFd.Reset(static_cast<int>(fd));
    }
    // Also when the pumping is left by an exception (memory ran out).
    ~RunningChild() { Reap(); }
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // Pumps, then ends the group and reaps the program; answers the wait status.
    int Finish(ProcessResult& result, QuietPipeWrites& quiet) {
        Pump(quiet);
        int status = Reap();
        result.inputCut = m_written < m_input.size();
        if (m_timedOut) result.ending = ProcessResult::Ending::TimedOut;
        else if (m_overLimit) result.ending = ProcessResult::Ending::OverLimit;
        return status;
    }

private:
    // Ends whatever is left in the group and waits for the program, once.
    int Reap() {
        if (m_reaped) return m_status;
        m_reaped = true;
        ::kill(-m_pid, SIGKILL);
        while (::waitpid(m_pid, &m_status, 0) < 0) {
            if (errno != EINTR) {
                m_status = -1;
                break;
            }
        }
        return m_status;
    }

    void EndGroup() {
        ::kill(-m_pid, SIGKILL);
        m_p.toChild.Reset();
        if (!m_drainUntil) m_drainUntil = Clock::now() + DrainGrace;
    }

    void Pump(QuietPipeWrites& quiet) {
        for (;;) {
            if (!m_ended && hasEnded(m_pid)) {
                m_ended = true;
                EndGroup();
            }
            if (m_ended && !m_p.out.fd && !m_p.err.fd) return;
            const Clock::time_point now = Clock::now();
            if (m_deadline && now >= *m_deadline) {
                if (!m_ended && !m_timedOut) {
                    m_timedOut = true;
                    EndGroup();
                } else if (m_ended) {
                    return StopReading();  // the limit bounds the reading of the pipes too
                }
            }
            if (m_drainUntil && now >= *m_drainUntil) return StopReading();
            PollOnce(quiet);
        }
    }

    // A pipe still open here was not read to its end: its text may lack
    // what a process outside the group writes later.
    void StopReading() {
        for (Capture* c : {&m_p.out, &m_p.err}) {
            if (c->fd) *c->cut = true;
            c->fd.Reset();
        }
    }

    void PollOnce(QuietPipeWrites& quiet) {
        pollfd fds[4];
        nfds_t n = 0;
        auto add = [&](const UniqueFd& fd, short events) {
            if (fd) fds[n++] = pollfd{fd.Get(), events, 0};
        };
        add(m_p.toChild, POLLOUT);
        add(m_p.out.fd, POLLIN);
        add(m_p.err.fd, POLLIN);
        if (!m_ended) add(m_pidFd, POLLIN);

        int timeout = -1;  // none
        auto noLaterThan = [&](int ms) {
            if (timeout < 0 || ms < timeout) timeout = ms;
        };
        if (m_deadline && !m_timedOut) noLaterThan(millisecondsUntil(*m_deadline));
        if (m_drainUntil) noLaterThan(millisecondsUntil(*m_drainUntil));
        if (!m_ended && !m_pidFd) noLaterThan(ExitCheckMs);

        if (::poll(fds, n, timeout) <= 0) return;  // EINTR or time: looked at by the caller
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == m_p.toChild.Get()) WriteSome(quiet);
            else if (fds[i].fd == m_p.out.fd.Get()) Read(m_p.out);
            else if (fds[i].fd == m_p.err.fd.Get()) Read(m_p.err);
        }
    }

    void Read(Capture& c) {
        if (!readSome(c) && !m_overLimit) {
            m_overLimit = true;
            EndGroup();
        }
    }

    void WriteSome(QuietPipeWrites& quiet) {
        std::size_t len = std::min(ChunkSize, m_input.size() - m_written);
        ssize_t n = ::write(m_p.toChild.Get(), m_input.data() + m_written, len);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) return;
            if (errno == EPIPE) quiet.Raised();
            m_p.toChild.Reset();  // the child stopped reading: the rest is dropped
            return;
        }
        m_written += static_cast<std::size_t>(n);
        if (m_written == m_input.size()) m_p.toChild.Reset();
    }

    pid_t m_pid;
    Plumbing& m_p;
    const std::string& m_input;
    std::optional<Clock::time_point> m_deadline;
    std::optional<Clock::time_point> m_drainUntil;
    UniqueFd m_pidFd;
    std::size_t m_written = 0;
    bool m_ended = false;
    bool m_timedOut = false;
    bool m_overLimit = false;
    bool m_reaped = false;
    int m_status = -1;
};

ProcessResult notStarted(StartFailure failure) {
    ProcessResult r;
    r.ending = ProcessResult::Ending::NotStarted;
    r.startStep = std::move(failure.step);
    r.startError = failure.error;
    return r;
}

void addStandard(SpawnPlan& plan, const UniqueFd& fd, int target) {
    if (fd) posix_spawn_file_actions_adddup2(plan.Actions(), fd.Get(), target);
}

}  // namespace

Process Process::Program(std::vector<std::string> argv) { return Process(std::move(argv)); }

Process Process::ShellLine(std::string line, std::string shell) {
    return Process({std::move(shell), "-c", std::move(line)});
}

Process& Process::Input(ProcessInput input) {
    m_input = std::move(input);
    return *this;
}

Process& Process::Output(ProcessStream stream) {
    // Standard output has no output of its own to go into.
    m_output = stream.GetKind() == ProcessStream::Kind::IntoOutput ? ProcessStream::Inherit() : stream;
    return *this;
}

Process& Process::Error(ProcessStream stream) {
    m_error = stream;
    return *this;
}

Process& Process::SetEnv(std::string name, std::string value) {
    m_env.emplace_back(std::move(name), std::move(value));
    return *this;
}

Process& Process::WorkingDirectory(std::string directory) {
    m_directory = std::move(directory);
    return *this;
}

Process& Process::TimeLimit(std::chrono::milliseconds limit) {
    m_timeLimit = limit;
    return *this;
}

ProcessResult Process::Run() const {
    if (m_argv.empty() || m_argv[0].empty()) return notStarted({"no program named", EINVAL});

    ProcessResult result;
    Plumbing p;
    if (auto f = prepareInput(m_input, p)) return notStarted(*f);
    if (auto f = prepareStream(m_output, p.childOut, p.out, result.output, result.outputCut))
        return notStarted(*f);
    if (auto f = prepareStream(m_error, p.childErr, p.err, result.error, result.errorCut))
        return notStarted(*f);

    std::vector<std::string> argvText = m_argv;
    std::vector<char*> argv = pointers(argvText);
    std::vector<std::string> envText = childEnvironment(m_env);
    std::vector<char*> envp = pointers(envText);

    SpawnPlan plan;
    plan.SetProcessDefaults();
    addStandard(plan, p.childIn, STDIN_FILENO);
    addStandard(plan, p.childOut, STDOUT_FILENO);
    if (m_error.GetKind() == ProcessStream::Kind::IntoOutput)
        posix_spawn_file_actions_adddup2(plan.Actions(), STDOUT_FILENO, STDERR_FILENO);
    else
        addStandard(plan, p.childErr, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(plan.Actions(), STDERR_FILENO + 1);
    if (!m_directory.empty()) posix_spawn_file_actions_addchdir_np(plan.Actions(), m_directory.c_str());

    QuietPipeWrites quiet;
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, argv[0], plan.Actions(), plan.Attr(), argv.data(), envp.data());
    p.childIn.Reset();
    p.childOut.Reset();
    p.childErr.Reset();
    if (rc != 0) return notStarted({m_argv[0], rc});

    std::optional<Clock::time_point> deadline;
    if (m_timeLimit) deadline = Clock::now() + *m_timeLimit;
    static const std::string noInput;
    const std::string& input = m_input.GetKind() == ProcessInput::Kind::Buffer ? m_input.Text() : noInput;
    int status = RunningChild(pid, p, input, deadline).Finish(result, quiet);

    result.timeLimit = m_timeLimit.value_or(std::chrono::milliseconds{0});
    if (result.ending == ProcessResult::Ending::OverLimit)
        result.endingLimit = result.outputCut && m_output.EndsAtLimit() ? m_output.Limit() : m_error.Limit();
    if (result.ending != ProcessResult::Ending::NotStarted) return result;  // ended by us
    if (status != -1 && WIFSIGNALED(status)) {
        result.ending = ProcessResult::Ending::Signalled;
        result.signal = WTERMSIG(status);
    } else {
        // A status nobody could read (reaped elsewhere) is no success.
        result.ending = ProcessResult::Ending::Exited;
        result.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

std::string ProcessResult::Describe() const {
    switch (ending) {
    case Ending::NotStarted:
        return "could not be started: " + startStep + ": " + std::strerror(startError);
    case Ending::Exited:
        return "exited with status " + std::to_string(exitCode);
    case Ending::Signalled: {
        const char* name = strsignal(signal);
        return "ended by signal " + std::to_string(signal) + (name ? std::string(" (") + name + ")" : "");
    }
    case Ending::TimedOut:
        return "ended after its time limit of " + std::to_string(timeLimit.count()) + " ms";
    case Ending::OverLimit:
        return "ended for printing more than " + std::to_string(endingLimit) + " bytes";
    }
    return {};
}

std::string Process::FindProgram(const std::string& name) {
    auto runnable = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
    };
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return runnable(name) ? name : std::string();
    const char* env = std::getenv("PATH");
    const std::string path = env ? env : "/bin:/usr/bin";
    for (std::size_t start = 0;;) {
        const std::size_t colon = path.find(':', start);
        std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (runnable(candidate)) return candidate;
        if (colon == std::string::npos) return {};
        start = colon + 1;
    }
}
