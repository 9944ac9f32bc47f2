#pragma once

// A private installation for the fax tests: "$XPPATH/Xpdefaults", a home
// without a private copy, a temporary directory of its own (TMPDIR) whose
// files can be counted, and a recording command that stands in for the fax
// spooler: it writes each argument to rec/argN, a copy of each argument
// that names a file to rec/fileN, their count to rec/argc and its standard
// input to rec/stdin.

#include "support/PrivateInstallation.hpp"
#include "support/ScriptedUser.hpp"
#include "support/SharedProfile.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

class FaxTest : public PrivateInstallation {
protected:
    FaxTest() : m_tmp("TMPDIR", dir.file("tmp")) {
        std::filesystem::create_directories(dir.file("tmp"));
        writeScript("record",
                    "#!/bin/sh\n"
                    "rec='" + dir.file("rec") + "'\n"
                    "mkdir -p \"$rec\"\n"
                    "n=0\n"
                    "for a in \"$@\"; do\n"
                    "  n=$((n+1))\n"
                    "  printf '%s' \"$a\" > \"$rec/arg$n\"\n"
                    "  if [ -f \"$a\" ]; then cp \"$a\" \"$rec/file$n\"; fi\n"
                    "done\n"
                    "printf '%s' \"$n\" > \"$rec/argc\"\n"
                    "cat > \"$rec/stdin\"\n");
        useCommand(record() + " (PHONE) (TMP)");
    }
    // The installation's profile with the fax settings given (none when empty).
    void useCommand(const std::string& command, const std::string& usePipe = "") const {
        std::string text = "[devices]\nLaser=KESTREL_LASER PostScript,fax_queue\n\n[OrvoPrinter]\n";
        if (!command.empty()) text += "FaxCmdLine=" + command + "\n";
        if (!usePipe.empty()) text += "FaxUsePipe=" + usePipe + "\n";
        writeProfile(text);
    }
    void writeScript(const std::string& name, const std::string& text) const {
        testfiles::writeFile(dir.file(name), text);
        ::chmod(dir.file(name).c_str(), 0755);
    }
    std::string record() const { return dir.file("record"); }

    bool recorded() const { return std::filesystem::exists(dir.file("rec/argc")); }
    int argCount() const { return std::stoi(testfiles::readFile(dir.file("rec/argc"))); }
    std::string arg(int n) const { return testfiles::readFile(dir.file("rec/arg" + std::to_string(n))); }
    bool gotFile(int n) const { return std::filesystem::exists(dir.file("rec/file" + std::to_string(n))); }
    std::string file(int n) const { return testfiles::readFile(dir.file("rec/file" + std::to_string(n))); }
    std::string input() const { return testfiles::readFile(dir.file("rec/stdin")); }

    // The files left in the private temporary directory.
    std::size_t tempFiles() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.file("tmp"))) ++n;
        return n;
    }

    testfiles::ScopedEnv m_tmp;
    // Fails the test on any dialog that no step expects.
    ScriptedUser user;
};
