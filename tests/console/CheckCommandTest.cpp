// The configuration check: a configuration seeded with one problem of each
// kind, each problem alone, the demo configuration, and the built program.

#include "console/ConfigurationCheck.hpp"
#include "platform/osl/Process.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestDirs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The outlines (.pfb) are taken from the X11 directory and the metrics (.afm) from the urw-base35
// one; installFont pairs them by their common base name.
const char* const kUrwFonts = "/usr/share/fonts/type1/urw-base35";
const char* const kX11Type1 = "/usr/share/fonts/X11/Type1";

// Looks for the one outline and metrics pair that buildClean copies. The tests that call
// buildClean skip without it, because fs::copy_file throws when its source is missing.
bool haveFonts() {
    return fs::exists(std::string(kX11Type1) + "/NimbusSans-Regular.pfb") &&
           fs::exists(std::string(kUrwFonts) + "/NimbusSans-Regular.afm");
}

// Every name under dir with what it holds: a link's target, a file's bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // Keyed by path, so two snapshots compare with == whatever order the directory iterator gives.
    // An added or removed name, a retargeted link and changed bytes make them differ; times and
    // permissions don't.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string path = e.path().string();
        // Links must be picked out first: is_regular_file() follows a link, so a live one would be
        // stored as its target's bytes and a dead one would end up as "(directory)".
        if (e.is_symlink())
            out[path] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            out[path] = testfiles::readFile(path);
        else
            out[path] = "(directory)";
    }
    return out;
}

// A clean configuration: one printer on a port whose program is there, a
// real driver, a catalogue entry for it, one installed font with its
// metrics and a matching fonts.dir, and its psstd.fonts entry.
const char* const kCleanProfile =
    "[windows]\n"
    "device=Good,GOOD PostScript,lp0\n"
    "\n"
    "[devices]\n"
    "Good=GOOD PostScript,lp0\n"
    "\n"
    "[ports]\n"
    "default_queue=lp\n"
    "lp0=cat >/dev/null\n"
    "\n"
    "[other-devices]\n"
    "Kestrel LaserWriter 600=GOOD PostScript,default_queue\n";

// One problem of each kind; the default printer's port differs (a missing
// default printer is the table's: the two exclude each other).
const char* const kSeededProfile =
    "[windows]\n"
    "device=Good,GOOD PostScript,lp1\n"                   // 2: default-port-differs
    "\n"
    "[devices]\n"
    "Good=GOOD PostScript,lp0\n"
    "NoDriver=GONE PostScript,lp0\n"                      // 6: driver-missing
    "Unusable=NOTPPD PostScript,lp0\n"                    // 7: driver-unreadable
    "NoPort=GOOD PostScript,nowhere\n"                    // 8: port-no-command
    "NoProgram=GOOD PostScript,missing\n"
    "Twin=GOOD PostScript,lp0\n"                          // 10: printer-duplicate
    "Slots=SLOTS PostScript,lp0\n"
    "\n"
    "[ports]\n"
    "default_queue=lp\n"
    "lp0=cat >/dev/null\n"
    "lp1=cat >/dev/null\n"
    "missing=kestrel-no-such-program -d x\n"              // 17: port-program-missing
    "\n"
    "[SLOTS,PostScript,lp0]\n"
    "PPD_PageSize=EnvDL\n"                                // 20: setup-constraint
    "PPD_InputSlot=Upper\n"
    "PPD_Stapling=Saddle\n"                               // 22: setup-option-unknown
    "\n"
    "[other-devices]\n"
    "Kestrel LaserWriter 600=GOOD PostScript,default_queue\n"
    "Vanished Printer=VANISHED PostScript,default_queue\n";  // 26: catalogue-driver-missing

// Builds a configuration on disk and runs the check on it within the test process. The using
// declarations make the inherited helpers public here, because the seeding lambdas of the
// single-problem test reach them through a ConfigurationCheckTest&, as they do the helpers defined
// below.
class ConfigurationCheckTest : public PrivateInstallation {
public:
    using PrivateInstallation::driverDir;
    using PrivateInstallation::systemProfile;
    using PrivateInstallation::writeProfile;
    std::string xppath() const { return dir.file("xprinter"); }
    std::string fontDir() const { return dir.file("fonts"); }

