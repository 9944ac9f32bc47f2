#pragma once

#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A print scheduler of the test's own: cupsd in the foreground with its
// configuration, spool, cache, state, log and output directories in a fresh
// temporary directory, listening only on a unix socket there (no network
// port). Queues write their jobs into files of the output directory.
//
// ExportServer points the CUPS client programs of this process and of its
// children at the private socket (CUPS_SERVER); Stop restores the old value,
// ends the scheduler and removes the directory. The destructor stops it too,
// and the scheduler is set to get SIGTERM when the test process dies, so it
// never outlives the tests. The machine's own scheduler is never touched.
class PrivateCups {
public:
    PrivateCups() = default;
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Starts the scheduler and waits until it answers. False, with the
    // reason in error, when it could not be started.
    bool Start(std::string& error);
    void Stop();
    bool IsRunning() const { return m_pid > 0; }

    // Sets CUPS_SERVER to the private socket (remembering the old value).
    void ExportServer();

    // Adds an enabled queue whose jobs go to OutputFile(name), with the
    // generic PostScript driver (a raw queue writes nothing to a file).
    bool AddQueue(const std::string& name, std::string& error);

    std::string Directory() const { return m_dir ? m_dir->path() : std::string(); }
    const std::string& Socket() const { return m_socket; }
    std::string OutputFile(const std::string& queue) const;
    // Whether the jobs' filters can run at all: a scheduler started as root
    // runs them as user lp, who must be able to reach and run the filter
    // programs (a system whose root directory only root may enter, as in
    // some chroot set-ups, cannot print through any filter). False, with the
    // reason in why, when lp cannot run them.
    bool FiltersCanRun(std::string& why) const;
    // The scheduler's error log, for failure messages.
    std::string ErrorLog() const;

    // Runs a program with CUPS_SERVER set to the private socket; answers
    // its exit status (-1 when it could not run). Its output goes to
    // output (standard output and standard error together).
    int RunClient(const std::vector<std::string>& argv, std::string& output) const;

private:
    bool WaitUntilAnswering(std::string& error);

    // Under /tmp itself, not $TMPDIR: the socket's path must fit a socket
    // address, and user lp must reach the directories.
    std::optional<testfiles::TempDir> m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
    std::optional<testfiles::ScopedEnv> m_server;  // CUPS_SERVER while exported
};
