// The fax program quillon.bin as the fax queue runs it: the job on standard
// input, no terminal and no display; with a recording command, and with
// the machine's real fax spooler and the default command line.
#include "fax/FaxFixture.hpp"
#include "platform/osl/Process.hpp"

#include <fstream>
#include <pwd.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FaxProgramTest : public FaxTest {
protected:
    FaxProgramTest()
        : m_display("DISPLAY", std::nullopt),
          m_wayland("WAYLAND_DISPLAY", std::nullopt),
          m_platform("QT_QPA_PLATFORM", std::nullopt) {}

    static std::string program() { return testfiles::buildDir() + "/programs/quillon.bin"; }
    // Runs the program with the job on its standard input.
    static ProcessResult run(const std::string& job) {
        return Process::Program({program()})
            .Input(ProcessInput::Buffer(job))
            .Output(ProcessStream::Capture())
            .Error(ProcessStream::Capture())
            .TimeLimit(std::chrono::seconds(120))
            .Run();
    }
    static long lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }

    testfiles::ScopedEnv m_display;
    testfiles::ScopedEnv m_wayland;
    testfiles::ScopedEnv m_platform;
};

const std::string kJob = "%!PS-Adobe-3.0\n%%PhoneNumber(040-123456)\n%%EndComments\nshowpage\n";

TEST_F(FaxProgramTest, SendsAJobWithItsNumberWithoutADisplay) {
    ProcessResult r = run(kJob);
    EXPECT_TRUE(r.Succeeded()) << r.Describe() << "\n" << r.error;
    EXPECT_EQ(r.error, "");
    ASSERT_TRUE(recorded());
    EXPECT_EQ(arg(1), "040-123456");
    EXPECT_EQ(file(2), kJob);
    EXPECT_EQ(tempFiles(), 0u);
}

TEST_F(FaxProgramTest, FailuresEndWithOneLineAndANonZeroStatus) {
    const struct {
        const char* what;
        std::string job;
        std::string tmpdir;
        const char* shell;
        const char* says;
    } cases[] = {
        {"no number and nobody to ask", "%!\nshowpage\n", dir.file("tmp"), "/bin/sh", "no phone number"},
        {"the job cannot be captured", kJob, dir.file("missing"), "/bin/sh", "could not be captured"},
        {"the command cannot be started", kJob, dir.file("tmp"), "/nonexistent/sh", "exec failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testfiles::ScopedEnv tmp("TMPDIR", c.tmpdir);
        testfiles::ScopedEnv shell("SHELL", std::string(c.shell));
        ProcessResult r = run(c.job);
        EXPECT_EQ(r.ending, ProcessResult::Ending::Exited);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(lines(r.error), 1) << r.error;
        EXPECT_FALSE(recorded());
    }
}

// Whether the machine's fax spooler can take a job from this user, or why
// not. faxspool and faxq-helper (setuid) keep the queue in the one system
// spool directory /var/spool/fax/outgoing, fixed in the installed scripts
// and in the helper, with no setting to move it; the helper lets root queue,
// and others only when /etc/mgetty/fax.allow names them (or, without that
// file, when /etc/mgetty/fax.deny exists and does not).
std::string spoolerUnusable() {
    ProcessResult found = Process::ShellLine("command -v faxspool && command -v faxq && command -v faxrm")
                              .Output(ProcessStream::Discard())
                              .Run();
    if (!found.Succeeded()) return "the fax spooler (package mgetty-fax) is not installed; scripts/setup.sh installs it";
    // The helper runs as user uucp. Where the system's own files cannot be
    // reached by other users than root (a chroot in a private directory, its
    // root directory of mode 0700), it cannot even load its libraries.
    ProcessResult helper = Process::Program({"/usr/lib/mgetty-fax/faxq-helper"})
                               .Output(ProcessStream::Discard())
                               .Error(ProcessStream::Capture())
                               .Run();
    if (helper.ending != ProcessResult::Ending::Exited ||
        helper.error.find("error while loading shared libraries") != std::string::npos) {
        struct stat root {};
        bool closedRoot = ::stat("/", &root) == 0 && (root.st_mode & S_IXOTH) == 0;
        return "the spooler's helper /usr/lib/mgetty-fax/faxq-helper, which runs as user uucp, cannot start (" +
               (helper.error.empty() ? helper.Describe() : helper.error.substr(0, helper.error.find('\n'))) +
               ")" + (closedRoot ? "; the root directory is closed to all users but root" : "");
    }
    if (::geteuid() == 0) return "";
    const passwd* pw = ::getpwuid(::geteuid());
    const std::string me = pw ? pw->pw_name : "";
    auto lists = [&](const char* path) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (line == me) return true;
        return false;
    };
    bool allowed = std::filesystem::exists("/etc/mgetty/fax.allow")
                       ? lists("/etc/mgetty/fax.allow")
                       : std::filesystem::exists("/etc/mgetty/fax.deny") && !lists("/etc/mgetty/fax.deny");
    if (allowed) return "";
    return "user " + me + " may not queue faxes: the spooler's helper takes jobs from root and from the users "
           "listed in /etc/mgetty/fax.allow only";
}

