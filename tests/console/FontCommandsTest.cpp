// The font and AFM subcommands on temporary configurations: real URW fonts,
// real Ghostscript where a run needs it, and the dialogs' lists printed and
// answered by the console driver.

#include "console/ConsoleMain.hpp"
#include "fonts/FontDialogsFixture.hpp"
#include "platform/printer/XpDefaults.hpp"
#include "support/PrivateX.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>

using namespace fontdlgtest;

namespace {

// The command's exit status and what it printed on standard output.
struct Result {
    int status;
    std::string out;
};

// Points descriptor 1 at a temporary file during the call, so output that bypasses the stdout
// stream is caught as well. Standard error is left alone and does not show up in the result.
Result run(std::vector<std::string> words) {
    std::vector<const char*> argv;
    // The pointers lead into the strings of words, which must stay unchanged until the command has
    // returned.
    for (const std::string& w : words) argv.push_back(w.c_str());
    // Text still buffered from before would otherwise be flushed into the capture and counted as
    // the command's output.
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(1);
    ::dup2(::fileno(capture), 1);
    const int status = RunConsoleCommand(static_cast<int>(argv.size()), argv.data());
    // This has to come before descriptor 1 is restored, or buffered output of the command would go
    // to the real standard output and be missing from the result.
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    // Descriptor 1 was a duplicate of this file's descriptor and shared its offset, which now
    // stands after the output.
    std::rewind(capture);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, capture)) > 0;) out.append(buffer, n);
    std::fclose(capture);
    return {status, out};
}

// Every file and link below dir with its content or target, for telling
// that a run changed nothing.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // Keyed by full path, so two snapshots compare equal when the same entries exist with the same
    // content.
    std::map<std::string, std::string> out;
    std::error_code ec;
    // The error_code forms do not throw: a directory that cannot be opened gives an empty map, and
    // an error on the way ends the walk with what was gathered so far.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        // The link test comes first because is_regular_file follows links: a link to a font would
        // be recorded with the font's content and a changed target could go unnoticed. The last
        // branch takes whatever is neither a link nor a regular file.
        if (it->is_symlink()) out[path] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) out[path] = testfiles::readFile(path);
        else out[path] = "dir";
    }
    return out;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

class FontCommands : public FontDialogTest {
protected:
    void SetUp() override {
        FontDialogTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself.
        if (IsSkipped()) return;
        // With just a heading in the file, tests can look for an entry after a newline and compare
        // the whole text once entries are gone.
        testfiles::writeFile(psstd(), "# installed fonts\n");
        // No X server unless a test starts one.
        m_display.emplace("DISPLAY", "");
    }
    // Optional so that a test can choose another display: emplace ends the old guard before it
    // makes the new one.
    std::optional<testfiles::ScopedEnv> m_display;
};

TEST_F(FontCommands, UpdateInstallsTheFontsAndPrintsTheLists) {
    PrivateX server;
    std::string error;
    if (!server.Start(error)) GTEST_SKIP() << "no private X server: " << error;
    m_display.emplace("DISPLAY", server.Display());
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");

    const Result r = run({"fonts", "update", fonts});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "Install Fonts")) << r.out;
    // With neither --yes nor --no the list is accepted as offered, and the output says so below
    // the font.
    EXPECT_TRUE(contains(r.out, "  sans.pfb (nimbus sans-medium-r-normal)\n  (taken as listed)")) << r.out;
    // Fonts are linked, not copied: each link names the file in the user's folder.
    EXPECT_EQ(fs::read_symlink(fontLinks() + "/sans.pfb"), fs::path(fonts + "/sans.pfb"));
    EXPECT_EQ(fs::read_symlink(metricLinks() + "/sans.afm"), fs::path(fonts + "/sans.afm"));
    // The newline in front pins the entry to the start of a line; its name is the font file's
    // without the suffix.
    EXPECT_TRUE(contains(testfiles::readFile(psstd()), "\nsans, -")) << testfiles::readFile(psstd());
    std::string query;
    // Asks the running server itself, since the files cannot show whether its font path was
    // extended.
    server.RunClient({"xset", "q"}, query);
    EXPECT_TRUE(contains(query, fonts)) << query;
}