    // Takes a fixture from the test data under a new file name. fs::copy_file throws if the target
    // exists, so a name can be installed once per build of the configuration.
    void copyDriver(const std::string& fixture, const std::string& name) const {
        fs::create_directories(driverDir());
        fs::copy_file(testfiles::testData(fixture), driverDir() + "/" + name);
    }
    // For driver files whose few bytes are best seen in the test itself, such as text that is no
    // PPD or an empty file.
    void writeDriver(const std::string& name, const std::string& text) const {
        fs::create_directories(driverDir());
        testfiles::writeFile(driverDir() + "/" + name, text);
    }
    // Installs a copy of a real Type 1 font and its metrics as key: the
    // files in the font directory, the links in the configuration.
    void installFont(const std::string& urw, const std::string& key) const {
        // create_directories accepts directories that are already there, so further fonts can be
        // installed beside the first. The copies and links below do throw if the key is already in
        // use.
        fs::create_directories(fontDir());
        fs::create_directories(xppath() + "/pssoftfonts");
        fs::create_directories(xppath() + "/fontmetrics/afm");
        fs::copy_file(std::string(kX11Type1) + "/" + urw + ".pfb", fontDir() + "/" + key + ".pfb");
        fs::copy_file(std::string(kUrwFonts) + "/" + urw + ".afm", fontDir() + "/" + key + ".afm");
        // Both links point at the copies in fontDir(), not at the system's fonts. A test can thus
        // delete a copy to leave its link dangling without touching anything outside its own
        // directory.
        fs::create_symlink(fontDir() + "/" + key + ".pfb", xppath() + "/pssoftfonts/" + key + ".pfb");
        fs::create_symlink(fontDir() + "/" + key + ".afm", xppath() + "/fontmetrics/afm/" + key + ".afm");
    }
    // Needs an empty installation, since the copies and links made here throw on names that exist.
    // installFont runs before fonts.dir is written because it creates the font directory. The
    // result must give no findings at all: the single-problem test asserts that before it seeds
    // each problem.
    void buildClean() const {
        writeProfile(kCleanProfile);
        copyDriver("registry/laser.PPD", "GOOD.PPD");
        installFont("NimbusSans-Regular", "sans");
        // The first line of fonts.dir is the number of entries that follow, here 1 for the one
        // font.
        testfiles::writeFile(fontDir() + "/fonts.dir",
                             "1\nsans.pfb -urw-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
        testfiles::writeFile(xppath() + "/psstd.fonts",
                             "# standard fonts\nsans, -urw-nimbus sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
    }
    // Starts from the clean state and then replaces the profile, fonts.dir and psstd.fonts as a
    // whole. The line numbers in the expected findings are positions in these texts, so adding or
    // removing a line here or in kSeededProfile means changing that table too.
    void buildSeeded() const {
        buildClean();
        writeProfile(kSeededProfile);
        copyDriver("jobsetup/SLOTS.PPD", "SLOTS.PPD");
        copyDriver("ppd/truncated.ppd", "BROKEN.PPD");        // line 9: ppd-syntax
        // The printer Unusable names this driver, so the problem is expected once, as
        // driver-unreadable at the printer's line in the profile, and not a second time as
        // ppd-unreadable for the file. JUNK.PS belongs to no printer and is expected as
        // ppd-unreadable at the file itself.
        writeDriver("NOTPPD.PPD", "This is no printer description.\n");
        writeDriver("JUNK.PS", "%!PS-Adobe-3.0\nshowpage\n");  // ppd-unreadable
        // A font whose file went, its links left behind.
        fs::create_symlink(fontDir() + "/gone.pfb", xppath() + "/pssoftfonts/gone.pfb");
        // Both links of the font are dead, yet a single font-link-dead is expected, placed at the
        // pssoftfonts link.
        fs::create_symlink(fontDir() + "/gone.afm", xppath() + "/fontmetrics/afm/gone.afm");
        testfiles::writeFile(fontDir() + "/fonts.dir",
                             "3\nsans.pfb -urw-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
        testfiles::writeFile(xppath() + "/psstd.fonts",
                             "# standard fonts\n"
                             "sans, -urw-nimbus sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
                             "gone, -urw-gone-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
                             "serif, -urw-serif-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");  // 4
    }

    // Reloads the profile first because tests rewrite it on disk between two checks of the same
    // process.
    std::vector<Finding> check() {
        reloadProfile();
        return CheckConfiguration();
    }
};

// One line per finding and an empty string for none. Comparing the result with "" therefore prints
// the unexpected findings when it fails, where a bare count would not.
std::string describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) out += f.Place() + ": " + f.kind + ": " + f.text + "\n";
    return out;
}

// What a finding must match exactly. A line of 0 stands for a finding about a whole file or link,
// such as JUNK.PS or gone.pfb, with no line to point at.
struct Expected {
    const char* kind;
    FindingSeverity severity;
    std::string file;
    std::size_t line;
};

// The built program run on the installation of the test.
ProcessResult runProgram(const std::vector<std::string>& args) {
    // The program's path goes in front as argv[0]; args holds only what follows it.
    std::vector<std::string> argv{KESTREL_ADMIN_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // The null input keeps the program from waiting on the terminal of the test run, and the limit
    // of 60 seconds ends a hanging one. Both streams are captured so that failure messages can
    // show them.
    return Process::Program(argv)
        .Input(ProcessInput::Null())
        .Output(ProcessStream::Capture())
        .Error(ProcessStream::Capture())
        .TimeLimit(std::chrono::milliseconds(60000))
        .Run();
}

TEST_F(ConfigurationCheckTest, FindsEachSeededProblemOnceWithItsPlaceAndWritesNothing) {
    if (!haveFonts()) GTEST_SKIP() << "the URW Type 1 fonts are not installed";
    buildSeeded();
    // Taken before the first check, and compared after the check in this process and again after
    // both program runs, so a write by either is caught.
    const auto before = snapshot(dir.path());
    const std::string profile = systemProfile();
    const std::string fonts = fontDir() + "/fonts.dir";
    const std::string psstd = xppath() + "/psstd.fonts";
    const FindingSeverity E = FindingSeverity::Error, W = FindingSeverity::Warning;
    // Fourteen findings, 4 of them errors and 10 warnings; the totals expected from the program
    // further down are these. The order of the rows doesn't matter, since findings are looked up
    // by kind, which works because each kind is seeded once.
    const std::vector<Expected> expected = {
        {"default-port-differs", W, profile, 2},
        {"driver-missing", E, profile, 6},
        {"driver-unreadable", E, profile, 7},
        {"port-no-command", E, profile, 8},
        {"port-program-missing", W, profile, 17},
        {"printer-duplicate", W, profile, 10},
        {"setup-constraint", W, profile, 20},
        {"setup-option-unknown", W, profile, 22},
        {"ppd-syntax", W, driverDir() + "/BROKEN.PPD", 9},
        {"ppd-unreadable", E, driverDir() + "/JUNK.PS", 0},
        {"catalogue-driver-missing", W, profile, 26},
        {"font-link-dead", W, xppath() + "/pssoftfonts/gone.pfb", 0},
        {"psstd-font-missing", W, psstd, 4},
        {"fonts-dir-count", W, fonts, 1},
    };

    const std::vector<Finding> findings = check();
    // The equal size together with exactly one finding per expected kind rules out extra findings
    // of other kinds.
    EXPECT_EQ(findings.size(), expected.size()) << describe(findings);
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.kind);
        const auto n = std::count_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == e.kind; });
        // An ASSERT and not an EXPECT: it leaves the test when the kind is absent, so the find_if
        // below can't return end() and be dereferenced.
        ASSERT_EQ(n, 1) << describe(findings);
        const Finding& f = *std::find_if(findings.begin(), findings.end(), [&](const Finding& x) { return x.kind == e.kind; });
        EXPECT_EQ(f.severity, e.severity);
        EXPECT_EQ(f.file, e.file);
        EXPECT_EQ(f.line, e.line);
        EXPECT_FALSE(f.text.empty());
    }
    // The texts name what they are about.
    auto text = [&](const char* kind) {
        // Dereferences without a test for end(). That holds for the kinds in the table, as the
        // loop above has already asserted that each is present.
        return std::find_if(findings.begin(), findings.end(), [&](const Finding& f) { return f.kind == kind; })->text;
    };
    EXPECT_NE(text("printer-duplicate").find("Twin"), std::string::npos);
    EXPECT_NE(text("printer-duplicate").find("Good"), std::string::npos);
    EXPECT_NE(text("setup-constraint").find("InputSlot is Upper"), std::string::npos);
    EXPECT_NE(text("port-program-missing").find("kestrel-no-such-program"), std::string::npos);
    // One error is enough for status 2, whatever the number of warnings beside it.
    EXPECT_EQ(CheckStatus(findings), 2);
    // Released before the comparison, so that a write made on release would show up in the
    // snapshot as well.
    XpDefaults::release();
    EXPECT_EQ(snapshot(dir.path()), before) << "the check changed a file";

    // The built program: the same findings as text lines and as JSON that
    // parses, with its exit status.
    ProcessResult text_run = runProgram({"check"});
    // The exit code means something only if the program ended by itself and not by a signal or the
    // time limit.
    ASSERT_EQ(text_run.ending, ProcessResult::Ending::Exited) << text_run.Describe();
    EXPECT_EQ(text_run.exitCode, 2) << text_run.output << text_run.error;
    // Each finding is searched for as a full line, made of place, severity and text. This doesn't
    // test the order of the lines; the comparison of the JSON output does.
    for (const Finding& f : findings)
        EXPECT_NE(text_run.output.find(f.Place() + ": " + SeverityName(f.severity) + ": " + f.text + "\n"),
                  std::string::npos)
            << text_run.output;
    EXPECT_NE(text_run.output.find("check: 4 errors, 10 warnings\n"), std::string::npos) << text_run.output;

    ProcessResult json_run = runProgram({"check", "--json"});
    EXPECT_EQ(json_run.exitCode, 2) << json_run.error;
    // Python's json module serves as an independent parser. The script checks the status and the
    // totals, then prints one line per finding with its fields joined by "|". A failed assert or
    // invalid JSON ends it with a non-zero status, which Succeeded() reports. The "or 0" turns a
    // null line into 0, the value Finding uses for no line.
    const char* const reader =
        "import json, sys\n"
        "d = json.load(sys.stdin)\n"
        "assert d['status'] == 2 and d['errors'] == 4 and d['warnings'] == 10, d\n"
        "for f in d['findings']:\n"
        "    print('%s|%s|%s|%s|%s' % (f['kind'], f['severity'], f['file'], f['line'] or 0, f['text']))\n";
    ProcessResult parsed = Process::Program({"python3", "-c", reader})
                               .Input(ProcessInput::Buffer(json_run.output))
                               .Output(ProcessStream::Capture())
                               .Error(ProcessStream::Capture())
                               .Run();
    ASSERT_TRUE(parsed.Succeeded()) << parsed.Describe() << parsed.error << json_run.output;
    // Built in the order of findings, while the script prints in the order of the JSON array. The
    // equality below thus covers the order as well as every field, between two separate processes.
    std::string fromCheck;
    for (const Finding& f : findings)
        fromCheck += f.kind + "|" + SeverityName(f.severity) + "|" + f.file + "|" + std::to_string(f.line) + "|" +
                     f.text + "\n";
    EXPECT_EQ(parsed.output, fromCheck);
    EXPECT_EQ(snapshot(dir.path()), before) << "the program's check changed a file";
}

