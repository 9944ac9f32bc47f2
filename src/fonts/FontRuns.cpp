// The font manager's installation runs: Update, Manage and the two long
// runs behind them, AddSystemFonts and RemoveDeadLinks.

#include "fonts/XpdFontManager.hpp"

#include "common/MessageBoxes.hpp"
#include "common/ProgressDialog.hpp"
#include "common/XpResId.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/FontPathListDlg.hpp"
#include "fonts/MakeAFM.hpp"
#include "platform/tools/Dir.hpp"

#include <unistd.h>

#include <cstdlib>

namespace {

constexpr std::uint32_t STR_NO_METRICS_TEXT = 1041;
constexpr std::uint32_t STR_INSTALL_TEXT = 1042;
constexpr std::uint32_t STR_INSTALL_TITLE = 1043;
constexpr std::uint32_t STR_NO_METRICS_TITLE = 1044;
constexpr std::uint32_t STR_DEAD_TEXT = 1045;
constexpr std::uint32_t STR_DEAD_TITLE = 1046;
constexpr long STR_SAME_NAME = 1053;  // "%s": the file listed first, the new one
constexpr std::uint32_t STR_SCANNING = 1402;  // "%s": the directory
constexpr std::uint32_t STR_LINKING = 1403;
constexpr std::uint32_t STR_CHECKING = 1404;
constexpr std::uint32_t STR_REMOVING = 1405;
constexpr std::uint32_t STR_READING = 1407;
constexpr long STR_INSTALLED = 1409;

DirEntry configDir(const char* sub) { return DirEntry(String(std::getenv("XPPATH"))) + sub; }
DirEntry fontLinkDir() { return configDir("pssoftfonts"); }
DirEntry metricLinkDir() { return configDir("fontmetrics/afm"); }

// Whether the path itself exists (a link counts, wherever it leads).
bool entryExists(const DirEntry& path) { return FileStat(path, false).Exists(); }

// The AFM file of a new font: in its directory's "afm", else beside it,
// else made beside it with Ghostscript. Answers the last path looked at.
DirEntry findMetricFile(const DirEntry& font) {
    // For /fonts/a.pfb the candidates are /fonts/afm/a.afm and then /fonts/a.afm.
    const String afm = font.GetBase() + ".afm";
    const DirEntry inSubdir = font.GetPath() + "afm" + afm;
    if (inSubdir.Exists()) return inSubdir;
    const DirEntry beside = font.GetPath() + afm;
    // The outcome is not looked at here. The path is returned either way, and the caller tests
    // whether the file exists.
    if (!beside.Exists()) MakeAFMFromFont(font);
    return beside;
}

}  // namespace

// Font and metric links are paired by base name alone: a.pfb in pssoftfonts belongs to a.afm in
// fontmetrics/afm. Both Manage and RemoveDeadLinks find the metric file this way, so the two links
// of a font must keep matching names.
DirEntry XpdFontManager::MetricEntryOf(const DirEntry& fontEntry) {
    return metricLinkDir() + (fontEntry.GetBase() + ".afm");
}

// Returns a list of paths read in one go, so callers know the count for their progress range and
// can delete entries later without disturbing a directory walk.
std::vector<DirEntry> XpdFontManager::InstalledFontEntries() {
    const Dir files(fontLinkDir());
    std::vector<DirEntry> out;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        // A broken link is a plain file name here too: it is what the
        // clean-up is looking for.
        const FileStat own(files[i], false);
        if (files[i].GetExtension() == "pfb" && (files[i].IsRegularFile() || own.IsLink())) out.push_back(files[i]);
    }
    return out;
}

// FileStat with false looks at the entry itself, with true at what it leads to. If a.pfb is a link
// to a deleted file, the first exists and the second does not, so the font is dead. One bad half
// is enough: an intact font without its metric entry counts as dead too.
bool XpdFontManager::IsDeadFont(const DirEntry& fontEntry, const DirEntry& metricEntry) {
    const FileStat font(fontEntry, false), metric(metricEntry, false);
    if (!font.Exists() || !metric.Exists()) return true;
    if (font.IsLink() && !FileStat(fontEntry, true).Exists()) return true;
    return metric.IsLink() && !FileStat(metricEntry, true).Exists();
}

// The chooser edits fontPathList in place, and AddSystemFonts then reads it. Cancel ends the run
// before anything is scanned or cleaned up.
void XpdFontManager::Update() {
    FontPathListDlg chooser(parentWindow, fontPathList);
    if (chooser.Execute() == 0) return;
    AddSystemFonts();
    RemoveDeadLinks();
}

