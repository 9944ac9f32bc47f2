/*
 * Checks GetLanguage against real profile files in a temporary tree. The user profile is looked at
 * first; the installation profile supplies the language when the user profile is there but leaves
 * it empty. A language that is found also replaces the application's International and its dialog
 * scale, while a failed lookup returns 0 and leaves both alone. The fixture redirects the
 * process-wide profile locations before a test writes its files and calls GetLanguage.
 */
#include "common/Language.hpp"

#include "platform/osl/OProfile.hpp"
#include "platform/toolkit/Application.hpp"
#include "support/TempDir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private user directory and a private program directory holding the
// installation's profile.
class LanguageTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tmp.valid());
        root = m_tmp.path();
        fs::create_directories(root / "user");
        fs::create_directories(root / "install");
        OProfile::setUserDirectory(String((root / "user").string()));
        Application::SetAppFileName(String((root / "install" / "kestrel-admin").string()));
        // No profile written below contains 7 or 33, so finding them after a lookup proves that
        // nothing was set.
        Application::SetAppInternational(International(7, 7));
        Application::SetDialogScaleX(33);
    }
    void TearDown() override {
        OProfile::setUserDirectory(String());
        Application::SetAppFileName(String());
        Application::SetDialogScaleX(0);
    }
    // The stream is a temporary, so the file is flushed and closed before the next statement reads
    // it.
    void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
    fs::path UserProfile() const { return root / "user" / ".tesselrc"; }
    fs::path InstallProfile() const { return root / "install" / "brenmarkrc"; }

    testfiles::TempDir m_tmp{"kestrel-language"};
    fs::path root;
};

TEST_F(LanguageTest, ProfileNamesFollowTheLocation) {
    char buffer[1024];
    ASSERT_TRUE(OProfile::getProfileName(buffer, sizeof buffer, "tessel", "?#\"Velmora 5.2\""));
    EXPECT_EQ(std::string(buffer), UserProfile().string());
    ASSERT_TRUE(OProfile::getProfileName(buffer, sizeof buffer, "brenmark", "/opt/suite/bin"));
    EXPECT_EQ(std::string(buffer), "/opt/suite/bin/brenmarkrc");
    // The full name has 25 characters and needs 26 bytes with its terminator. A buffer that is too
    // small gives false and an empty string, not a cut-off name.
    char tiny[8];
    EXPECT_FALSE(OProfile::getProfileName(tiny, sizeof tiny, "brenmark", "/opt/suite/bin"));
    EXPECT_EQ(tiny[0], '\0');
    EXPECT_FALSE(OProfile::getProfileName(buffer, sizeof buffer, "", "/x"));
}

TEST_F(LanguageTest, EmptyLanguageFallsBackToTheInstallationProfile) {
    // The 99 is a decoy: it would show up if the scale came from the user profile.
    Write(UserProfile(), "[User]\nLanguage=\n[International]\nDialogScaleX=99\n");
    Write(InstallProfile(), "[User]\nLanguage=49\n[International]\nDialogScaleX=-12\n");
    EXPECT_EQ(GetLanguage(), 49);
    EXPECT_EQ(Application::GetAppInternational().GetLanguage(), 49);
    EXPECT_EQ(Application::GetAppInternational().GetFormatLanguage(), 49);
    EXPECT_EQ(Application::GetDialogScaleX(), -12);  // read where the language was found
}

TEST_F(LanguageTest, LanguageWithoutInternationalGroupSetsScaleZero) {
    Write(UserProfile(), "[User]\nLanguage=1\n");
    Write(InstallProfile(), "[User]\nLanguage=49\n");
    EXPECT_EQ(GetLanguage(), 1);
    EXPECT_EQ(Application::GetAppInternational().GetLanguage(), 1);
    // The missing scale is stored as 0, so the 33 from SetUp does not survive.
    EXPECT_EQ(Application::GetDialogScaleX(), 0);
}

TEST_F(LanguageTest, NoLanguageChangesNothing) {
    struct Case {
        const char* user;  // null: no user profile
        const char* install;
    } cases[] = {
        {nullptr, "[User]\nLanguage=49\n"},     // fallback only behind a readable user profile
        {"[User]\nLanguage=german\n", nullptr}, // not a number
        {"[User]\n", nullptr},                  // empty, no installation profile
        {"[User]\nLanguage=\n", "[User]\nLanguage=\n"},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so files of the previous case must go first; removing a
        // missing file is no error.
        fs::remove(UserProfile());
        fs::remove(InstallProfile());
        if (c.user) Write(UserProfile(), c.user);
        if (c.install) Write(InstallProfile(), c.install);
        EXPECT_EQ(GetLanguage(), 0) << (c.user ? c.user : "(none)");
        EXPECT_EQ(Application::GetAppInternational().GetLanguage(), 7);
        EXPECT_EQ(Application::GetDialogScaleX(), 33);
    }
}

}  // namespace
