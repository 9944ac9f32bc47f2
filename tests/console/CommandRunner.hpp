#pragma once

// Running a subcommand in this process as the program runs it, with its
// results and messages caught for the test.

#include "console/ConsoleMain.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace consoletest {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to the file so far.
inline std::string contentOf(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

struct Outcome {
    int status = -1;
    std::string out;          // the results (standard output)
    std::vector<long> texts;  // the numbers of the messages shown, in order
};

// Runs "kestrel-admin ARGS..." in this process.
inline Outcome runCommand(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    File out(std::tmpfile());
    std::vector<ConsoleDriver::Message> messages;
    Outcome outcome;
    outcome.status = RunConsoleCommand(static_cast<int>(argv.size()), argv.data(), out.get(), &messages);
    outcome.out = contentOf(out.get());
    for (const ConsoleDriver::Message& m : messages) outcome.texts.push_back(m.textId);
    return outcome;
}

}  // namespace consoletest
