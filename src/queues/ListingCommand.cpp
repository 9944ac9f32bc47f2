#include "queues/ListingCommand.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::chrono::milliseconds s_timeLimit = ListingCommand::DefaultTimeLimit;

using Clock = std::chrono::steady_clock;

// The child's environment: this process's own, with LC_ALL=C in place of
// any LC_ALL it has when plainLocale is asked for.
std::vector<std::string> childEnvironment(bool plainLocale) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (plainLocale && std::strncmp(*e, "LC_ALL=", 7) == 0) continue;
        env.emplace_back(*e);
    }
    if (plainLocale) env.emplace_back("LC_ALL=C");
    return env;
}

int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

// Ends the child's process group (the shell and whatever it started).
void killGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Waits for the child until the deadline, killing its group when the
// deadline passes. Once the shell has ended, and while it is not yet reaped
// (so its process id cannot be taken by another process), whatever it left
// running in its group is ended too: no child outlives the listing. Answers
// the exit status, or -1 when the child was killed or did not exit normally.
int waitForChild(pid_t pid, Clock::time_point deadline, bool killed) {
    for (;;) {
        siginfo_t info{};
        int r = ::waitid(P_PID, static_cast<id_t>(pid), &info,
                         WEXITED | WNOWAIT | (killed ? 0 : WNOHANG));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (info.si_pid == pid) break;
        if (Clock::now() >= deadline) {
            killGroup(pid);
            killed = true;
        } else {
            ::usleep(5000);
        }
    }
    ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (killed) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void ListingCommand::SetTimeLimit(std::chrono::milliseconds limit) { s_timeLimit = limit; }

std::chrono::milliseconds ListingCommand::GetTimeLimit() { return s_timeLimit; }

std::vector<String> ListingCommand::SplitPieces(std::string_view output) {
    std::vector<String> pieces;
    while (!output.empty()) {
        std::size_t len = std::min(output.size(), PieceLength);
        std::size_t nl = output.substr(0, len).find('\n');
        if (nl != std::string_view::npos) len = nl + 1;
        pieces.emplace_back(output.substr(0, len));
        output.remove_prefix(len);
    }
    return pieces;
}

ListingOutcome ListingCommand::Run(const String& command, bool plainLocale) {
    ListingOutcome outcome;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return outcome;

    std::vector<std::string> env = childEnvironment(plainLocale);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    std::string shell = "/bin/sh", dashC = "-c", cmd = command.str();
    char* argv[] = {shell.data(), dashC.data(), cmd.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // A group of its own, so a bound that passes ends the shell's children
    // too; default signal handling and no blocked signals, whatever this
    // process has set up for itself.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                        POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, shell.c_str(), &actions, &attr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return outcome;  // could not be started: failed, no lines
    }

    const Clock::time_point deadline = Clock::now() + s_timeLimit;
    std::string output;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        int left = millisecondsLeft(deadline);
        if (left == 0) {
            killGroup(pid);
            killed = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int n = ::poll(&p, 1, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            killGroup(pid);
            killed = true;
            break;
        }
        if (n == 0) continue;  // the deadline is checked at the top
        ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            killGroup(pid);
            killed = true;
            break;
        }
        if (got == 0) break;  // end of the listing
        output.append(buffer, static_cast<std::size_t>(got));
        if (output.size() > OutputLimit) {
            killGroup(pid);
            killed = true;
            break;
        }
    }
    ::close(fds[0]);

    int status = waitForChild(pid, deadline, killed);
    outcome.succeeded = !killed && status == 0;
    outcome.lines = SplitPieces(output);
    return outcome;
}
