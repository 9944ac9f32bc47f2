/*
 * Runs a cupsd of the test's own in a temporary directory and lets tests add queues and run
 * clients against it. Start makes the directory, writes both configuration files, forks the
 * scheduler and then polls its socket until a connection succeeds. The directory, the socket path
 * and the process id are the shared state: the client and path helpers build on them, so they are
 * useful only between Start and Stop. Failures after the directory exists go through Stop, which
 * undoes whatever had been set up.
 */
#include "support/PrivateCups.hpp"

#include "platform/osl/Process.hpp"
#include "support/ServerProcess.hpp"
#include "support/TestDirs.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* Cupsd = "/usr/sbin/cupsd";
// More than any client command of the tests prints.
constexpr std::size_t ClientOutputLimit = 16 * 1024 * 1024;

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// A successful connect means cupsd is listening; no request is sent. The address starts zeroed and
// at most size minus one bytes are copied, so the path stays terminated.
bool canConnect(const std::string& socketPath) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

PrivateCups::~PrivateCups() { Stop(); }

bool PrivateCups::Start(std::string& error) {
    if (IsRunning()) return true;
    // Checked before anything is created, so a machine without cupsd leaves nothing to clean up.
    if (::access(Cupsd, X_OK) != 0) {
        error = std::string(Cupsd) + " is not installed";
        return false;
    }
    m_dir.emplace("kestrel-cups", "/tmp");
    if (!m_dir->valid()) {
        // The error text is built before the reset, because removing the object could change
        // errno.
        error = std::string("cannot make a temporary directory: ") + std::strerror(errno);
        m_dir.reset();
        return false;
    }
    const std::string dir = m_dir->path();
    m_socket = dir + "/cups.sock";
    // Filters and backends run as user lp: the directories must be
    // traversable by it, and the output directory writable.
    ::chmod(dir.c_str(), 0755);
    // These names must match the paths written to the configuration below, and "out" the one in
    // OutputFile.
    for (const char* sub : {"conf", "spool", "cache", "state", "log", "tmp", "out"}) {
        std::string d = dir + "/" + sub;
        ::mkdir(d.c_str(), 0755);
    }
    ::chmod((dir + "/tmp").c_str(), 01777);
    ::chmod((dir + "/out").c_str(), 01777);

    // A Listen value that is a path gives a unix socket. The open policy and DefaultAuthType None
    // let lpadmin add queues without a password.
    std::ostringstream conf;
    conf << "Listen " << m_socket << "\n"
         << "LogLevel warn\n"
         << "Browsing No\n"
         << "WebInterface No\n"
         << "DefaultAuthType None\n"
         << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
         << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // cupsd takes its paths from this second file, passed with -s. FileDevice Yes is needed
    // because AddQueue gives its queues file: addresses, which cupsd refuses by default.
    std::ostringstream files;
    files << "ServerRoot " << dir << "/conf\n"
          << "RequestRoot " << dir << "/spool\n"
          << "CacheDir " << dir << "/cache\n"
          << "StateDir " << dir << "/state\n"
          << "TempDir " << dir << "/tmp\n"
          << "AccessLog " << dir << "/log/access_log\n"
          << "ErrorLog " << dir << "/log/error_log\n"
          << "PageLog " << dir << "/log/page_log\n"
          << "FileDevice Yes\n";
    const std::string confPath = dir + "/conf/cupsd.conf";
    const std::string filesPath = dir + "/conf/cups-files.conf";
    if (!writeFile(confPath, conf.str()) || !writeFile(filesPath, files.str())) {
        error = "cannot write the scheduler's configuration in " + dir;
        Stop();
        return false;
    }

    // Taken before the fork so that the child can compare it with its own parent.
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        Stop();
        return false;
    }
    if (pid == 0) {
        // Ends with the test process, however that ends.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, no death signal would ever come; a changed
        // parent id shows that case.
        if (::getppid() != parent) ::_exit(1);
        // Standard error is left as it is, so messages cupsd prints there still reach the test's
        // output.
        int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
        }
        ::execl(Cupsd, Cupsd, "-f", "-c", confPath.c_str(), "-s", filesPath.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // With -f cupsd stays in the foreground, so this is the scheduler's own process id, the one to
    // wait for and to end. From here on IsRunning is true.
    m_pid = pid;
    return WaitUntilAnswering(error);
}

