#pragma once

// Runs a piece of a test in a child process: as another user (a real
// non-root editor of a shared profile), under a file size limit (a full
// disk) or with a deadline (a read that would hang). The child's standard
// error comes back through a pipe, which no file size limit cuts.

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testfiles {

struct ChildOptions {
    std::optional<uid_t> uid;   // run as this user (needs root)
    gid_t gid = 65534;          // with this group
    std::vector<gid_t> groups;  // and these supplementary groups
    std::optional<rlim_t> fileSizeLimit;
    unsigned deadlineSeconds = 30;
};

struct ChildRun {
    int exitCode = -1;  // -1 when it did not exit
    int signal = 0;     // the signal that ended it
    std::string err;    // its standard error
};

inline ChildRun runChild(const std::function<int()>& body, const ChildOptions& options = {}) {
    ChildRun run;
    int p[2];
    if (::pipe(p) != 0) return run;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        ::dup2(p[1], 2);
        ::alarm(options.deadlineSeconds);
        if (options.fileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim {};
            ::getrlimit(RLIMIT_FSIZE, &lim);
            lim.rlim_cur = *options.fileSizeLimit;  // the child may raise it again
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        }
        if (options.uid) {
            if (::setgroups(options.groups.size(), options.groups.data()) != 0 || ::setgid(options.gid) != 0 ||
                ::setuid(*options.uid) != 0)
                ::_exit(125);
        }
        const int rc = body();
        std::fflush(nullptr);
        ::_exit(rc);
    }
    ::close(p[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) run.err.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    return run;
}

// The editors of a shared profile: user nobody, member of group "users"
// (100). Only root can become them.
constexpr uid_t kEditorUid = 65534;
constexpr gid_t kEditorGroup = 100;
inline ChildOptions asGroupEditor() {
    ChildOptions o;
    o.uid = kEditorUid;
    o.gid = 65534;
    o.groups = {kEditorGroup};
    return o;
}

// Why the editors cannot reach the temporary directory, where the tests
// make their shared files, or empty when they can. Every directory above it
// must let them pass: a bare system made in a directory only root may enter
// (a chroot under a mode 0700 root) cannot run the editors' cases at all,
// and a case that failed for that reason would prove nothing.
inline std::string editorCannotReachTemporaryFiles() {
    const std::string dir = std::filesystem::temp_directory_path().string();
    const ChildRun run = runChild([&] { return ::access(dir.c_str(), X_OK) == 0 ? 0 : 1; }, asGroupEditor());
    if (run.exitCode == 0) return std::string();
    struct stat root {};
    ::stat("/", &root);
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(root.st_mode & 07777));
    return "user nobody, the shared profile's editor here, cannot enter " + dir + " (the root directory has mode " +
           mode + ")";
}

}  // namespace testfiles
