// Queue discovery on a profile of its own: the order in which the listing
// procedures are tried, whose lines are examined, what is written to
// "ports", and the bounded listing runner with real shell commands.
#include "queues/ListingCommand.hpp"
#include "queues/QueueDiscovery.hpp"
#include "support/CapturedStderr.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Short enough for a quick test, long enough for a loaded machine to start
// a shell and let it print before the bound passes.
constexpr std::chrono::milliseconds kShortBound = 1500ms;

// A profile on a file in a temporary directory that nobody reads.
class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.valid());
        m_profile = std::make_unique<Config>(String(m_dir.file("Xpdefaults")));
    }
    void TearDown() override {
        m_profile.reset();
        ListingCommand::SetTimeLimit(ListingCommand::DefaultTimeLimit);
    }

    void setSettings(const std::map<std::string, std::string>& keys) {
        m_profile->SetGroup("OrvoPrinter");
        for (const auto& [k, v] : keys) ASSERT_TRUE(m_profile->WriteKey(k, v)) << k;
    }
    // "ports" as key=value lines in group order.
    std::vector<std::string> ports() {
        m_profile->SetGroup("ports");
        std::vector<std::string> out;
        for (std::uint16_t i = 0; i < m_profile->GetKeyCount(); ++i)
            out.push_back(m_profile->GetKeyName(i).str() + "=" + m_profile->ReadKey(i).str());
        return out;
    }

    testfiles::TempDir m_dir{"kestrel-queues"};
    std::unique_ptr<Config> m_profile;
};

// Records every procedure run and answers each with a failure whose only
// line names the run ("run3|"), unless an answer is set for the command.
struct Recorder {
    std::vector<ListingProcedure> runs;
    std::map<std::string, ListingOutcome> answers;

    QueueDiscovery::Runner runner() {
        return [this](const ListingProcedure& p) {
            runs.push_back(p);
            auto it = answers.find(p.command.str());
            if (it != answers.end()) return it->second;
            ListingOutcome failed;
            failed.lines.push_back(String("run" + std::to_string(runs.size() - 1) + "|\n"));
            return failed;
        };
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const ListingProcedure& p : runs) out.push_back(p.command.str());
        return out;
    }
};

const std::map<std::string, std::string> kConfiguredLister = {
    {"PrinterQueueCommand", "my-lister --all"},
    {"PrinterQueueForeToken", "<>"},
    {"PrinterQueueForeTokenCount", "0"},
    {"PrinterQueueAftToken", "<|>"},
    {"PrintCommand", "cfg (PRINTER)"},
};

TEST_F(ProfileFixture, AllFailingWithoutOverrideRunsFourCommandsAndExaminesTheConfiguredOne) {
    setSettings(kConfiguredLister);
    Recorder rec;
    QueueDiscovery(*m_profile, rec.runner()).Run();

    EXPECT_EQ(rec.commands(), (std::vector<std::string>{"lpstat -v", "/usr/sbin/lpc status",
                                                        "lpc status", "my-lister --all"}));
    // Built-in listers parse English output; the configured one keeps the
    // user's locale.
    EXPECT_TRUE(rec.runs[0].plainLocale && rec.runs[1].plainLocale && rec.runs[2].plainLocale);
    EXPECT_FALSE(rec.runs[3].plainLocale);
    EXPECT_EQ(ports(), (std::vector<std::string>{"run3=cfg run3"}));
    EXPECT_EQ(m_profile->GetGroup().str(), "ports");
}

