/*
 * Runs the configuration check once, counts its findings by severity and prints them as JSON or as
 * text lines with a summary. Both forms use the same list and counts, while the exit status comes
 * from CheckStatus.
 */
#include "console/CheckCommand.hpp"

#include "console/CommandTable.hpp"
#include "console/ConfigurationCheck.hpp"
#include "console/Json.hpp"

#include <string>

namespace {

// For fields where an empty string means there is no value: it becomes a bare null instead of a
// quoted empty string.
std::string jsonOrNull(const std::string& text) { return text.empty() ? "null" : JsonString(text); }

void printJson(std::FILE* out, const std::vector<Finding>& findings, int errors, int warnings, int status) {
    std::string text = "{\"findings\": [";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Finding& f = findings[i];
        // The comma goes in front of each object from the second on, so none is left trailing
        // after the last.
        text += i ? ",\n  " : "\n  ";
        text += "{\"severity\": " + JsonString(SeverityName(f.severity)) + ", \"kind\": " + JsonString(f.kind) +
                ", \"file\": " + JsonString(f.file) + ", \"line\": " + (f.line ? std::to_string(f.line) : "null") +
                ", \"group\": " + jsonOrNull(f.group) + ", \"key\": " + jsonOrNull(f.key) +
                ", \"text\": " + JsonString(f.text) + "}";
    }
    text += findings.empty() ? "]" : "\n]";
    text += ", \"errors\": " + std::to_string(errors) + ", \"warnings\": " + std::to_string(warnings) +
            ", \"status\": " + std::to_string(status) + "}\n";
    std::fputs(text.c_str(), out);
}

}  // namespace

int RunCheckCommand(CommandRun& run) {
    const std::vector<Finding> findings = CheckConfiguration();
    int errors = 0, warnings = 0;
    // The conditional picks the counter to increment; a finding that is not an Error counts as a
    // warning.
    for (const Finding& f : findings) ++(f.severity == FindingSeverity::Error ? errors : warnings);
    const int status = CheckStatus(findings);
    // Returns before the text output, so that the JSON object is all this command prints to the
    // result stream.
    if (run.json) {
        printJson(run.out, findings, errors, warnings, status);
        return status;
    }
    for (const Finding& f : findings)
        std::fprintf(run.out, "%s: %s: %s\n", f.Place().c_str(), SeverityName(f.severity), f.text.c_str());
    if (findings.empty())
        std::fprintf(run.out, "check: no problems found\n");
    else
        std::fprintf(run.out, "check: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                     warnings == 1 ? "" : "s");
    return status;
}
