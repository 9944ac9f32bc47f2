#include "queues/ListingCommand.hpp"

#include "platform/osl/Process.hpp"

#include <algorithm>

namespace {

std::chrono::milliseconds s_timeLimit = ListingCommand::DefaultTimeLimit;

}  // namespace

void ListingCommand::SetTimeLimit(std::chrono::milliseconds limit) { s_timeLimit = limit; }

std::chrono::milliseconds ListingCommand::GetTimeLimit() { return s_timeLimit; }

std::vector<String> ListingCommand::SplitPieces(std::string_view output) {
    std::vector<String> pieces;
    while (!output.empty()) {
        std::size_t len = std::min(output.size(), PieceLength);
        std::size_t nl = output.substr(0, len).find('\n');
        if (nl != std::string_view::npos) len = nl + 1;
        pieces.emplace_back(output.substr(0, len));
        output.remove_prefix(len);
    }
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
    outcome.lines = SplitPieces(result.output);
    outcome.errors = String(std::move(result.error));
    outcome.ending = String(result.Describe());
    return outcome;
}
