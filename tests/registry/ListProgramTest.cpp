// The administration program's listing on the demonstration installation.

#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using testfiles::readFile;
using testfiles::TempDir;
using testfiles::writeFile;

namespace {

// The exit code and the captured standard output of one command; a status of -1 means that there
// is no exit code.
struct ProgramRun {
    int status;
    std::string out;
};

// The command goes through the shell and only its standard output is captured, so a caller that
// wants the error messages adds 2>&1. The status stays -1 when the pipe cannot be opened or the
// shell does not exit normally.
ProgramRun run(const std::string& command) {
    ProgramRun r{-1, {}};
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // Appending by count keeps null bytes and a short last block: 5000 bytes of output arrive as
    // 4096 and then 904.
    std::size_t n = 0;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Closing waits for the command to end, so the output is read to its end first; a command
    // still writing could otherwise be cut off. The result is an encoded wait status, not the exit
    // code itself.
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Depends on the build directory; the tests check that the program exists and skip themselves when
// it does not.
std::string program() { return testfiles::buildDir() + "/programs/kestrel-admin"; }

}  // namespace

TEST(ListProgram, ListsTheDemoInstallationWithoutWritingIt) {
    std::string exe = program();
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "kestrel-admin is not built";
    TempDir dir;
    // The program works on a copy, so even a listing that wrote by mistake would leave the
    // demonstration files as they are.
    std::filesystem::copy(testfiles::sourceDir() + "/demo/xprinter", dir.file("xprinter"),
                          std::filesystem::copy_options::recursive);
    // An empty home directory keeps a private .Xpdefaults of the user running the tests from
    // changing the listing.
    std::filesystem::create_directories(dir.file("home"));
    std::string before = readFile(dir.file("xprinter/Xpdefaults"));

    // The assignments in front of the program set the variables for this one command only, and the
    // quotes keep a path with spaces in one piece.
    ProgramRun r = run("XPPATH='" + dir.file("xprinter") + "' HOME='" + dir.file("home") + "' '" + exe + "' --list");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Default printer: Laser : lp0=lp -d lp0\n"), std::string::npos) << r.out;
    // Searching for the whole block in one string checks the order of the printers and that
    // nothing stands between them, not just that each is listed.
    EXPECT_NE(r.out.find("Printers:\n"
                         "  Laser : lp0 (lp -d lp0)\n"
                         "  ColorJet : lp1 (lp -d lp1)\n"
                         "  Office : lp1 (lp -d lp1)\n"),
              std::string::npos)
        << r.out;
    // The driver line is expected only when the demonstration installation has that driver file.
    if (std::filesystem::exists(dir.file("xprinter/ppds/KESTREL_LASER.PPD"))) {
        EXPECT_NE(r.out.find("  Kestrel LaserWriter 600 (KESTREL_LASER)\n"), std::string::npos) << r.out;
    }
    EXPECT_EQ(readFile(dir.file("xprinter/Xpdefaults")), before);

    // This directory is never created. The run must fail with exit code 1 and name the path, which
    // is looked for in both output streams together.
    ProgramRun missing = run("XPPATH='" + dir.file("none") + "' HOME='" + dir.file("home") + "' '" + exe + "' --list 2>&1");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find(dir.file("none")), std::string::npos) << missing.out;
}

// XPPATH naming the profile itself, or nothing: the message says what is
// wrong with XPPATH, not that a path made from it does not exist.
TEST(ListProgram, ABadXppathIsNamedForWhatItIs) {
    std::string exe = program();
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "kestrel-admin is not built";
    TempDir dir;
    std::filesystem::create_directories(dir.file("home"));
    std::filesystem::create_directories(dir.file("empty"));
    writeFile(dir.file("xprinter/Xpdefaults"), "[devices]\n");
    struct Case { const char* what; std::string xppath; std::string message; };
    const std::vector<Case> cases = {
        {"the profile instead of its directory", dir.file("xprinter/Xpdefaults"),
         "\"" + dir.file("xprinter/Xpdefaults") + "\" (XPPATH) is not a directory"},
        {"no such directory", dir.file("none"), "the directory \"" + dir.file("none") + "\" (XPPATH) does not exist"},
        {"a directory without a profile", dir.file("empty"),
         "no printer-defaults file Xpdefaults in the directory \"" + dir.file("empty") + "\""},
    };
    // Each case is a separate process, so no answer is carried over from one path to the next and
    // nothing has to be reset.
    for (const Case& c : cases) {
        ProgramRun r = run("XPPATH='" + c.xppath + "' HOME='" + dir.file("home") + "' '" + exe + "' --list 2>&1");
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << ": " << r.out;
        // When XPPATH already names the profile, adding the file name once more would give this
        // doubled path, which must not reach the user.
        EXPECT_EQ(r.out.find("Xpdefaults/Xpdefaults"), std::string::npos) << c.what << ": " << r.out;
    }
}

// Printers with the same driver and port as an earlier one are listed all the
// same, each marked with the printer it repeats; the file is not changed.
TEST(ListProgram, ListsDuplicatePrintersAndMarksThem) {
    std::string exe = program();
    if (!std::filesystem::exists(exe)) GTEST_SKIP() << "kestrel-admin is not built";
    TempDir dir;
    std::filesystem::create_directories(dir.file("xprinter"));
    std::filesystem::create_directories(dir.file("home"));
    // Copy is the default printer and repeats Laser; Again repeats Laser too;
    // Other has Laser's driver on another port.
    const std::string profile = "[windows]\ndevice=Copy,KESTREL_LASER PostScript,lp0\n"
                                "[devices]\nLaser=KESTREL_LASER PostScript,lp0\n"
                                "Other=KESTREL_LASER PostScript,lp1\n"
                                "Copy=KESTREL_LASER PostScript,lp0\n"
                                "Again=KESTREL_LASER PostScript,lp0\n"
                                "[ports]\nlp0=lp -d lp0\nlp1=lp -d lp1\n";
    writeFile(dir.file("xprinter/Xpdefaults"), profile);

    ProgramRun r = run("XPPATH='" + dir.file("xprinter") + "' HOME='" + dir.file("home") + "' '" + exe + "' --list");
    EXPECT_EQ(r.status, 0) << r.out;
    // Copy and Again both name Laser, the first printer with that driver and port, so Again does
    // not point to Copy, and being the default does not spare Copy its mark. Other shares the
    // driver but uses lp1, so it has no mark. The order is that of the [devices] section.
    EXPECT_NE(r.out.find("Printers:\n"
                         "  Laser : lp0 (lp -d lp0)\n"
                         "  Other : lp1 (lp -d lp1)\n"
                         "  Copy : lp0 (lp -d lp0) [duplicate of Laser]\n"
                         "  Again : lp0 (lp -d lp0) [duplicate of Laser]\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(readFile(dir.file("xprinter/Xpdefaults")), profile);
}