void XpdFontManager::Manage() {
    RemoveDeadLinks();
    Type1FontFileList installed;  // owns its records
    {
        ProgressDialog progress(parentWindow, false, 0, 100);
        progress.startOperation(XpResString(STR_READING));
        const std::vector<DirEntry> entries = InstalledFontEntries();
        progress.setRange(0, static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            progress.setValue(static_cast<int>(i));
            const DirEntry metric = MetricEntryOf(entries[i]);
            // Links are not followed here, so a broken link that is still in place gets a record;
            // just a pair with a missing half is skipped.
            if (!entryExists(entries[i]) || !entryExists(metric)) continue;
            auto* record = new Type1FontFile;
            record->fontFile = entries[i];
            record->metricFile = metric;
            installed.push_back(record);
        }
        progress.Hide();
    }
    if (installed.empty()) return;
    FontNameDlg names(parentWindow, *this, installed);
    names.Execute();
    // Works on a copy of the list, so the pointers stay in installed until DeleteFontRecords frees
    // them. It comes after the dialog, which may have removed records and changed their names.
    UpdateFontsDir(Type1FontFileList(installed));
    DeleteFontRecords(installed);
}

// Scans the directories, sorts new fonts by whether a metric file was found, reports those without
// one, then links and names the rest. Each record is in one of the two lists, and the
// DeleteFontRecords call for that list frees it.
void XpdFontManager::AddSystemFonts() {
    Type1FontFileList withMetrics, withoutMetrics;  // both own their records
    for (const String& directory : fontPathList) {
        InitFontsDir(directory);
        {
            ProgressDialog progress(parentWindow, true, 0, 100);
            progress.startOperation(XpResString(STR_SCANNING).Format({directory}));
            const Dir listing{DirEntry(directory)};
            // Collected first so that the range is known. It counts all regular files, so if the
            // seventh of ten is the first font, the bar starts at 6 of 10.
            std::vector<DirEntry> files;
            for (std::size_t i = 0; i < listing.Count(); ++i)
                if (listing.IsRegularFile(i)) files.push_back(listing[i]);
            progress.setRange(0, static_cast<int>(files.size()));
            for (std::size_t i = 0; i < files.size(); ++i) {
                const DirEntry& file = files[i];
                const String extension = file.GetExtension();
                if (extension != "pfb" && extension != "pfa") continue;
                progress.setValue(static_cast<int>(i));
                progress.setFilename(file.GetName());
                // Leaves the loop for this directory alone: WriteFontsDir still runs for it, and
                // the next directory is scanned with a new progress window.
                if (progress.isCancelled()) break;
                // Comes before the checks below, so fonts that get no record are still passed to
                // it. Its result becomes the record's initial fontName.
                const String xlfd = AddFontToFontsDir(file);
                if (CheckPSStdFonts(file.GetBase())) continue;
                const FileStat status(file);
                if (!status.Exists()) continue;
                const Type1FontFile* listed = nullptr;
                // Searches just the fonts with metrics, so an a.pfb without metrics does not block
                // an a.pfb from a later directory that has them. Base names are compared, so a.pfa
                // and a.pfb clash as well.
                for (const Type1FontFile* r : withMetrics)
                    if (r->fontFile.GetBase() == file.GetBase()) listed = r;
                if (listed) {
                    // An inode number is unique only within one device, so both must match. The
                    // same file reached by two paths is skipped without a warning.
                    const bool sameFile = listed->fileInfo.GetInode() == status.GetInode() &&
                                          listed->fileInfo.GetDevice() == status.GetDevice();
                    if (!sameFile)
                        ShowWarningBox(parentWindow,
                                       MessageText(STR_SAME_NAME, {listed->fontFile.GetFull(), file.GetFull()}),
                                       MessageTitle::Warning);
                    continue;
                }
                auto* record = new Type1FontFile;
                record->fontFile = file;
                record->fileInfo = status;
                // This may run Ghostscript, so it is left until the font has passed the checks
                // above.
                record->metricFile = findMetricFile(file);
                record->fontName = xlfd;
                record->fontDir = DirEntry(directory);
                (record->metricFile.Exists() ? withMetrics : withoutMetrics).push_back(record);
            }
        }
        WriteFontsDir(directory);
    }

    if (!withoutMetrics.empty()) {
        FontListDlg list(parentWindow, withoutMetrics, XpResString(STR_NO_METRICS_TITLE),
                         XpResString(STR_NO_METRICS_TEXT), false, false);
        list.Execute();
        DeleteFontRecords(withoutMetrics);
    }
    if (!withMetrics.empty()) {
        {
            FontListDlg list(parentWindow, withMetrics, XpResString(STR_INSTALL_TITLE), XpResString(STR_INSTALL_TEXT),
                             true, true);
            list.Execute();
        }
        // Tested again because the list may come back from the dialog empty.
        if (!withMetrics.empty()) {
            {
                ProgressDialog progress(parentWindow, true, 0, 100);
                progress.startOperation(XpResString(STR_LINKING));
                progress.setRange(0, static_cast<int>(withMetrics.size()));
                for (std::size_t i = 0; i < withMetrics.size(); ++i) {
                    progress.setValue(static_cast<int>(i));
                    if (progress.isCancelled()) break;
                    Type1FontFile& font = *withMetrics[i];
                    // The link keeps the file's own name, and its target is made absolute because
                    // a relative one would be resolved from the link's directory, not from the
                    // working directory.
                    const DirEntry fontLink = fontLinkDir() + font.fontFile.GetName();
                    const DirEntry metricLink = metricLinkDir() + font.metricFile.GetName();
                    // A link that cannot be made (one is there already) is
                    // passed over: the existing one stays.
                    (void)::symlink(font.fontFile.Abs().GetFull().GetBuffer(), fontLink.GetFull().GetBuffer());
                    (void)::symlink(font.metricFile.Abs().GetFull().GetBuffer(), metricLink.GetFull().GetBuffer());
                    // From here the record names the links, so removing the font in the name
                    // dialog acts on these and not on the user's originals.
                    font.fontFile = fontLink;
                    font.metricFile = metricLink;
                }
            }
            {
                FontNameDlg names(parentWindow, *this, withMetrics);
                names.Execute();
            }
            UpdateFontsDir(Type1FontFileList(withMetrics));
            DeleteFontRecords(withMetrics);
        }
    }

    ShowInfoBox(parentWindow, MessageText(STR_INSTALLED), MessageTitle::None);
    // Runs after WriteFontsDir has handled each directory, since an X server expects a font
    // directory to hold its fonts.dir file. It covers the whole list, even when no new font was
    // found.
    for (const String& directory : fontPathList) AddToXFontPath(directory, GetDisplay());
}