TEST_F(ProfileFixture, OverrideRunsTheConfiguredCommandFirstAndAgainLast) {
    for (const char* set : {"true", "True", "TRUEX", "TRUE"}) {
        SCOPED_TRACE(set);
        m_profile->SetGroup("ports");
        for (const std::string& p : ports()) m_profile->DeleteKey(p.substr(0, p.find('=')));
        auto settings = kConfiguredLister;
        settings["OverrideNormalProcedure"] = set;
        setSettings(settings);

        Recorder rec;
        QueueDiscovery(*m_profile, rec.runner()).Run();
        EXPECT_EQ(rec.commands(),
                  (std::vector<std::string>{"my-lister --all", "/usr/sbin/lpc status", "lpc status",
                                            "my-lister --all"}));
        // The lines of the second configured run.
        EXPECT_EQ(ports(), (std::vector<std::string>{"run3=cfg run3"}));
    }
    for (const char* notSet : {"T", "FALSE", "yes", ""}) {
        auto settings = kConfiguredLister;
        settings["OverrideNormalProcedure"] = notSet;
        setSettings(settings);
        EXPECT_FALSE(QueueDiscovery::IsOverrideSet(*m_profile)) << "'" << notSet << "'";
    }
}

TEST_F(ProfileFixture, FirstSuccessEndsTheSearchAndOnlyNewOrEmptyPortsAreWritten) {
    m_profile->SetGroup("ports");
    m_profile->WriteKey("kept", "my own command");
    m_profile->WriteKey("gone", "lp -d gone");  // no longer listed: stays
    m_profile->WriteKey("blank", "");

    Recorder rec;
    ListingOutcome failedSysV;
    failedSysV.lines = {String("device for stale: /dev/null\n")};
    rec.answers["lpstat -v"] = failedSysV;
    ListingOutcome bsd;
    bsd.succeeded = true;
    bsd.lines = {String("kept:\n"), String("\tprinter is on device 'x' speed -1\n"),
                 String("new1:\n"), String("blank:\n"), String("new1:\n"), String("new2:\n")};
    rec.answers["/usr/sbin/lpc status"] = bsd;

    QueueDiscovery(*m_profile, rec.runner()).Run();
    EXPECT_EQ(rec.commands(), (std::vector<std::string>{"lpstat -v", "/usr/sbin/lpc status"}));
    const std::vector<std::string> expected = {"kept=my own command", "gone=lp -d gone",
                                               "blank=lpr -P blank", "new1=lpr -P new1",
                                               "new2=lpr -P new2"};
    EXPECT_EQ(ports(), expected);

    // A second run adds nothing.
    QueueDiscovery(*m_profile, rec.runner()).Run();
    EXPECT_EQ(ports(), expected);
}

TEST_F(ProfileFixture, DefaultsOfTheConfiguredProcedure) {
    ListingProcedure p = QueueDiscovery::Configured(*m_profile);
    EXPECT_EQ(p.command.str(), "lpstat -v");
    EXPECT_EQ(p.foreToken.str(), " ");
    EXPECT_EQ(p.foreTokenCount, 2);
    EXPECT_EQ(p.aftToken.str(), ": ");
    EXPECT_EQ(p.printCommand.str(), "lp -d (PRINTER)");

    setSettings({{"PrinterQueueForeToken", "<<: >>"}, {"PrinterQueueAftToken", "<>"},
                 {"PrinterQueueForeTokenCount", "seven"}});
    p = QueueDiscovery::Configured(*m_profile);
    EXPECT_EQ(p.foreToken.str(), ": ");
    EXPECT_EQ(p.aftToken.str(), "");
    EXPECT_EQ(p.foreTokenCount, 2);
}