// One row of the single-problem test: seed changes a clean configuration so that exactly one
// finding of this kind results. The status is 2 where that finding is an error and 1 where it is a
// warning.
struct ProblemCase {
    const char* what;
    const char* kind;  // the one finding expected
    int status;
    std::function<void(ConfigurationCheckTest&)> seed;
};

// Replaces the first occurrence only. If from doesn't occur, the text comes back unchanged; a case
// with a mistyped pattern then fails for having no finding, rather than passing by accident.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST_F(ConfigurationCheckTest, EachProblemAloneIsFoundOnceWithItsStatus) {
    if (!haveFonts()) GTEST_SKIP() << "the URW Type 1 fonts are not installed";
    const std::string clean = kCleanProfile;
    // Builds a seed that rewrites the clean profile with one replacement. The inner lambda
    // captures copies, because from and to are parameters of the outer one and are gone by the
    // time the seed runs.
    auto profileWith = [clean](std::string from, std::string to) {
        return [clean, from, to](ConfigurationCheckTest& t) { t.writeProfile(replaced(clean, from, to)); };
    };
    const ProblemCase cases[] = {
        {"a printer whose driver has no file", "driver-missing", 2,
         profileWith("Good=GOOD PostScript,lp0", "Good=GOOD PostScript,lp0\nOther=NONE PostScript,lp0")},
        {"a printer whose driver file is no PPD", "driver-unreadable", 2,
         [](ConfigurationCheckTest& t) {
             // The printer names the driver TEXT and the file is TEXT.PS, so a .PS file counts as
             // the driver's file too: the finding is driver-unreadable, not driver-missing.
             t.writeDriver("TEXT.PS", "just text\n");
             t.writeProfile(replaced(kCleanProfile, "Good=GOOD PostScript,lp0",
                                     "Good=GOOD PostScript,lp0\nOther=TEXT PostScript,lp0"));
         }},
        {"a printer on a port without a command", "port-no-command", 2,
         profileWith("lp0=cat >/dev/null", "lp0=")},
        {"a port whose program is not on the search path", "port-program-missing", 1,
         profileWith("lp0=cat >/dev/null", "lp0=/nonexistent/bin/lp -d lp0")},
        {"a default printer that does not exist", "default-missing", 2,
         profileWith("device=Good,GOOD PostScript,lp0", "device=Gone,GOOD PostScript,lp0")},
        {"a default printer stored with another port", "default-port-differs", 1,
         profileWith("device=Good,GOOD PostScript,lp0", "device=Good,GOOD PostScript,lp9")},
        {"two printers on one driver and port", "printer-duplicate", 1,
         profileWith("Good=GOOD PostScript,lp0", "Good=GOOD PostScript,lp0\nTwin=GOOD PostScript, lp0")},
        {"a stored option the PPD does not have", "setup-option-unknown", 1,
         profileWith("[ports]", "[GOOD,PostScript,lp0]\nPPD_NoSuchOption=On\n\n[ports]")},
        {"stored choices the constraints forbid", "setup-constraint", 1,
         [](ConfigurationCheckTest& t) {
             // The profile stores three choices for the printer Slots. Their options must exist in
             // SLOTS.PPD, as an unknown one would bring a setup-option-unknown finding and break
             // the count of one.
             t.copyDriver("jobsetup/SLOTS.PPD", "SLOTS.PPD");
             t.writeProfile(replaced(replaced(kCleanProfile, "Good=GOOD PostScript,lp0",
                                              "Good=GOOD PostScript,lp0\nSlots=SLOTS PostScript,lp0"),
                                     "[ports]",
                                     "[SLOTS,PostScript,lp0]\nPPD_PageSize=Env10\nPPD_InputSlot=Manual\n"
                                     "PPD_Duplex=DuplexTumble\n\n[ports]"));
         }},
        {"a driver file with a line that is no statement", "ppd-syntax", 1,
         [](ConfigurationCheckTest& t) {
             // The header makes this a PPD, so the stray third line is only a warning. No printer
             // uses the driver; files in the driver directory are checked all the same.
             t.writeDriver("STRAY.PPD", "*PPD-Adobe: \"4.3\"\n*NickName: \"Stray\"\nstray text\n");
         }},
        {"a driver file that is no PPD", "ppd-unreadable", 2,
         [](ConfigurationCheckTest& t) { t.writeDriver("EMPTY.PPD", ""); }},
        {"a catalogue entry without a driver file", "catalogue-driver-missing", 1,
         profileWith("[other-devices]\n", "[other-devices]\nGone=GONE PostScript,default_queue\n")},
        {"an installed font whose metric link leads nowhere", "font-link-dead", 1,
         [](ConfigurationCheckTest& t) {
             // Only the metrics go; the outline and its link stay. The psstd.fonts entry for sans
             // must not be reported along with the dead link.
             fs::remove(t.fontDir() + "/sans.afm");
         }},
        {"a psstd.fonts entry without an installed font", "psstd-font-missing", 1,
         [](ConfigurationCheckTest& t) {
             // Covers the parsing of names too. The blanks around mono must not hide it or split
             // it into something else, and the commented entry old must be passed over; counting
             // it would give two findings.
             testfiles::writeFile(t.xppath() + "/psstd.fonts",
                                  "sans, -urw-nimbus sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
                                  "  mono , -urw-mono-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
                                  "# old, -urw-old-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
         }},
        {"a fonts.dir that counts fewer entries than it holds", "fonts-dir-count", 1,
         [](ConfigurationCheckTest& t) {
             // The opposite of the seeded configuration: there the count is too high (3 for 1
             // entry), here it is too low (0 for 1 entry).
             testfiles::writeFile(t.fontDir() + "/fonts.dir", "0\nsans.pfb -urw-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-1\n");
         }},
        {"an installation without a printer-defaults file", "installation", 2,
         [](ConfigurationCheckTest& t) { fs::remove(t.systemProfile()); }},
    };
    for (const ProblemCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from nothing, so one case can't leave drivers, links or profile
        // sections to the next, and buildClean doesn't run into existing files.
        fs::remove_all(xppath());
        fs::remove_all(fontDir());
        buildClean();
        // Proves the baseline before seeding, so the single finding afterwards can only come from
        // the seed. A failure here ends the whole test, including the cases still to come.
        ASSERT_EQ(describe(check()), "") << "the clean configuration is not clean";
        c.seed(*this);
        const std::vector<Finding> findings = check();
        ASSERT_EQ(findings.size(), 1u) << describe(findings);
        EXPECT_EQ(findings[0].kind, c.kind) << describe(findings);
        EXPECT_EQ(CheckStatus(findings), c.status);
        XpDefaults::release();
    }
}

