/*
 * Starts an Xvfb for the test and runs X client programs against it. Start forks the server with
 * one end of a pipe, and the server writes its chosen display number there, which serves both as
 * the name and as the sign that it is up. RunClient hands that name to each program as DISPLAY, so
 * it needs a successful Start before it.
 */
#include "support/PrivateX.hpp"

#include "platform/osl/Process.hpp"
#include "platform/tools/UniqueFd.hpp"
#include "support/ServerProcess.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr const char* Xvfb = "/usr/bin/Xvfb";
// Limits the whole start, not each single read.
constexpr std::chrono::seconds StartWait{20};
constexpr std::chrono::seconds ClientTimeLimit{30};

}  // namespace

PrivateX::~PrivateX() { Stop(); }

bool PrivateX::Start(std::string& error) {
    if (IsRunning()) return true;
    if (::access(Xvfb, X_OK) != 0) {
        error = std::string(Xvfb) + " is not installed";
        return false;
    }
    UniqueFd readEnd, writeEnd;
    if (!UniqueFd::MakePipe(readEnd, writeEnd)) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // Ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Covers a parent that died before prctl took effect, for which no signal would come.
        if (::getppid() != parent) ::_exit(1);
        // The descriptor the server writes its display number to must
        // survive the exec.
        const int fd = ::dup(writeEnd.Get());
        const std::string fdText = std::to_string(fd);
        // Standard error is dropped too, so a failed start is reported without the server's own
        // messages.
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execl(Xvfb, Xvfb, "-displayfd", fdText.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                "640x480x24", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Set before the wait, so that Stop can end the server on the failure paths below.
    m_pid = pid;
    // While the parent held this end open, read would never see end of file if the server died.
    writeEnd.Reset();

    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    // The newline marks the number as complete. It may come in pieces: "9" and then "9\n" give
    // "99\n", and so the display ":99".
    while (number.find('\n') == std::string::npos) {
        using std::chrono::milliseconds;
        // Worked out anew on each round, so partial reads do not extend the deadline.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{readEnd.Get(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            error = "Xvfb did not tell its display within " + std::to_string(StartWait.count()) + " s";
            Stop();
            return false;
        }
        char buf[32];
        const ssize_t n = ::read(readEnd.Get(), buf, sizeof buf);
        // Zero is end of file: the server closed its end before sending a full line.
        if (n <= 0) {
            error = "Xvfb ended at start-up";
            Stop();
            return false;
        }
        number.append(buf, static_cast<std::size_t>(n));
    }
    m_display = ":" + number.substr(0, number.find('\n'));
    return true;
}

void PrivateX::Stop() {
    EndServerProcess(m_pid);
    m_display.clear();
}

int PrivateX::RunClient(const std::vector<std::string>& argv, std::string& output) const {
    // Null input and the time limit keep a client that waits for input or hangs from blocking the
    // tests.
    ProcessResult run = Process::Program(argv)
                            .SetEnv("DISPLAY", m_display)
                            .Input(ProcessInput::Null())
                            .Output(ProcessStream::Capture())
                            .Error(ProcessStream::IntoOutput())
                            .TimeLimit(ClientTimeLimit)
                            .Run();
    output = std::move(run.output);
    if (run.ending == ProcessResult::Ending::NotStarted) output = run.Describe();
    // A client stopped by the time limit did not exit by itself, so it gives -1.
    return run.ending == ProcessResult::Ending::Exited ? run.exitCode : -1;
}
