// The administration program as a user starts it: without a configuration,
// and without a display (it saves the dialog's picture and writes the
// profile as a closed dialog would).

#include "admin/XpDialogFixture.hpp"
#include "common/XpResId.hpp"

#include <QImage>

#include <array>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status = -1;
    std::string output;  // standard output and error
};

// Runs the program with the test's XPPATH and HOME, no display, and the
// extra environment settings and arguments given (already shell words);
// launcher, when given, starts the program (and may give it a display).
ProgramRun run(const std::string& settings, const std::string& arguments, const std::string& launcher = "") {
    const std::string exe = testfiles::buildDir() + "/programs/kestrel-admin";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + settings + " " +
                                launcher + " " + String(exe).GetBuffer() + " " + arguments + " 2>&1";
    ProgramRun r;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class AdminProgramTest : public XpDialogFixture {
protected:
    void SetUp() override {
        XpDialogFixture::SetUp();
        if (!std::filesystem::exists(testfiles::buildDir() + "/programs/kestrel-admin"))
            GTEST_SKIP() << "kestrel-admin is not built";
    }
};

TEST_F(AdminProgramTest, WithoutXppathItExplainsHowToSetUpAConfiguration) {
    const ProgramRun r = run("-u XPPATH", "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("XPPATH is not set"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("scripts/demo.sh"), std::string::npos) << r.output;
}

// Started from the desktop's menu (a display, nobody reading standard
// error) without a configuration, the program shows the reason in a box:
// a window titled "Printer Installation" comes up on the display, and the
// program waits in it until it is closed.
TEST_F(AdminProgramTest, WithoutXppathOnADisplayTheReasonIsShownInABox) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/xvfb-run")) << "the private X server (xvfb) is not installed";
    const std::string suppressions = testfiles::sourceDir() + "/tests/data/sanitizer/display-libraries.supp";
    // The launcher starts the program, looks for the box's window and
    // ends the program once it is seen.
    const std::string watch =
        "timeout 60 xvfb-run -a -s '-nolisten tcp -screen 0 1024x768x24' sh -c '"
        "\"$0\" & p=$!; i=0; while [ $i -lt 300 ]; do "
        "if xwininfo -root -tree | grep -q \"Printer Installation\"; then echo BOX-SHOWN; kill $p; wait $p; exit 0; fi; "
        "kill -0 $p 2>/dev/null || break; sleep 0.1; i=$((i+1)); done; kill $p 2>/dev/null; exit 1'";
    const ProgramRun r = run("-u XPPATH LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=\"" +
                                 ShellQuote(suppressions).str(),
                             "", watch);
    EXPECT_NE(r.output.find("BOX-SHOWN"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("XPPATH is not set"), std::string::npos) << r.output;
}

TEST_F(AdminProgramTest, WithoutDisplayItSavesThePictureAndWritesTheProfile) {
    // A stale catalogue entry: the start-up rebuilds the catalogue, and
    // the file gets the rebuilt one when the program ends.
    std::string text = testfiles::readFile(systemProfile());
    text += "Gone Driver=GONE PostScript,default_queue\n";
    testfiles::writeFile(systemProfile(), text);

    const struct {
        const char* settings;
        const char* arguments;
        std::string picture;
    } cases[] = {
        {"", "--picture ", dir.file("shots/admin.png")},
        // The default place: one per user, in the user's cache directory.
        {"XDG_CACHE_HOME=", "", dir.file("kestrel/kestrel-admin.png")},
    };
    std::filesystem::create_directories(dir.file("shots"));
    for (const auto& c : cases) {
        const std::string settings = std::string(c.settings) + (*c.settings ? ShellQuote(dir.path()).str() : "");
        const std::string arguments = *c.arguments ? std::string(c.arguments) + ShellQuote(c.picture).str() : "";
        const ProgramRun r = run(settings, arguments);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.picture), std::string::npos) << "where the picture is: " << r.output;
        const QImage picture(QString::fromStdString(c.picture));
        EXPECT_GT(picture.width(), 300) << c.picture;
        EXPECT_GT(picture.height(), 200) << c.picture;
    }
    EXPECT_EQ(fileKeys(systemProfile(), "other-devices"),
              (std::vector<String>{"Kestrel ColorJet 2400", "Kestrel LaserWriter 600", "Kestrel Office Duplex 900"}));
}

