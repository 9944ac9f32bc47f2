#pragma once

#include "platform/tools/String.hpp"

#include <chrono>
#include <cstddef>
#include <string_view>
#include <vector>

// What one run of a queue listing command gave.
struct ListingOutcome {
    // The command was started and ended by itself with status 0.
    bool succeeded = false;
    // Its standard output in pieces of at most ListingCommand::PieceLength
    // bytes: a whole line with its newline when it fits, else the next part
    // of a longer line. A command that could not be started has none.
    std::vector<String> lines;
    // What it wrote to standard error (at most ListingCommand::ErrorLimit
    // bytes), kept here instead of going to the terminal, so that a caller
    // can show it ("lpstat: Scheduler is not running.").
    String errors;
    // How the run ended, in words ("exited with status 1", "could not be
    // started: ...", "ended after its time limit of 5000 ms").
    String ending;
};

// Runs a queue listing command: "/bin/sh -c <command>" in a process group of
// its own (through Process), standard output and standard error on pipes,
// standard input inherited. The run is bounded in time, so a lister that hangs (a
// scheduler that does not answer, a command waiting for input) cannot
// freeze the program: when the bound passes, the whole process group is
// killed and the run counts as failed. The child is always waited for.
class ListingCommand {
public:
    // The listing is read as a line reader with a 1024-byte buffer reads
    // it: each piece holds at most 1023 bytes.
    static constexpr std::size_t PieceLength = 1023;
    // How long one listing command may run before it is ended.
    static constexpr std::chrono::milliseconds DefaultTimeLimit{5000};
    // More output than any queue listing gives (a site of 100,000 queues
    // lists about 6 MB); a command that prints more is ended and counts as
    // failed, so a runaway lister cannot fill memory.
    static constexpr std::size_t OutputLimit = 32 * 1024 * 1024;
    // The part of standard error that is kept; the rest is dropped.
    static constexpr std::size_t ErrorLimit = 64 * 1024;

    // The bound used by Run; tests shorten it.
    static void SetTimeLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds GetTimeLimit();

    // Runs command. With plainLocale the child's environment gets LC_ALL=C,
    // so the listing programs print their untranslated output; otherwise the
    // child gets this process's environment unchanged.
    static ListingOutcome Run(const String& command, bool plainLocale);

    // Splits output into pieces as described for ListingOutcome::lines.
    static std::vector<String> SplitPieces(std::string_view output);
};
