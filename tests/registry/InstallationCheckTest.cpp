#include "registry/InstallationCheck.hpp"

#include "profile/TestFiles.hpp"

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
        setInstallationCheckReporter({});
        installation_check_detail::reset();
    }
    testfiles::TempDir dir;
    std::vector<Report> reports;
};

}  // namespace

TEST_F(InstallationCheckTest, MissingProfileWarnsOnEveryCallThatAsks) {
    testfiles::ScopedEnv xppath("XPPATH", dir.file("xprinter"));
    EXPECT_FALSE(isXPPATH(false));
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(isXPPATH(true));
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
    EXPECT_EQ(reports[0].args, std::vector<String>{String("")});
}

TEST_F(InstallationCheckTest, DefaultReporterWritesToStandardError) {
    setInstallationCheckReporter({});
    testfiles::ScopedEnv xppath("XPPATH", dir.file("missing"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(isXPPATH(true));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(dir.file("missing")), std::string::npos);
}
