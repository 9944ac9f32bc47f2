#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// An X server of the test's own: Xvfb on a display number it picks itself
// among the free ones (-displayfd), with -noreset (without it the server
// forgets font path changes when its last client leaves) and no TCP port.
// Stop, the destructor, or the test process's death (the server gets
// SIGTERM then) ends it. The machine's own display is never touched.
class PrivateX {
public:
    PrivateX() = default;
    ~PrivateX();
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    // Starts the server and waits until it has its display. False, with
    // the reason in error, when it could not be started.
    bool Start(std::string& error);
    void Stop();
    bool IsRunning() const { return m_pid > 0; }

    // The display name, ":<number>".
    const std::string& Display() const { return m_display; }

    // Runs an X client program (xset, xlsfonts) on this display; answers
    // its exit status (-1 when it could not run), its standard output and
    // standard error together in output.
    int RunClient(const std::vector<std::string>& argv, std::string& output) const;

private:
    std::string m_display;
    pid_t m_pid = -1;
};