bool PrivateCups::WaitUntilAnswering(std::string& error) {
    // A steady clock keeps the 15 seconds right even if the system time is changed meanwhile.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // Looks for an early exit without blocking, so that a bad configuration is reported at
        // once and not after the whole wait.
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // The child has been reaped and its id may be reused, so it is forgotten before Stop
            // runs.
            m_pid = -1;
            // The log has to be read before Stop, which removes the directory it lies in.
            error = "cupsd ended at start-up: " + ErrorLog();
            Stop();
            return false;
        }
        if (canConnect(m_socket)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "cupsd did not answer on " + m_socket + ": " + ErrorLog();
    Stop();
    return false;
}

// Also serves half-finished starts: resetting an empty optional does nothing. The scheduler is
// ended before its directory goes, so it does not lose its files while running.
void PrivateCups::Stop() {
    m_server.reset();  // the old CUPS_SERVER comes back
    EndServerProcess(m_pid);
    m_dir.reset();  // removes the directory
}

void PrivateCups::ExportServer() {
    // On a repeated call the guard already holds the value from before the first one, so only the
    // variable is written again. Start must have set the socket path first.
    if (m_server) ::setenv("CUPS_SERVER", m_socket.c_str(), 1);
    else m_server.emplace("CUPS_SERVER", m_socket);
}

// The file goes away with the directory, so read it before Stop.
std::string PrivateCups::OutputFile(const std::string& queue) const {
    return Directory() + "/out/" + queue + ".prn";
}

// Gives an empty string when the log does not exist, so it can be used in any failure message.
std::string PrivateCups::ErrorLog() const {
    std::ifstream in(Directory() + "/log/error_log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int PrivateCups::RunClient(const std::vector<std::string>& argv, std::string& output) const {
    // The variable is set for this program only, so clients reach the private scheduler without
    // ExportServer.
    ProcessResult run = Process::Program(argv)
                            .SetEnv("CUPS_SERVER", m_socket)
                            .Output(ProcessStream::Capture(ClientOutputLimit))
                            .Error(ProcessStream::IntoOutput())
                            .Run();
    output = std::move(run.output);
    // A program that never started has no output of its own, so the reason takes its place.
    if (run.ending == ProcessResult::Ending::NotStarted) output = run.Describe();
    // Any ending other than a normal exit, such as death by a signal, also gives -1.
    return run.ending == ProcessResult::Ending::Exited ? run.exitCode : -1;
}

bool PrivateCups::FiltersCanRun(std::string& why) const {
    constexpr const char* FilterDir = "/usr/lib/cups/filter";
    // Without root the scheduler runs the filters as the tests' own user.
    if (::geteuid() != 0) return true;
    const passwd* lp = ::getpwnam("lp");
    if (!lp) {
        why = "there is no user lp to run the scheduler's filters";
        return false;
    }
    const uid_t uid = lp->pw_uid;
    const gid_t gid = lp->pw_gid;
    // The check needs lp's identity, and a process that gives up root cannot take it back, so a
    // child does it and answers through its exit status.
    const pid_t pid = ::fork();
    if (pid < 0) {
        why = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        // The groups go first: after setuid the process is no longer root and could not change
        // them. Status 2 means the switch failed, 1 that lp cannot enter the directory.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(2);
        ::_exit(::access(FilterDir, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    // A signal can interrupt the wait; without the retry, status would not yet hold the child's
    // result.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    struct stat root {};
    ::stat("/", &root);
    char mode[8];
    // The mask leaves at most four octal digits, which fit the buffer: a root directory open only
    // to its owner reads "0700".
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(root.st_mode & 07777));
    why = std::string("user lp, who runs the scheduler's filters, cannot enter ") + FilterDir +
          " (the root directory has mode " + mode + ")";
    return false;
}

// Queues get the tests' own printer description with -P: a driver named with
// -m is made by the scheduler's driver helper, which needs driver packages a
// bare system does not have.
bool PrivateCups::AddQueue(const std::string& name, std::string& error) {
    std::string output;
    int rc = RunClient({"lpadmin", "-p", name, "-E", "-v", "file://" + OutputFile(name), "-P",
                        KestrelTestData() + "/queues/generic.ppd"},
                       output);
    if (rc != 0) {
        error = "lpadmin -p " + name + " failed (" + std::to_string(rc) + "): " + output;
        return false;
    }
    return true;
}
