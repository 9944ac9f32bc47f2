/*
 * Runs one shell command within a time and an output limit and turns the result into a
 * ListingOutcome. Run passes the captured output through SplitPieces; the time limit is state
 * shared by the whole program.
 */
#include "queues/ListingCommand.hpp"

#include "platform/osl/Process.hpp"
#include "platform/tools/LinePieces.hpp"

namespace {

std::chrono::milliseconds s_timeLimit = ListingCommand::DefaultTimeLimit;

}  // namespace

void ListingCommand::SetTimeLimit(std::chrono::milliseconds limit) { s_timeLimit = limit; }

std::chrono::milliseconds ListingCommand::GetTimeLimit() { return s_timeLimit; }

std::vector<String> ListingCommand::SplitPieces(std::string_view output) {
    std::vector<String> pieces;
    // A line of 2000 bytes, for instance, comes out as pieces of 1023 and 977 bytes.
    for (std::string_view piece : SplitLinePieces(output, PieceLength)) pieces.emplace_back(piece);
    return pieces;
}

ListingOutcome ListingCommand::Run(const String& command, bool plainLocale) {
    // More output than the limit ends the run: a runaway lister must not
    // fill memory, and its listing counts as failed.
    Process process = Process::ShellLine(command.str())
                          .Output(ProcessStream::Capture(OutputLimit, true))
                          .Error(ProcessStream::Capture(ErrorLimit))
                          .TimeLimit(s_timeLimit);
    if (plainLocale) process.SetEnv("LC_ALL", "C");
    ProcessResult result = process.Run();

    ListingOutcome outcome;
    outcome.succeeded = result.Succeeded();
    // Filled in whether or not the run succeeded, so output printed before a failure still reaches
    // the caller.
    outcome.lines = SplitPieces(result.output);
    outcome.errors = String(std::move(result.error));
    outcome.ending = String(result.Describe());
    return outcome;
}