// A queue name that a shell would read as more than a word reaches the
// print command as one quoted word: running the port's command prints the
// name and runs nothing else. Where the template quotes the name's spot
// itself, such a name gets no port at all.
TEST_F(ProfileFixture, ConfiguredListingWithANameThatNeedsQuoting) {
    const std::string marker = m_dir.file("injected");
    const std::string evil =
        "a;b $(touch " + marker + ") `touch " + marker + "` it's \"q\" \\ end";
    const struct {
        const char* templ;
        bool evilGetsAPort;
    } cases[] = {{"printf '[%s]' (PRINTER)", true},
                 {"printf '[%s]' \"(PRINTER)\"", false},
                 {"printf '[%s]' '(PRINTER)'", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        m_profile->SetGroup("ports");
        for (const std::string& p : ports()) m_profile->DeleteKey(p.substr(0, p.find('=')));
        setSettings({{"OverrideNormalProcedure", "TRUE"},
                     {"PrinterQueueCommand",
                      "printf '%s|\\n' plain " + std::string(ShellQuote(evil).str())},
                     {"PrinterQueueForeToken", "<>"},
                     {"PrinterQueueForeTokenCount", "0"},
                     {"PrinterQueueAftToken", "<|>"},
                     {"PrintCommand", c.templ}});
        QueueDiscovery(*m_profile).Run();

        m_profile->SetGroup("ports");
        ListingOutcome plain = ListingCommand::Run(m_profile->ReadKey("plain"), false);
        ASSERT_EQ(plain.lines.size(), 1u);
        EXPECT_EQ(plain.lines[0].str(), "[plain]");
        String command = m_profile->ReadKey(String(evil));
        if (!c.evilGetsAPort) {
            EXPECT_TRUE(command.IsEmpty()) << command.str();
            continue;
        }
        ASSERT_FALSE(command.IsEmpty()) << "ports: " << ::testing::PrintToString(ports());
        ListingOutcome run = ListingCommand::Run(command, false);
        ASSERT_TRUE(run.succeeded) << command.str();
        ASSERT_EQ(run.lines.size(), 1u) << command.str();
        EXPECT_EQ(run.lines[0].str(), "[" + evil + "]");
        EXPECT_FALSE(std::filesystem::exists(marker)) << command.str();
    }
}

bool isAlive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    if (text.empty()) return false;
    std::size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

// A killed process that is not our child dies asynchronously (its new
// parent reaps it): give the kernel a moment, never a minute.
bool endsSoon(pid_t pid) {
    for (int i = 0; i < 200 && isAlive(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !isAlive(pid);
}

pid_t readPid(const std::string& path) {
    std::ifstream in(path);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

TEST_F(ProfileFixture, ListingRunnerStatusOutputAndLocale) {
    ListingOutcome ok = ListingCommand::Run("printf 'one\\ntwo'", false);
    EXPECT_TRUE(ok.succeeded);
    ASSERT_EQ(ok.lines.size(), 2u);
    EXPECT_EQ(ok.lines[0].str(), "one\n");
    EXPECT_EQ(ok.lines[1].str(), "two");

    ListingOutcome failed = ListingCommand::Run("echo partial; exit 3", false);
    EXPECT_FALSE(failed.succeeded);
    ASSERT_EQ(failed.lines.size(), 1u);  // kept: the last procedure's lines are examined
    EXPECT_EQ(failed.lines[0].str(), "partial\n");

    ListingOutcome missing = ListingCommand::Run("/nonexistent/kestrel-lister 2>/dev/null", false);
    EXPECT_FALSE(missing.succeeded);
    EXPECT_TRUE(missing.lines.empty());

    // Far more output than any listing: ended, and counted as failed.
    ListingOutcome flood = ListingCommand::Run(
        "head -c " + std::to_string(ListingCommand::OutputLimit + 1) + " /dev/zero; exit 0", false);
    EXPECT_FALSE(flood.succeeded);

    ListingOutcome plain, users;
    {
        testfiles::ScopedEnv lcAll("LC_ALL", "fr_FR.UTF-8");
        plain = ListingCommand::Run("printf '%s' \"$LC_ALL\"", true);
        users = ListingCommand::Run("printf '%s' \"$LC_ALL\"", false);
    }
    ASSERT_EQ(plain.lines.size(), 1u);
    EXPECT_EQ(plain.lines[0].str(), "C");
    ASSERT_EQ(users.lines.size(), 1u);
    EXPECT_EQ(users.lines[0].str(), "fr_FR.UTF-8");
}

// A lister's complaints stay with its outcome, as much of them as the
// error limit holds, instead of going through to the terminal.
TEST_F(ProfileFixture, ListingErrorsStayWithTheOutcome) {
    CapturedStderr terminal;
    ASSERT_TRUE(terminal.IsCapturing());
    ListingOutcome failed = ListingCommand::Run(
        "echo 'device for a: b'; echo 'lister: Scheduler is not running.' >&2; exit 1", false);
    ListingOutcome chatty = ListingCommand::Run(
        "head -c " + std::to_string(ListingCommand::ErrorLimit + 100) +
            " /dev/zero | tr '\\0' e >&2; echo 'q:'",
        false);
    ListingOutcome missing = ListingCommand::Run("/nonexistent/kestrel-lister", false);
    EXPECT_EQ(terminal.Text(), "");

    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.errors.str(), "lister: Scheduler is not running.\n");
    ASSERT_EQ(failed.lines.size(), 1u);
    EXPECT_EQ(failed.lines[0].str(), "device for a: b\n");
    EXPECT_EQ(failed.ending.str(), "exited with status 1");

    EXPECT_TRUE(chatty.succeeded);  // a complaint beyond the limit is dropped, not fatal
    EXPECT_EQ(chatty.errors.str(), std::string(ListingCommand::ErrorLimit, 'e'));
    ASSERT_EQ(chatty.lines.size(), 1u);
    EXPECT_EQ(chatty.lines[0].str(), "q:\n");

    EXPECT_FALSE(missing.succeeded);
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_NE(missing.errors.str().find("/nonexistent/kestrel-lister"), std::string::npos)
        << missing.errors.str();
}

TEST_F(ProfileFixture, ListingThatOutlivesTheBoundIsEndedWithEverythingItStarted) {
    ListingCommand::SetTimeLimit(kShortBound);
    const std::string pidFile = m_dir.file("child.pid");

    // A lister that never ends, with a child of its own in the background
    // that keeps the pipe open.
    ListingOutcome hung = ListingCommand::Run(
        "sleep 60 & echo $! > " + pidFile + "; echo started; sleep 60", false);
    EXPECT_FALSE(hung.succeeded);
    ASSERT_EQ(hung.lines.size(), 1u);
    EXPECT_EQ(hung.lines[0].str(), "started\n");
    pid_t background = readPid(pidFile);
    ASSERT_GT(background, 0);
    EXPECT_TRUE(endsSoon(background));

    // A lister that succeeds but leaves a child behind: the child is ended.
    ListingOutcome leaves = ListingCommand::Run(
        "sleep 60 >/dev/null 2>&1 & echo $! > " + pidFile + "; echo done", false);
    EXPECT_TRUE(leaves.succeeded);
    background = readPid(pidFile);
    ASSERT_GT(background, 0);
    EXPECT_TRUE(endsSoon(background));
}

TEST_F(ProfileFixture, DiscoveryCountsAListingThatHangsAsFailed) {
    ListingCommand::SetTimeLimit(kShortBound);
    setSettings({{"OverrideNormalProcedure", "TRUE"},
                 {"PrinterQueueCommand", "echo 'late|'; sleep 60"},
                 {"PrinterQueueForeToken", "<>"},
                 {"PrinterQueueForeTokenCount", "0"},
                 {"PrinterQueueAftToken", "<|>"}});
    // The BSD listers are answered as failed without running, so that the
    // machine's own scheduler is never asked.
    std::vector<std::string> commands;
    std::vector<bool> results;
    QueueDiscovery discovery(*m_profile, [&](const ListingProcedure& p) {
        commands.push_back(p.command.str());
        ListingOutcome outcome;
        if (!p.plainLocale) outcome = ListingCommand::Run(p.command, p.plainLocale);
        results.push_back(outcome.succeeded);
        return outcome;
    });
    discovery.Run();
    ASSERT_EQ(commands.size(), 4u) << "a hung listing must not end the search";
    EXPECT_EQ(results, (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(ports(), (std::vector<std::string>{"late=lp -d late"}));
}

}  // namespace
