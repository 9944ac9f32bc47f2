#pragma once

// A private configuration for the tests of the printer commands (setup,
// test-page): two printers on the drivers SLOTS (tests/data/jobsetup, with
// constraints between paper, trays, stapling and double-sided printing)
// and KESTREL_LASER (the demo's), one printer whose driver is missing, and
// ports whose commands leave a marker file when they run. Commands run
// in-process with a driver whose messages the test reads, or as the built
// program.

#include "console/CommandTable.hpp"
#include "console/ConsoleDriver.hpp"
#include "platform/osl/Process.hpp"
#include "support/CapturedStderr.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/ScopedGuards.hpp"
#include "support/SharedProfile.hpp"
#include "support/TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class PrinterCommandFixture : public PrivateInstallation {
protected:
    static constexpr const char* kSlotsGroup = "SLOTS,PostScript,lp0";

    PrinterCommandFixture() {
        namespace fs = std::filesystem;
        fs::create_directories(driverDir());
        fs::copy_file(testfiles::testData("jobsetup/SLOTS.PPD"), driverDir() + "/SLOTS.PPD");
        fs::copy_file(testfiles::sourceDir() + "/demo/xprinter/ppds/KESTREL_LASER.PPD",
                      driverDir() + "/KESTREL_LASER.PPD");
        writeProfile("[devices]\n"
                     "Slots=SLOTS PostScript,lp0\n"
                     "Laser=KESTREL_LASER PostScript,lp1\n"
                     "Lost=GONE PostScript,lp2\n"
                     "[ports]\n"
                     "lp0=touch '" + marker() + "'\n"
                     "lp1=cat > '" + marker() + "'\n"
                     "lp2=touch '" + marker() + "'\n"
                     "[SLOTS,PostScript,lp0]\nComment=Second floor\n");
    }

    // What a port command leaves behind when it runs.
    std::string marker() const { return dir.file("printed"); }
    bool printed() const { return std::filesystem::exists(marker()); }

    struct Outcome {
        int status = -1;
        std::string out;                 // the results
        std::string err;                 // the messages and failures
        std::vector<long> messages;      // the numbers of the message boxes shown
    };

    // Runs the command in this process, as the command line would with
    // these words and options, and gives up the profile afterwards (the
    // next read sees the file).
    static Outcome invoke(const char* name, std::vector<std::string> words,
                          std::map<std::string, std::string> options = {}, bool dryRun = false, bool json = false,
                          AnswerPolicy policy = AnswerPolicy::Stop) {
        Outcome outcome;
        const Command* command = nullptr;
        for (const Command& c : ConsoleCommands())
            if (std::string(c.name) == name) command = &c;
        if (!command) {
            ADD_FAILURE() << "no command " << name;
            return outcome;
        }
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose);
        {
            CapturedStderr err;
            ConsoleDriver driver(policy, stderr);
            CommandRun run{*command, std::move(words), std::move(options), json, dryRun, driver, out.get()};
            outcome.status = command->run(run);
            if (driver.QuestionUnanswered()) outcome.status = ConsoleExit::Unanswered;
            for (const ConsoleDriver::Message& m : driver.Messages()) outcome.messages.push_back(m.textId);
            std::fflush(stderr);
            outcome.err = err.Text();
        }
        std::rewind(out.get());
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, out.get())) > 0;) outcome.out.append(buf, n);
        reloadProfile();
        return outcome;
    }

    // Runs the built program with the words, without a display.
    static ProcessResult runProgram(std::vector<std::string> words) {
        const testfiles::ScopedEnv display("DISPLAY", std::nullopt), wayland("WAYLAND_DISPLAY", std::nullopt);
        words.insert(words.begin(), testfiles::buildDir() + "/programs/kestrel-admin");
        return Process::Program(std::move(words))
            .Input(ProcessInput::Null())
            .Output(ProcessStream::Capture())
            .Error(ProcessStream::Capture())
            .TimeLimit(std::chrono::seconds(120))
            .Run();
    }

    static std::string stored(const char* group, const char* key) {
        return testfiles::sharedValue(group, String(key)).str();
    }

    // A row of a command's table of cases.
    struct CommandCase {
        const char* what;
        std::vector<std::string> words;  // after the command's name
        int status;
        // Keys of the group afterwards; none: the file is byte for byte as it was.
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<long> messages;  // the numbers of the message boxes shown
        const char* said;            // a part of the error output, or null
    };

    // Runs each case on the configuration as it is, checks it and puts the
    // file back for the next.
    void expectCases(const char* command, const char* group, const std::vector<CommandCase>& cases) {
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.what);
            const std::string before = testfiles::readFile(systemProfile());
            const Outcome o = invoke(command, c.words);
            EXPECT_EQ(o.status, c.status) << o.err;
            EXPECT_EQ(o.messages, c.messages) << o.err;
            EXPECT_EQ(o.out, "");
            if (c.said) {
                EXPECT_NE(o.err.find(c.said), std::string::npos) << o.err;
            }
            if (c.stored.empty()) {
                EXPECT_EQ(testfiles::readFile(systemProfile()), before);
            } else {
                for (const auto& [key, value] : c.stored) EXPECT_EQ(stored(group, key), value) << key;
            }
            testfiles::writeFile(systemProfile(), before);
            reloadProfile();
        }
    }
};