// --no takes no font of a list the user could shorten: nothing is linked;
// --dry-run shows the links and entries a run would make and changes no file.
TEST_F(FontCommands, NoInstallsNothingAndDryRunChangesNothing) {
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");

    // Both trees are recorded, because a real run writes to both: links and entries in the
    // configuration, fonts.dir in the font folder.
    const auto before = snapshot(config());
    const auto fontsBefore = snapshot(fonts);
    const Result dry = run({"fonts", "update", fonts, "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.out;
    EXPECT_EQ(snapshot(config()), before);
    EXPECT_EQ(snapshot(fonts), fontsBefore);
    EXPECT_TRUE(contains(dry.out, "would create the link " + fontLinks() + "/sans.pfb -> " + fonts + "/sans.pfb"))
        << dry.out;
    EXPECT_TRUE(contains(dry.out, "would create " + fonts + "/fonts.dir")) << dry.out;
    // The diff must follow its announcement directly, with the real path in both places.
    EXPECT_TRUE(contains(dry.out, "would change " + psstd() + "\n--- " + psstd())) << dry.out;
    EXPECT_TRUE(contains(dry.out, "\n+sans, -")) << dry.out;
    // DISPLAY is empty in this test, so the step is announced without a server to talk to.
    EXPECT_TRUE(contains(dry.out, "would put " + fonts + " on the X server's font path")) << dry.out;
    // The output may name the user's own paths, but not a path the dry run works with internally.
    EXPECT_FALSE(contains(dry.out, "kestrel-dry-run")) << "a private path leaked: " << dry.out;

    // Taking nothing is a valid answer, not a failure, hence status 0.
    const Result no = run({"fonts", "update", fonts, "--no"});
    EXPECT_EQ(no.status, 0) << no.out;
    EXPECT_TRUE(contains(no.out, "(none taken: --no)")) << no.out;
    // symlink_status looks at the link itself. Plain exists follows it and would also be false for
    // a link whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fontLinks() + "/sans.pfb")));
    EXPECT_FALSE(contains(testfiles::readFile(psstd()), "sans,"));
}

// Manage offers the installed fonts whose links are dead: taken as listed
// they go, with their entry; under --no they stay.
TEST_F(FontCommands, ManageRemovesDeadFontsUnlessNo) {
    // The targets do not exist, which makes both links dead. The links and the entry share the
    // name "gone", and that ties them together for the removal.
    fs::create_symlink("/nonexistent/gone.pfb", fontLinks() + "/gone.pfb");
    fs::create_symlink("/nonexistent/gone.afm", metricLinks() + "/gone.afm");
    testfiles::writeFile(psstd(), "# installed fonts\ngone, -urw-gone-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");

    // The order of the three runs matters: --no and --dry-run leave the font in place, so the
    // plain run at the end still finds something to remove.
    const Result kept = run({"fonts", "manage", "--no"});
    EXPECT_EQ(kept.status, 0) << kept.out;
    EXPECT_TRUE(contains(kept.out, "  gone.pfb\n  (none taken: --no)")) << kept.out;
    EXPECT_TRUE(fs::is_symlink(fontLinks() + "/gone.pfb"));

    const Result dry = run({"fonts", "manage", "--dry-run"});
    EXPECT_EQ(dry.status, 0) << dry.out;
    EXPECT_TRUE(contains(dry.out, "would remove the link " + fontLinks() + "/gone.pfb -> /nonexistent/gone.pfb"))
        << dry.out;
    EXPECT_TRUE(fs::is_symlink(fontLinks() + "/gone.pfb"));

    const Result removed = run({"fonts", "manage"});
    EXPECT_EQ(removed.status, 0) << removed.out;
    // The target never existed, so following the link would report false even before the removal;
    // the link itself has to be looked up.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fontLinks() + "/gone.pfb")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(metricLinks() + "/gone.afm")));
    // Just the entry goes; the heading stays byte for byte.
    EXPECT_EQ(testfiles::readFile(psstd()), "# installed fonts\n");
}

TEST_F(FontCommands, RefusesWhatItCannotWorkOn) {
    const std::string fonts = folder("fonts");
    // Status 2 marks a command line that is wrong in itself, status 1 a correct one that cannot be
    // carried out with this folder or configuration.
    const struct {
        const char* what;
        std::vector<std::string> line;
        std::optional<std::string> xppath;
        int status;
    } cases[] = {
        {"a directory that is not there", {"fonts", "update", fonts + "/missing"}, std::nullopt, 1},
        {"no directory", {"fonts", "update"}, std::nullopt, 2},
        {"no configuration", {"fonts", "update", fonts}, std::string(), 1},
        {"a configuration without its link directories", {"fonts", "manage"}, fonts, 1},
        {"manage takes no directory", {"fonts", "manage", fonts}, std::nullopt, 2},
        {"fonts commands list nothing", {"fonts", "manage", "--json"}, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        std::optional<testfiles::ScopedEnv> xppath;
        // The test is for presence, not content: a case without a value keeps the fixture's
        // configuration, one with a value replaces it until the end of this round.
        if (c.xppath) xppath.emplace("XPPATH", *c.xppath);
        EXPECT_EQ(run(c.line).status, c.status) << c.what;
    }
    // The folder started out empty, so any name in it would come from a command that was refused.
    EXPECT_EQ(namesIn(fonts), std::vector<std::string>{});
}

TEST(AfmCommands, NormalizeRewritesEachFileAndDryRunOnlyShowsIt) {
    testfiles::TempDir dir;
    const std::string afm = dir.file("font.afm"), other = dir.file("other.afm");
    const std::string sloppy = testfiles::readFile(testfiles::testData("afm/sloppy.afm"));
    const std::string expected = testfiles::readFile(testfiles::testData("afm/sloppy.expected.afm"));
    testfiles::writeFile(afm, sloppy);
    testfiles::writeFile(other, "not an AFM file\n");

    const Result dry = run({"afm", "normalize", "--dry-run", afm});
    EXPECT_EQ(dry.status, 0) << dry.out;
    EXPECT_EQ(testfiles::readFile(afm), sloppy);
    EXPECT_TRUE(contains(dry.out, "--- " + afm + "\n+++ " + afm + "\n@@ ")) << dry.out;
    // Nothing may be left beside the fonts either, such as a temporary file.
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"font.afm", "other.afm"}));

    // A file that fails does not stop the others; the failure is the status.
    const Result r = run({"afm", "normalize", other, afm});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(testfiles::readFile(afm), expected);
    EXPECT_EQ(testfiles::readFile(other), "not an AFM file\n");
    // Normalizing a file already in normal form has to succeed and leave it as it is.
    EXPECT_EQ(run({"afm", "normalize", afm}).status, 0);
    EXPECT_EQ(testfiles::readFile(afm), expected) << "normal form is stable";
}

TEST(AfmCommands, ReencodeRenumbersByTheFontsEncoding) {
    testfiles::TempDir dir;
    const std::string afm = dir.file("codes.afm");
    const std::string original = testfiles::readFile(testfiles::testData("afm/codes.afm"));
    testfiles::writeFile(afm, original);
    const std::string font = testfiles::testData("afm/codes.pfa");

    // A font that is not there is a failure of the work, status 1; leaving the font out, as in the
    // next run, is a wrong command line, status 2.
    EXPECT_EQ(run({"afm", "reencode", afm, dir.file("missing.pfa")}).status, 1);
    EXPECT_EQ(run({"afm", "reencode", afm}).status, 2);
    const Result r = run({"afm", "reencode", afm, font});
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string after = testfiles::readFile(afm);
    EXPECT_NE(after, original);
    // The font's encoding puts A at 65: its metrics line says so.
    EXPECT_TRUE(contains(after, "C 65 ;")) << after;
}