void XpdFontManager::RemoveDeadLinks() {
    Type1FontFileList dead;  // owns its records
    {
        ProgressDialog progress(parentWindow, true, 0, 100);
        progress.startOperation(XpResString(STR_CHECKING));
        const std::vector<DirEntry> entries = InstalledFontEntries();
        progress.setRange(0, static_cast<int>(entries.size()));
        for (std::size_t i = 0; i < entries.size(); ++i) {
            progress.setValue(static_cast<int>(i));
            // Dead fonts found before the cancel still go on to the list dialog.
            if (progress.isCancelled()) break;
            const DirEntry metric = MetricEntryOf(entries[i]);
            if (!IsDeadFont(entries[i], metric)) continue;
            auto* record = new Type1FontFile;
            record->fontFile = entries[i];
            record->metricFile = metric;
            dead.push_back(record);
        }
    }
    if (dead.empty()) return;

    FontListDlg list(parentWindow, dead, XpResString(STR_DEAD_TITLE), XpResString(STR_DEAD_TEXT), true, false);
    // The result is not looked at: whatever dead holds after the dialog is removed below.
    list.Execute();
    ProgressDialog progress(parentWindow, false, 0, 100);
    progress.startOperation(XpResString(STR_REMOVING));
    progress.setRange(0, static_cast<int>(dead.size()));
    // The list shrinks from the front while done counts up, so three fonts give the values 0, 1
    // and 2 of a range fixed beforehand.
    for (int done = 0; !dead.empty(); ++done) {
        progress.setValue(done);
        Type1FontFile* font = dead.front();
        dead.erase(dead.begin());
        // A real font file in pssoftfonts is the user's: only links go.
        if (FileStat(font->fontFile, false).IsLink()) font->fontFile.Kill();
        // Unlike the font, a metric entry that is a regular file is deleted as well.
        const FileStat metric(font->metricFile, false);
        if (metric.IsLink() || metric.IsKind(FSYS_KIND_FILE)) font->metricFile.Kill();
        const String key = font->fontFile.GetBase();
        // An empty line ends the walk. After a removal it starts again at the first line rather
        // than going on from the removed one, so several entries with the same key all go. Lines
        // without a comma are passed over.
        for (String line = First(); !line.IsEmpty();) {
            if (line.Search(',') != String::NotFound && PSStdKey(line) == key) {
                Remove(line);
                line = First();
            } else {
                line = Next();
            }
        }
        delete font;
    }
}