// The queue's jobs for one number, by job name ("F000012"), from faxq.
std::vector<std::string> queuedFor(const std::string& number) {
    // faxq's exit status is that of its last check, not of the listing.
    ProcessResult r = Process::Program({"faxq"}).Output(ProcessStream::Capture()).Run();
    EXPECT_EQ(r.ending, ProcessResult::Ending::Exited) << r.Describe();
    std::vector<std::string> jobs;
    const std::regex line("^(F[0-9]+)/JOB: queued by .*page\\(s\\) to " + number + "\\.");
    std::istringstream in(r.output);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_search(l, m, line)) jobs.push_back(m[1]);
    }
    return jobs;
}

// Removes the jobs with faxrm, also when the test failed half-way.
class QueuedJobs {
public:
    explicit QueuedJobs(std::string number) : m_number(std::move(number)) {}
    ~QueuedJobs() {
        for (const std::string& job : queuedFor(m_number))
            Process::Program({"faxrm", job}).Output(ProcessStream::Discard()).Run();
    }

private:
    std::string m_number;
};

TEST_F(FaxProgramTest, RealSpoolerQueuesTheJobForItsNumber) {
    if (std::string why = spoolerUnusable(); !why.empty()) GTEST_SKIP() << why;
    useCommand("");  // the default command line: faxspool (PHONE) (TMP)
    // A number of this run alone, since others may queue at the same time.
    const std::string number = "0401" + std::to_string(::getpid());
    QueuedJobs cleanup(number);
    const std::string job =
        "%!PS-Adobe-3.0\n"
        "%%Title: Kestrel fax test\n"
        "%%PhoneNumber(" + number + ")\n"
        "%%Pages: 1\n"
        "%%EndComments\n"
        "%%Page: 1 1\n"
        "/Helvetica findfont 24 scalefont setfont\n"
        "72 700 moveto (A fax from the test suite) show\n"
        "72 650 moveto 300 0 rlineto stroke\n"
        "showpage\n"
        "%%EOF\n";
    ProcessResult r = run(job);
    ASSERT_TRUE(r.Succeeded()) << r.Describe() << "\n" << r.output << r.error;
    EXPECT_NE(r.output.find("Fax queued successfully, 1 pages to " + number), std::string::npos) << r.output;

    const std::vector<std::string> jobs = queuedFor(number);
    ASSERT_EQ(jobs.size(), 1u);
    // Ghostscript made a G3 page of the job in the queue's directory.
    const std::string spooled = "/var/spool/fax/outgoing/" + jobs[0];
    EXPECT_NE(testfiles::readFile(spooled + "/JOB").find("phone " + number + "\n"), std::string::npos);
    EXPECT_GT(std::filesystem::file_size(spooled + "/f1.g3"), 1000u);
    EXPECT_EQ(tempFiles(), 0u);

    ProcessResult removed = Process::Program({"faxrm", jobs[0]}).Output(ProcessStream::Capture()).Run();
    EXPECT_TRUE(removed.Succeeded()) << removed.Describe();
    EXPECT_TRUE(queuedFor(number).empty());
    EXPECT_FALSE(std::filesystem::exists(spooled));
}

}  // namespace
