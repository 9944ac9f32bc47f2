/*
 * Imports fonts from one directory into another. OK leads through ClickBtnHdl into copyFonts,
 * which checks the two directories, has findFonts build heap records, lets FontListDlg thin them
 * out, copies the rest and frees the records. m_bCopying is set around this run so that clicks and
 * attempts to close the window are ignored meanwhile. importedDirectory is set near the end of the
 * run and is how the caller learns that an import went through, since the dialog's result is 0
 * either way.
 */
#include "fonts/FontImportDialog.hpp"

#include "common/MessageBoxes.hpp"
#include "common/PathDialog.hpp"
#include "common/ProgressDialog.hpp"
#include "common/XpResId.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/Type1FontFile.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/tools/Dir.hpp"
#include "platform/tools/DirEntry.hpp"

#include <vector>

namespace {

enum : std::uint32_t {
    DLG_FONT_IMPORT = 1065,
    CTL_OK = 1, CTL_CANCEL = 2, CTL_SOURCE = 3, CTL_SOURCE_BROWSE = 4, CTL_SOURCE_GROUP = 5,
    CTL_TARGET = 6, CTL_TARGET_BROWSE = 7, CTL_TARGET_GROUP = 8
};
constexpr std::uint32_t STR_IMPORT_TITLE = 1066;
constexpr std::uint32_t STR_IMPORT_TEXT = 1067;
// "Looking for fonts in \"%s\""
constexpr std::uint32_t STR_SCANNING = 1402;
// "Copying the fonts from \"%s\""
constexpr std::uint32_t STR_COPYING = 1408;
// "The fonts cannot be imported from \"%s\" into \"%s\": ..."
constexpr long STR_NO_TWO_DIRECTORIES = 1018;
// "These font files could not be copied:%s"
constexpr long STR_COPY_FAILED = 1056;

// The installation's Type 1 font directory: beside the directory that
// holds the running program, share/fonts/type1.
String installedFontDirectory() {
    // The first GetPath drops the program's name and the second its directory: "/opt/suite/bin/xp"
    // leads to "/opt/suite/share/fonts/type1".
    const DirEntry program(Application::GetAppFileName());
    return program.GetPath().GetPath().GetFull() + "/share/fonts/type1";
}

// Both directories can be read and are not the same directory (also not
// through a link).
bool distinctDirectories(const String& source, const String& target) {
    const FileStat from{DirEntry(source)}, to{DirEntry(target)};
    if (!from.Exists() || !to.Exists()) return false;
    // Inode numbers are unique only within one device, so two paths name the same directory only
    // when both numbers agree.
    return from.GetDevice() != to.GetDevice() || from.GetInode() != to.GetInode();
}

void chooseDirectory(Window* parent, Edit& field) {
    PathDialog chooser(parent);
    // The chooser starts from the field's text only if that names a directory; when the chooser
    // ends with 0 the field keeps what it had.
    if (DirEntry(field.GetText()).IsDirectory()) chooser.SetPath(field);
    if (chooser.Execute() != 0) field.SetText(chooser.GetPath());
}

}  // namespace

FontImportDialog::FontImportDialog(Window* parent)
    : ModalDialog(parent, XpResId(DLG_FONT_IMPORT)),
      m_aOKBtn(this, XpResId(CTL_OK)),
      m_aCancelBtn(this, XpResId(CTL_CANCEL)),
      m_aSourceGroup(this, XpResId(CTL_SOURCE_GROUP)),
      m_aSourceEdit(this, XpResId(CTL_SOURCE)),
      m_aSourceBtn(this, XpResId(CTL_SOURCE_BROWSE)),
      m_aTargetGroup(this, XpResId(CTL_TARGET_GROUP)),
      m_aTargetEdit(this, XpResId(CTL_TARGET)),
      m_aTargetBtn(this, XpResId(CTL_TARGET_BROWSE)) {
    FreeResource();
    m_aTargetEdit.SetText(installedFontDirectory());
    m_aOKBtn.SetClickHdl(LINK(this, FontImportDialog, ClickBtnHdl));
    m_aCancelBtn.SetClickHdl(LINK(this, FontImportDialog, ClickBtnHdl));
    m_aSourceBtn.SetClickHdl(LINK(this, FontImportDialog, ClickBtnHdl));
    m_aTargetBtn.SetClickHdl(LINK(this, FontImportDialog, ClickBtnHdl));
}

FontImportDialog::~FontImportDialog() = default;

bool FontImportDialog::Close() {
    // copyFonts still uses this dialog as the parent of its progress and message boxes, so it has
    // to stay open until the run is over.
    if (m_bCopying) return false;
    return ModalDialog::Close();
}