// Mistakes in starting the program get one clear message of our own.
TEST_F(AdminProgramTest, StartingMistakesAreExplained) {
    const struct {
        const char* what;
        std::string settings;
        std::string arguments;
        int status;
        const char* said;
    } cases[] = {
        {"--picture without a file name", "", "--picture", 2, "--picture needs the name of the file"},
        {"--picture followed by an option", "", "--picture --advanced", 2, "--picture needs the name of the file"},
        {"--list without XPPATH", "-u XPPATH", "--list", 1, "Set XPPATH to the printer configuration directory"},
        {"a display that cannot be opened", "DISPLAY=:97", "--picture " + ShellQuote(dir.file("a.png")).str(), 0,
         "kestrel-admin: the display :97 cannot be opened"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run(c.settings, c.arguments);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << c.what << ": " << r.output;
        EXPECT_EQ(r.output.find("qt.qpa"), std::string::npos) << c.what << ": the plugins' messages: " << r.output;
    }
}

TEST_F(AdminProgramTest, ASaveThatFailsIsReportedAndEndsTheProgramWithFailure) {
    // The start-up's catalogue rebuild changes the file; another program
    // keeps the profile's lock for longer than a save waits, so the save
    // at the end fails.
    std::string text = testfiles::readFile(systemProfile());
    text += "Gone Driver=GONE PostScript,default_queue\n";
    testfiles::writeFile(systemProfile(), text);
    const int lock = ::open((systemProfile() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(lock, F_SETLK, &fl), 0);
    const ProgramRun r = run("", "--picture " + ShellQuote(dir.file("admin.png")).str());
    ::close(lock);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(XpResString(1032).GetBuffer()), std::string::npos) << "the error box: " << r.output;
    EXPECT_NE(r.output.find("was not saved"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(systemProfile()), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("locked"), std::string::npos) << r.output;
    EXPECT_EQ(testfiles::readFile(systemProfile()), text);
}

// With a display, --picture saves the picture and does not run the dialog
// (which would wait for a user nobody plays here: the run would be cut off).
TEST_F(AdminProgramTest, WithADisplayPictureSavesThePictureInsteadOfRunningTheDialog) {
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/xvfb-run")) << "the private X server (xvfb) is not installed";
    const std::string picture = dir.file("admin.png");
    // Under the leak checker, what the display's libraries keep is theirs.
    const std::string suppressions = testfiles::sourceDir() + "/tests/data/sanitizer/display-libraries.supp";
    const ProgramRun r = run("LSAN_OPTIONS=\"${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=\"" + ShellQuote(suppressions).str(),
                             "--picture " + ShellQuote(picture).str(),
                             "timeout 60 xvfb-run -a -s '-nolisten tcp -screen 0 1024x768x24'");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("no display"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(picture), std::string::npos) << r.output;
    const QImage image(QString::fromStdString(picture));
    EXPECT_GT(image.width(), 300) << r.output;
    EXPECT_GT(image.height(), 200) << r.output;
}

// A picture file in a directory that does not exist (or under a file) is
// refused with the reason before anything is done: no directory is made and
// the profile is not touched.
TEST_F(AdminProgramTest, APictureInAMissingDirectoryIsRefused) {
    testfiles::writeFile(dir.file("plain"), "x");
    const std::string before = testfiles::readFile(systemProfile());
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } cases[] = {
        {"missing directory", dir.file("missing/deeper/admin.png"), dir.file("missing/deeper") + " does not exist"},
        {"file as directory", dir.file("plain/admin.png"), dir.file("plain") + " is not a directory"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = run("", "--picture " + ShellQuote(c.file).str());
        EXPECT_EQ(r.status, 1) << c.what << ": " << r.output;
        EXPECT_NE(r.output.find(c.reason), std::string::npos) << c.what << ": " << r.output;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
    EXPECT_EQ(testfiles::readFile(systemProfile()), before);
}

}  // namespace
