#include "afm/MetricConverter.hpp"
#include "console/CommandTable.hpp"
#include "console/DryRun.hpp"
#include "console/FontCommands.hpp"
#include "console/ShadowTree.hpp"
#include "platform/tools/DirEntry.hpp"

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

// One conversion of an AFM file, shown as the box the dialogs show when it
// fails. With --dry-run it converts a copy in a private directory and
// prints the difference instead.
template <class Convert>
bool convert(CommandRun& run, const std::string& afm, Convert&& conversion) {
    if (!DirEntry(String(afm)).IsRegularFile()) {
        run.Fail("the AFM file " + afm + " does not exist or is no regular file");
        return false;
    }
    std::string target = afm;
    std::optional<ShadowTree> shadow;
    if (run.dryRun) {
        shadow.emplace();
        const fs::path path(afm);
        const std::string parent = path.has_parent_path() ? path.parent_path().string() : ".";
        // Only the file itself is copied; the conversion's temporary files
        // go beside the copy.
        const std::string copy = shadow->Mirror(parent, 0, {path.filename().string()});
        if (copy.empty()) {
            run.Fail("the dry run cannot copy " + afm + ": " + shadow->Error());
            return false;
        }
        target = copy + "/" + path.filename().string();
    }
    const int result = conversion(DirEntry(String(target)));
    if (result != MetricOk) {
        MetricConverter::ShowError(nullptr, result, String(afm));
        return false;
    }
    if (shadow) {
        // The copy holds the file alone: its one change is the conversion's.
        std::string diff;
        for (const ShadowTree::Change& change : shadow->Changes())
            if (change.kind == ShadowTree::ChangeKind::Changed)
                diff += UnifiedDiff(change.before, change.after, afm, afm);
        if (diff.empty())
            std::fprintf(run.out, "%s would not change\n", afm.c_str());
        else
            std::fputs(diff.c_str(), run.out);
    }
    return true;
}

}  // namespace

int RunAfmNormalize(CommandRun& run) {
    bool ok = true;
    // Every file is tried; one that fails does not stop the others.
    for (const std::string& afm : run.words)
        ok = convert(run, afm, [](const DirEntry& file) { return MetricConverter::ConvertAFM(file); }) && ok;
    return ok ? ConsoleExit::Ok : ConsoleExit::Failed;
}

int RunAfmReencode(CommandRun& run) {
    const std::string& font = run.words.at(1);
    if (!DirEntry(String(font)).IsRegularFile()) return run.Fail("the font file " + font + " does not exist or is no regular file");
    const DirEntry fontFile{String(fs::absolute(font).string())};
    const bool ok = convert(run, run.words.at(0), [&fontFile](const DirEntry& file) {
        return MetricConverter::ConvertEncoding(file, fontFile);
    });
    return ok ? ConsoleExit::Ok : ConsoleExit::Failed;
}
