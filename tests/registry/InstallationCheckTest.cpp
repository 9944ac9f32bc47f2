/*
 * Checks what isXPPATH answers and reports for good and bad values of XPPATH. The answer is state
 * shared by the whole process, so the fixture resets it around each test, and a test that changes
 * the installation halfway needs another reset before the change shows. The fixture's reporter
 * collects each message in `reports`; without a reporter the message goes to standard error. The
 * argument of isXPPATH decides whether a failure is reported or only returned.
 */
#include "registry/InstallationCheck.hpp"

#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace {

struct Report {
    int text;
    int title;
    std::vector<String> args;
};

class InstallationCheckTest : public testing::Test {
protected:
    void SetUp() override {
        installation_check_detail::reset();
        setInstallationCheckReporter([this](int t, int title, const std::vector<String>& a) {
            reports.push_back({t, title, a});
        });
    }
    void TearDown() override {
        // The reporter captures `this`, so it must be gone before the fixture is destroyed; a
        // later check would otherwise write into a dead `reports`.
        setInstallationCheckReporter({});
        installation_check_detail::reset();
    }
    testfiles::TempDir dir;
    std::vector<Report> reports;
};

}  // namespace

TEST_F(InstallationCheckTest, MissingProfileWarnsOnEveryCallThatAsks) {
    testfiles::ScopedEnv xppath("XPPATH", dir.file("xprinter"));
    std::filesystem::create_directories(dir.file("xprinter"));
    EXPECT_FALSE(isXPPATH(false));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(isXPPATH(true));
    // The repeated call must warn again although the answer is already known: three calls, one of
    // them silent, give two reports.
    EXPECT_FALSE(isXPPATH(true));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, 1014);
    EXPECT_EQ(reports[0].title, 1035);
    EXPECT_EQ(reports[0].args, std::vector<String>{String(dir.file("xprinter"))});
}

TEST_F(InstallationCheckTest, TheAnswerIsRememberedForTheProcess) {
    testfiles::ScopedEnv xppath("XPPATH", dir.file("xprinter"));
    EXPECT_FALSE(isXPPATH(false));
    testfiles::writeFile(dir.file("xprinter/Xpdefaults"), "[windows]\n");
    EXPECT_FALSE(isXPPATH(false));  // made after the first check: not noticed

    // Forgets the remembered false, so the file written above is now found. The true answer then
    // sticks in the same way and outlives the removal of the file.
    installation_check_detail::reset();
    EXPECT_TRUE(isXPPATH(true));
    std::filesystem::remove(dir.file("xprinter/Xpdefaults"));
    EXPECT_TRUE(isXPPATH(true));
    EXPECT_TRUE(reports.empty());
}

TEST_F(InstallationCheckTest, UnsetXppathIsNoInstallation) {
    testfiles::ScopedEnv xppath("XPPATH", std::nullopt);
    EXPECT_FALSE(isXPPATH(true));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].text, 1072);
    // An unset variable still gives one argument, not an empty list.
    EXPECT_EQ(reports[0].args, std::vector<String>{String("")});
}

// Each way XPPATH can miss the installation has its own message, on the
// error box and on standard error.
TEST_F(InstallationCheckTest, TheMessageNamesWhatIsWrongWithXppath) {
    testfiles::writeFile(dir.file("xprinter/Xpdefaults"), "[windows]\n");
    std::filesystem::create_directories(dir.file("empty"));
    struct Case { const char* what; std::string xppath; int text; std::string line; };
    const std::vector<Case> cases = {
        {"the profile instead of its directory", dir.file("xprinter/Xpdefaults"), 1071,
         "\"" + dir.file("xprinter/Xpdefaults") + "\" (XPPATH) is not a directory"},
        {"no such directory", dir.file("missing"), 1070,
         "the directory \"" + dir.file("missing") + "\" (XPPATH) does not exist"},
        {"below a file", dir.file("xprinter/Xpdefaults/sub"), 1070, "does not exist"},
        {"a directory without a profile", dir.file("empty"), 1014,
         "no printer-defaults file Xpdefaults in the directory \"" + dir.file("empty") + "\""},
    };
    for (const Case& c : cases) {
        testfiles::ScopedEnv xppath("XPPATH", c.xppath);
        // Without this reset every case after the first would get the answer remembered for an
        // earlier path.
        installation_check_detail::reset();
        reports.clear();
        EXPECT_FALSE(isXPPATH(true)) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].text, c.text) << c.what;
        EXPECT_EQ(reports[0].title, 1035) << c.what;
        EXPECT_EQ(reports[0].args, std::vector<String>{String(c.xppath)}) << c.what;

        // With no reporter set, the same failure is asked for again, without a reset, and must
        // come out on standard error.
        setInstallationCheckReporter({});
        testing::internal::CaptureStderr();
        EXPECT_FALSE(isXPPATH(true)) << c.what;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(err.find("Xpdefaults/Xpdefaults"), std::string::npos) << c.what << ": " << err;
        // SetUp runs once per test, not per case, so the reporter is put back here for the next
        // case's count of reports.
        setInstallationCheckReporter([this](int t, int title, const std::vector<String>& a) {
            reports.push_back({t, title, a});
        });
    }
}
