#include "console/DryRun.hpp"

#include "platform/printer/XpDefaults.hpp"
#include "platform/tools/ConfigFile.hpp"
#include "registry/ProfileRelease.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The lines of text, each with its line end; the last one may have none.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

enum class Op : char { Same, Removed, Added };
using Lines = std::vector<std::string_view>;

// Beyond this many differing lines the middle is not searched for common
// lines: the search's memory grows with the square of the count.
constexpr std::int64_t kMaxEdits = 2000;

// The edits that turn a[aLo, aHi) into b[bLo, bHi), appended to ops: a
// shortest script by Myers' greedy search, which keeps the furthest point
// reached on each diagonal for every number of edits and walks back through
// them. The lines in common at either end are taken first, so a change of a
// few lines costs little whatever the file's size.
void appendEdits(const Lines& a, const Lines& b, std::vector<Op>& ops) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    ops.insert(ops.end(), prefix, Op::Same);

    const auto n = static_cast<std::int64_t>(a.size() - prefix - suffix);
    const auto m = static_cast<std::int64_t>(b.size() - prefix - suffix);
    const auto same = [&](std::int64_t x, std::int64_t y) {
        return a[prefix + static_cast<std::size_t>(x)] == b[prefix + static_cast<std::size_t>(y)];
    };
    const std::int64_t max = n + m;
    // v[k + offset]: the furthest x on diagonal k = x - y; trace[d] holds
    // v as it was before round d, for the diagonals -d-1 .. d+1.
    const std::int64_t offset = max + 1;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<std::int64_t>> trace;
    const auto at = [&](std::int64_t k) -> std::int64_t& { return v[static_cast<std::size_t>(k + offset)]; };
    bool found = max == 0;
    for (std::int64_t d = 0; d <= max && !found && d <= kMaxEdits; ++d) {
        trace.emplace_back(v.begin() + (offset - d - 1), v.begin() + (offset + d + 2));
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && same(x, y)) ++x, ++y;
            at(k) = x;
            if (x >= n && y >= m) {
                found = true;
                break;
            }
        }
    }

    std::vector<Op> middle;
    if (!found) {
        // Too different to search: all of the old middle goes, all of the
        // new one comes.
        middle.assign(static_cast<std::size_t>(n), Op::Removed);
        middle.insert(middle.end(), static_cast<std::size_t>(m), Op::Added);
    } else if (max > 0) {
        std::int64_t x = n, y = m;
        for (auto d = static_cast<std::int64_t>(trace.size()) - 1; d >= 0; --d) {
            const std::vector<std::int64_t>& before = trace[static_cast<std::size_t>(d)];
            const auto old = [&](std::int64_t k) { return before[static_cast<std::size_t>(k + d + 1)]; };
            const std::int64_t k = x - y;
            const std::int64_t prevK = (k == -d || (k != d && old(k - 1) < old(k + 1))) ? k + 1 : k - 1;
            const std::int64_t prevX = d == 0 ? 0 : old(prevK);
            const std::int64_t prevY = d == 0 ? 0 : prevX - prevK;
            while (x > prevX && y > prevY) {
                middle.push_back(Op::Same);
                --x, --y;
            }
            if (d > 0) middle.push_back(x == prevX ? Op::Added : Op::Removed);
            x = prevX, y = prevY;
        }
        std::reverse(middle.begin(), middle.end());
    }
    ops.insert(ops.end(), middle.begin(), middle.end());
    ops.insert(ops.end(), suffix, Op::Same);
}

// "l,s" of a hunk's range: s lines from the 0-based line first; an empty
// range names the line before it, a range of one line leaves ",1" out.
std::string range(std::size_t first, std::size_t count) {
    if (count == 0) return std::to_string(first) + ",0";
    if (count == 1) return std::to_string(first + 1);
    return std::to_string(first + 1) + "," + std::to_string(count);
}

void appendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out += line;
    if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

}  // namespace

std::string UnifiedDiff(std::string_view oldText, std::string_view newText, const std::string& oldName,
                        const std::string& newName, std::size_t context) {
    if (oldText == newText) return std::string();
    const Lines a = splitLines(oldText);
    const Lines b = splitLines(newText);
    std::vector<Op> ops;
    appendEdits(a, b, ops);

    // Where each edit stands in the old and the new lines.
    std::vector<std::size_t> aPos(ops.size() + 1), bPos(ops.size() + 1);
    for (std::size_t i = 0; i < ops.size(); ++i) {
        aPos[i + 1] = aPos[i] + (ops[i] != Op::Added ? 1 : 0);
        bPos[i + 1] = bPos[i] + (ops[i] != Op::Removed ? 1 : 0);
    }

    std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
    std::size_t i = 0;
    while (true) {
        while (i < ops.size() && ops[i] == Op::Same) ++i;
        if (i == ops.size()) break;
        // A hunk: the context before the first change, then changes and the
        // runs of common lines between them while a run is short enough to
        // join two hunks, then the context after.
        const std::size_t start = i - std::min(i, context);
        std::size_t end = i;
        while (true) {
            while (end < ops.size() && ops[end] != Op::Same) ++end;
            std::size_t run = end;
            while (run < ops.size() && ops[run] == Op::Same) ++run;
            if (run == ops.size() || run - end > 2 * context) {
                end = std::min(run, end + context);
                break;
            }
            end = run;
        }
        out += "@@ -" + range(aPos[start], aPos[end] - aPos[start]) + " +" +
               range(bPos[start], bPos[end] - bPos[start]) + " @@\n";
        for (std::size_t j = start; j < end; ++j) {
            switch (ops[j]) {
            case Op::Same: appendLine(out, ' ', a[aPos[j]]); break;
            case Op::Removed: appendLine(out, '-', a[aPos[j]]); break;
            case Op::Added: appendLine(out, '+', b[bPos[j]]); break;
            }
        }
        i = end;
    }
    return out;
}

bool ShowProfileChanges(std::FILE* out) {
    XpDefaults& profile = *XpDefaults::getXpDefaults();
    const String& path = profile.GetPathName();
    const ConfigFileContent disk = ConfigFile::Read(path);
    if (!disk.IsReadable()) {
        std::fprintf(stderr, "kestrel-admin: the printer-defaults file %s cannot be read: %s\n", path.GetBuffer(),
                     disk.error.GetBuffer());
        return false;
    }
    const std::string diff = UnifiedDiff(disk.data, profile.PendingContent(),
                                         disk.identity.exists ? path.str() : std::string("/dev/null"), path.str());
    if (diff.empty())
        std::fprintf(stderr, "kestrel-admin: nothing would change in %s\n", path.GetBuffer());
    else
        std::fputs(diff.c_str(), out);
    return true;
}

int FinishProfileCommand(CommandRun& run, int status) {
    if (status == ConsoleExit::Ok && run.MayWrite())
        return ReleaseProfileShowingFailure() ? ConsoleExit::Ok : ConsoleExit::Failed;
    if (status == ConsoleExit::Ok && run.dryRun && !run.driver.QuestionUnanswered() && !ShowProfileChanges(run.out))
        status = ConsoleExit::Failed;
    XpDefaults::getXpDefaults()->Discard();
    XpDefaults::release();
    return status;
}