// Uses the configuration from the source tree instead of buildClean, so it needs no installed
// fonts and doesn't skip.
TEST_F(ConfigurationCheckTest, TheDemoConfigurationIsClean) {
    fs::copy(KestrelSourceDir() + "/demo/xprinter", xppath(), fs::copy_options::recursive);
    const std::vector<Finding> findings = check();
    EXPECT_EQ(describe(findings), "");
    EXPECT_EQ(CheckStatus(findings), 0);
    XpDefaults::release();

    ProcessResult run = runProgram({"check"});
    EXPECT_EQ(run.exitCode, 0) << run.Describe() << run.error;
    // Compared as a whole, so any further line on standard output fails the test.
    EXPECT_EQ(run.output, "check: no problems found\n");
}

// An empty result means that no program name can be read off the first word, not that the command
// is wrong. "lp -d lp0" gives "lp", but "LANG=C lp -d x" gives "" although the shell would run lp,
// and quotes, expansions, globs and operators in the first word do the same.
TEST(PortProgram, TakesTheFirstWordOnlyWhereTheShellWouldRunIt) {
    const struct {
        const char* what;
        const char* command;
        const char* program;
    } cases[] = {
        {"a program and its arguments", "lp -d lp0", "lp"},
        {"blanks before a path", " \t/usr/bin/lpr -P x", "/usr/bin/lpr"},
        {"a program alone", "cat", "cat"},
        {"a builtin runs no program of that name", "exec lp -d x", ""},
        {"a reserved word", "if true; then lp; fi", ""},
        {"an assignment before the program", "LANG=C lp -d x", ""},
        {"a quoted program name", "\"lp\" -d x", ""},
        {"an expansion", "$HOME/bin/print -d x", ""},
        {"a redirection in the first word", "cat>/dev/null", ""},
        {"a pipe in the first word", "lp|cat", ""},
        {"a sub-shell", "(lp -d x)", ""},
        {"a glob", "/usr/bin/lp* -d x", ""},
        {"nothing", "  ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PortProgram(c.command), c.program) << c.what;
}

TEST(FindProgram, LooksUpNamesOnThePathAsTheRunnerStartsThem) {
    testfiles::TempDir dir;
    ASSERT_TRUE(dir.valid());
    testfiles::writeFile(dir.file("runs"), "#!/bin/sh\n");
    fs::permissions(dir.file("runs"), fs::perms::owner_all);
    testfiles::writeFile(dir.file("plain"), "text\n");
    fs::permissions(dir.file("plain"), fs::perms::owner_read | fs::perms::owner_write);
    // Directories normally carry execute permission, so a look at the permission bits alone would
    // take sub.d for a program.
    fs::create_directories(dir.file("sub.d"));
    // The leading directory doesn't exist, so the search has to go on past it to the next entry.
    // The system's own directories are left out, which is why sh must not be found.
    testfiles::ScopedEnv path("PATH", "/nonexistent:" + dir.path());
    EXPECT_EQ(Process::FindProgram("runs"), dir.file("runs"));
    // A name with a slash is taken as a path and comes back as it is, without a search.
    EXPECT_EQ(Process::FindProgram(dir.file("runs")), dir.file("runs"));
    EXPECT_EQ(Process::FindProgram("sh"), "") << "only PATH is searched";
    EXPECT_EQ(Process::FindProgram("plain"), "") << "not executable";
    EXPECT_EQ(Process::FindProgram("sub.d"), "") << "a directory is no program";
    EXPECT_EQ(Process::FindProgram("missing"), "");
}

}  // namespace
