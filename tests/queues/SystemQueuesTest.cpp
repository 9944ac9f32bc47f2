// Queue discovery against a real scheduler of the tests' own, with real
// listing programs and their real output.
#include "queues/ListingCommand.hpp"
#include "queues/QueueDiscovery.hpp"
#include "support/CapturedStderr.hpp"
#include "support/PrivateCups.hpp"
#include "support/ScopedGuards.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

const char* const kQueues[] = {"laser1", "ink_jet-2"};

class SystemQueuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_cups = new PrivateCups;
        std::string error;
        if (!s_cups->Start(error)) {
            s_startError = error;
            return;
        }
        for (const char* q : kQueues) {
            if (!s_cups->AddQueue(q, error)) {
                s_startError = error;
                return;
            }
        }
        s_cups->ExportServer();
    }
    static void TearDownTestSuite() {
        delete s_cups;  // stops the scheduler and removes its directory
        s_cups = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(s_startError.empty()) << "private scheduler: " << s_startError;
        ASSERT_TRUE(m_dir.valid());
        m_profile = std::make_unique<Config>(String(m_dir.file("Xpdefaults")));
    }
    void TearDown() override {
        m_profile.reset();
    }

    std::map<std::string, std::string> ports() {
        m_profile->SetGroup("ports");
        std::map<std::string, std::string> out;
        for (std::uint16_t i = 0; i < m_profile->GetKeyCount(); ++i)
            out[m_profile->GetKeyName(i).str()] = m_profile->ReadKey(i).str();
        return out;
    }

    static PrivateCups* s_cups;
    static std::string s_startError;
    testfiles::TempDir m_dir{"kestrel-queues"};
    std::unique_ptr<Config> m_profile;
};

PrivateCups* SystemQueuesTest::s_cups = nullptr;
std::string SystemQueuesTest::s_startError;

TEST_F(SystemQueuesTest, SystemVListingGivesOnePortPerQueueAndThePortPrints) {
    // A translated listing (" : " for ": ") would match nothing: the
    // built-in procedures must read the untranslated output.
    testfiles::ScopedEnv lcAll("LC_ALL", "fr_FR.UTF-8");
    QueueDiscovery(*m_profile).Run();
    EXPECT_EQ(ports(), (std::map<std::string, std::string>{{"laser1", "lp -d laser1"},
                                                             {"ink_jet-2", "lp -d ink_jet-2"}}));

    // The discovered command prints on the queue.
    if (std::string why; !s_cups->FiltersCanRun(why)) GTEST_SKIP() << "cannot print on this system: " << why;
    m_profile->SetGroup("ports");
    String command = m_profile->ReadKey("laser1") + " -t kestrel-test >/dev/null";
    std::string job = m_dir.file("job.txt");
    std::ofstream(job) << "hello from the queue test\n";
    ListingOutcome printed = ListingCommand::Run(command + " < " + job, false);
    ASSERT_TRUE(printed.succeeded) << command.str();
    const std::string out = s_cups->OutputFile("laser1");
    for (int i = 0; i < 300 && !(std::filesystem::exists(out) && std::filesystem::file_size(out) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(out)) << s_cups->ErrorLog();
    EXPECT_GT(std::filesystem::file_size(out), 0u) << s_cups->ErrorLog();
}

TEST_F(SystemQueuesTest, BsdListingsWhenTheConfiguredCommandFails) {
    m_profile->SetGroup("OrvoPrinter");
    m_profile->WriteKey("OverrideNormalProcedure", "TRUE");
    m_profile->WriteKey("PrinterQueueCommand", "kestrel-no-such-lister 2>/dev/null");

    // The configured command does not exist; the full-path lister answers.
    std::vector<std::string> commands;
    auto recordRealRuns = [&](const ListingProcedure& p) {
        commands.push_back(p.command.str());
        return ListingCommand::Run(p.command, p.plainLocale);
    };
    QueueDiscovery(*m_profile, recordRealRuns).Run();
    EXPECT_EQ(commands, (std::vector<std::string>{"kestrel-no-such-lister 2>/dev/null",
                                                  "/usr/sbin/lpc status"}));
    const std::map<std::string, std::string> bsd = {{"laser1", "lpr -P laser1"},
                                                    {"ink_jet-2", "lpr -P ink_jet-2"}};
    EXPECT_EQ(ports(), bsd);

    // The lister on the search path, when the full path fails.
    m_profile->SetGroup("ports");
    for (const auto& [name, command] : bsd) m_profile->DeleteKey(String(name));
    commands.clear();
    QueueDiscovery(*m_profile, [&](const ListingProcedure& p) {
        if (p.command == "/usr/sbin/lpc status") {
            commands.push_back(p.command.str());
            return ListingOutcome{};  // as if it could not be started
        }
        return recordRealRuns(p);
    }).Run();
    EXPECT_EQ(commands, (std::vector<std::string>{"kestrel-no-such-lister 2>/dev/null",
                                                  "/usr/sbin/lpc status", "lpc status"}));
    EXPECT_EQ(ports(), bsd);
}

TEST_F(SystemQueuesTest, NothingIsFoundWhenNoSchedulerAnswers) {
    // A socket where nothing listens: lpstat fails, and lpc lists nothing
    // but ends with status 0, which ends the search.
    m_profile->SetGroup("OrvoPrinter");
    m_profile->WriteKey("PrinterQueueCommand", "echo 'device for configured: x'");
    std::vector<std::string> commands;
    {
        testfiles::ScopedEnv server("CUPS_SERVER", m_dir.file("nobody.sock"));
        QueueDiscovery(*m_profile, [&](const ListingProcedure& p) {
            commands.push_back(p.command.str());
            return ListingCommand::Run(p.command + " 2>/dev/null", p.plainLocale);
        }).Run();
    }

    EXPECT_EQ(commands, (std::vector<std::string>{"lpstat -v", "/usr/sbin/lpc status"}));
    EXPECT_TRUE(ports().empty());
}

// The listers' own complaints do not reach the terminal: lpstat's stays
// with the outcome of its run, where the caller can show it.
TEST_F(SystemQueuesTest, ListersComplaintsStayWithTheirOutcome) {
    QueueDiscovery discovery(*m_profile);
    std::string printed;
    {
        testfiles::ScopedEnv server("CUPS_SERVER", m_dir.file("nobody.sock"));
        CapturedStderr terminal;
        ASSERT_TRUE(terminal.IsCapturing());
        discovery.Run();
        printed = terminal.Text();
    }

    EXPECT_EQ(printed, "");
    const auto& attempts = discovery.Attempts();
    ASSERT_EQ(attempts.size(), 2u);  // lpc lists nothing, with status 0
    EXPECT_EQ(attempts[0].command.str(), "lpstat -v");
    EXPECT_FALSE(attempts[0].outcome.succeeded);
    EXPECT_EQ(attempts[0].outcome.errors.str(), "lpstat: Scheduler is not running.\n");
    EXPECT_EQ(attempts[0].outcome.ending.str(), "exited with status 1");
    EXPECT_EQ(attempts[1].command.str(), "/usr/sbin/lpc status");
    EXPECT_TRUE(attempts[1].outcome.succeeded);
}

}  // namespace
