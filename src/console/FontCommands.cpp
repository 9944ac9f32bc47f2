#include "console/FontCommands.hpp"

#include "console/CommandTable.hpp"
#include "console/DryRun.hpp"
#include "console/ScopedVariable.hpp"
#include "console/ShadowTree.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/XpdFontManager.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "platform/toolkit/ListBox.hpp"
#include "platform/tools/DirEntry.hpp"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The controls of the two font dialogs a run meets, by resource number.
constexpr std::uint16_t LIST_OK = 1, LIST_FONTS = 2, LIST_REMOVE = 3, LIST_MESSAGE = 4;
constexpr std::uint16_t NAMES_OK = 16, NAMES_FONTS = 20;

// Prints a dialog's list: its title, its message when it has one, and its
// entries, then what is done with it.
void printList(CommandRun& run, const std::string& title, const std::string& message, const ListBox& list,
               const char* verdict) {
    std::fprintf(run.out, "%s%s%s\n", title.c_str(), message.empty() ? "" : ": ", message.c_str());
    for (std::uint16_t i = 0; i < list.GetEntryCount(); ++i) std::fprintf(run.out, "  %s\n", list.GetEntry(i).GetBuffer());
    std::fprintf(run.out, "  (%s)\n", verdict);
}

// The font dialogs answered on the console: a list of fonts is taken as
// it stands, or, with --no, emptied where the dialog lets the user take
// fonts off it; the font names are taken as the dialog writes them.
void answerFontDialogs(CommandRun& run) {
    ConsoleDriver& driver = run.driver;
    driver.OnDialog<FontListDlg>([&run](FontListDlg& dialog) {
        ListBox* list = FindControl<ListBox>(dialog, LIST_FONTS);
        Button* remove = FindControl<Button>(dialog, LIST_REMOVE);
        const FixedText* message = FindControl<FixedText>(dialog, LIST_MESSAGE);
        const bool takeNone = run.driver.Policy() == AnswerPolicy::No && remove && remove->IsVisible();
        printList(run, dialog.GetText().str(), message ? message->GetText().str() : std::string(), *list,
                  takeNone ? "none taken: --no" : "taken as listed");
        if (takeNone && list->GetEntryCount() > 0) {
            for (std::uint16_t i = 0; i < list->GetEntryCount(); ++i) list->SelectEntryPos(i);
            // The removal is the command's decision, not a question to the user.
            ConsoleDriver::ScopedPolicy confirm(run.driver, AnswerPolicy::Yes);
            remove->Click();
        }
        FindControl<Button>(dialog, LIST_OK)->Click();
    });
    driver.OnDialog<FontNameDlg>([&run](FontNameDlg& dialog) {
        printList(run, dialog.GetText().str(), "", *FindControl<ListBox>(dialog, NAMES_FONTS),
                  "names taken as shown");
        FindControl<Button>(dialog, NAMES_OK)->Click();
    });
}

const char* changeWord(const ShadowTree::Change& change) {
    switch (change.kind) {
    case ShadowTree::ChangeKind::Created: return "would create";
    case ShadowTree::ChangeKind::Removed: return "would remove";
    case ShadowTree::ChangeKind::Changed: break;
    }
    return "would change";
}

// What a dry run did in its copy, as the changes the real run would make.
void printChanges(CommandRun& run, const ShadowTree& shadow) {
    const std::vector<ShadowTree::Change> changes = shadow.Changes();
    for (const ShadowTree::Change& change : changes) {
        std::string line = std::string(changeWord(change)) + (change.isLink ? " the link " : " ") + change.path;
        if (change.isLink && !change.target.empty()) line += " -> " + change.target;
        std::fprintf(run.out, "%s\n", line.c_str());
        if (change.kind == ShadowTree::ChangeKind::Changed && !change.isLink)
            std::fputs(UnifiedDiff(change.before, change.after, change.path, change.path).c_str(), run.out);
    }
    if (changes.empty()) std::fprintf(run.out, "no file would change\n");
}

// The configuration directory the fonts are installed into, with the
// directories the links go in; empty after a message when it is not there.
std::string configuration(CommandRun& run) {
    const char* xppath = std::getenv("XPPATH");
    if (!xppath || !*xppath) {
        run.Fail("XPPATH is not set: it names the printer configuration directory the fonts are installed into");
        return std::string();
    }
    for (const char* sub : {"", "/pssoftfonts", "/fontmetrics/afm"}) {
        const std::string dir = std::string(xppath) + sub;
        if (!DirEntry(String(dir)).IsDirectory()) {
            run.Fail("the font directory " + dir + " of the printer configuration does not exist");
            return std::string();
        }
    }
    return xppath;
}

enum class FontRun { Update, Manage };

int runFonts(CommandRun& run, FontRun what) {
    const std::string xppath = configuration(run);
    if (xppath.empty()) return ConsoleExit::Failed;
    std::vector<std::string> dirs = run.words;
    for (const std::string& dir : dirs)
        if (!DirEntry(String(dir)).IsDirectory()) return run.Fail("the font directory " + dir + " does not exist or is no directory");
    answerFontDialogs(run);

    // A dry run works in a copy of everything the run writes: the font
    // bookkeeping of the configuration and the font directories (their
    // fonts.dir, the metric files made beside the fonts); the X server's
    // font path is left alone.
    std::optional<ShadowTree> shadow;
    std::optional<ScopedVariable> configVar, displayVar;
    if (run.dryRun) {
        shadow.emplace();
        const std::string copy = shadow->Mirror(xppath, 2, {"psstd.fonts", "pssoftfonts", "fontmetrics"});
        bool copied = !copy.empty();
        for (std::string& dir : dirs)
            if (copied) copied = !(dir = shadow->Mirror(dir, 1)).empty();
        if (!copied) return run.Fail("the dry run cannot copy the directories: " + shadow->Error());
        configVar.emplace("XPPATH", copy.c_str());
        displayVar.emplace("DISPLAY", nullptr);
        // What the run says is said of the copy: it is marked as the dry
        // run's, with the real paths.
        run.driver.SetTextFilter(
            [&shadow](const std::string& text) { return "(dry run) " + shadow->ToReal(text); });
    }
    {
        XpdFontManager manager(nullptr);
        if (what == FontRun::Update) {
            for (const std::string& dir : dirs) manager.GetFontPathList().push_back(String(dir));
            manager.AddSystemFonts();
            manager.RemoveDeadLinks();
        } else {
            manager.Manage();
        }
    }  // the manager writes psstd.fonts as it goes
    if (shadow) {
        run.driver.SetTextFilter({});
        printChanges(run, *shadow);
        if (what == FontRun::Update)
            for (const std::string& dir : run.words)
                std::fprintf(run.out, "would put %s on the X server's font path\n", dir.c_str());
        std::fflush(run.out);
    }
    return run.driver.ErrorShown() ? ConsoleExit::Failed : ConsoleExit::Ok;
}

}  // namespace

int RunFontsUpdate(CommandRun& run) { return runFonts(run, FontRun::Update); }

int RunFontsManage(CommandRun& run) { return runFonts(run, FontRun::Manage); }