// Font files become records at once, while AFM files are set aside and matched after the loop,
// because a metric file may be listed before its font. On cancel the records made so far stay in
// fonts, and the caller has to delete them.
bool FontImportDialog::findFonts(const String& source, Type1FontFileList& fonts) {
    ProgressDialog progress(this, true, 0, 100);
    progress.startOperation(XpResString(STR_SCANNING).Format({source}));
    const Dir files{DirEntry(source)};
    progress.setRange(0, static_cast<int>(files.Count()));
    std::vector<DirEntry> metrics;
    for (std::size_t i = 0; i < files.Count(); ++i) {
        const DirEntry& file = files[i];
        if (!file.IsRegularFile()) continue;
        const String extension = file.GetExtension();
        if (extension.EqualsIgnoreCase("afm")) {
            metrics.push_back(file);
        } else if (extension.EqualsIgnoreCase("pfb") || extension.EqualsIgnoreCase("pfa")) {
            // Cancel is looked at here, once for each font file; other files are passed over
            // without a check.
            progress.setValue(static_cast<int>(i));
            progress.setFilename(file.GetName());
            if (progress.isCancelled()) return false;
            auto* font = new Type1FontFile;
            font->fontFile = file;
            fonts.push_back(font);
        }
    }
    // A font's metrics are the first AFM file of its base name (letter
    // case counts).
    for (const DirEntry& metric : metrics) {
        for (Type1FontFile* font : fonts) {
            if (font->fontFile.GetBase() == metric.GetBase()) {
                font->metricFile = metric;
                break;
            }
        }
    }
    return true;
}

void FontImportDialog::copyFonts() {
    // Cleared first, so that refused directories or a cancelled search leave it empty even if an
    // earlier run had set it.
    importedDirectory = String();
    const String source = m_aSourceEdit.GetText();
    const String target = m_aTargetEdit.GetText();
    if (!distinctDirectories(source, target)) {
        ShowWarningBox(this, MessageText(STR_NO_TWO_DIRECTORIES, {source, target}), MessageTitle::Warning);
        return;
    }

    // The records this import makes: the list dialog deletes those the
    // user takes off the list, the import those left at the end.
    Type1FontFileList fonts;
    // A cancelled search may already have added records, so they are freed on this path too.
    if (!findFonts(source, fonts)) {
        DeleteFontRecords(fonts);
        return;
    }

    FontListDlg review(this, fonts, XpResString(STR_IMPORT_TITLE), XpResString(STR_IMPORT_TEXT), true, true);
    // The result is not needed: the dialog takes removed fonts out of this very list, and what is
    // left is copied.
    review.Execute();

    String failed;
    {
        // The block destroys the progress dialog before the error box below is shown.
        ProgressDialog progress(this, true, 0, 100);
        progress.startOperation(XpResString(STR_COPYING).Format({source}));
        progress.setRange(0, static_cast<int>(fonts.size()));
        const DirEntry targetDir(target);
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const Type1FontFile& font = *fonts[i];
            progress.setValue(static_cast<int>(i));
            progress.setFilename(font.fontFile.GetName());
            // Cancel while copying keeps what was copied and installs it.
            if (progress.isCancelled()) break;
            // A failed copy is noted and the loop goes on, so one unreadable file does not hold
            // back the other fonts.
            if (font.fontFile.CopyTo(targetDir + font.fontFile.GetName()) != 0)
                failed += "\n" + font.fontFile.GetFull();
            // A font without metrics has no regular file here and is skipped without an error. The
            // target name is built from the font's, so "Times.AFM" found for "Times.pfb" arrives
            // as "Times.afm".
            if (font.metricFile.IsRegularFile() &&
                font.metricFile.CopyTo(targetDir + (font.fontFile.GetBase() + ".afm")) != 0)
                failed += "\n" + font.metricFile.GetFull();
        }
    }
    DeleteFontRecords(fonts);
    // Set even when some copies failed, so that the fonts that did arrive can still be installed.
    importedDirectory = target;
    if (!failed.IsEmpty()) ShowErrorBox(this, MessageText(STR_COPY_FAILED, {failed}), MessageTitle::Error);
}

IMPL_LINK(FontImportDialog, ClickBtnHdl, PushButton*, pButton) {
    // The progress dialogs hand events on while the fonts are copied.
    if (m_bCopying) return 0;
    if (pButton == &m_aSourceBtn) {
        chooseDirectory(this, m_aSourceEdit);
    } else if (pButton == &m_aTargetBtn) {
        chooseDirectory(this, m_aTargetEdit);
    } else if (pButton == &m_aOKBtn) {
        m_bCopying = true;
        copyFonts();
        m_bCopying = false;
        // The dialog ends after a refused or cancelled import as well; importedDirectory is then
        // empty.
        EndDialog(0);
    } else if (pButton == &m_aCancelBtn) {
        EndDialog(0);
    }
    return 0;
}
