/*
 * Edits the directory list in the list box alone: the constructor fills it from the caller's list,
 * the shared button handler changes it, and the OK branch writes it back. Directories from the
 * chooser, the import and the X server all pass through AddDirectory, which refuses empty and
 * listed ones and enables OK. Removal does not pass through it, so that branch sets the state of
 * OK itself.
 */
#include "fonts/FontPathListDlg.hpp"

#include "common/MessageBoxes.hpp"
#include "common/PathDialog.hpp"
#include "common/XpResId.hpp"
#include "fonts/FontImportDialog.hpp"
#include "fonts/XFontPath.hpp"
#include "platform/tools/DirEntry.hpp"

#include <cstdlib>

namespace {

enum : std::uint32_t {
    DLG_FONT_PATH_LIST = 1025,
    CTL_OK = 1, CTL_CANCEL = 2, CTL_DIRECTORIES = 3, CTL_ADD = 4, CTL_REMOVE = 5, CTL_DISPLAY = 6,
    CTL_SERVER = 7, CTL_DIRECTORIES_TEXT = 8, CTL_DISPLAY_TEXT = 9, CTL_IMPORT = 10
};
// "The X server's font path holds no font directory that is not already in the list ..."
constexpr long STR_NO_SERVER_DIRECTORY = 1054;
// "The X display \"%s\" cannot be opened, ..."
constexpr long STR_NO_DISPLAY = 1039;

}  // namespace

FontPathListDlg::FontPathListDlg(Window* parent, StringList& directories)
    : ModalDialog(parent, XpResId(DLG_FONT_PATH_LIST)),
      m_rDirectories(directories),
      m_aDirectoryLB(this, XpResId(CTL_DIRECTORIES)),
      m_aOKBtn(this, XpResId(CTL_OK)),
      m_aCancelBtn(this, XpResId(CTL_CANCEL)),
      m_aAddBtn(this, XpResId(CTL_ADD)),
      m_aRemoveBtn(this, XpResId(CTL_REMOVE)),
      m_aImportBtn(this, XpResId(CTL_IMPORT)),
      m_aServerBtn(this, XpResId(CTL_SERVER)),
      m_aDisplayEdit(this, XpResId(CTL_DISPLAY)),
      m_aDirectoryTxt(this, XpResId(CTL_DIRECTORIES_TEXT)),
      m_aDisplayTxt(this, XpResId(CTL_DISPLAY_TEXT)) {
    FreeResource();
    for (const String& directory : m_rDirectories) m_aDirectoryLB.InsertEntry(directory);
    m_aOKBtn.SetClickHdl(LINK(this, FontPathListDlg, ClickBtnHdl));
    m_aAddBtn.SetClickHdl(LINK(this, FontPathListDlg, ClickBtnHdl));
    m_aRemoveBtn.SetClickHdl(LINK(this, FontPathListDlg, ClickBtnHdl));
    m_aServerBtn.SetClickHdl(LINK(this, FontPathListDlg, ClickBtnHdl));
    m_aImportBtn.SetClickHdl(LINK(this, FontPathListDlg, ClickBtnHdl));
    m_aOKBtn.Enable(m_aDirectoryLB.GetEntryCount() > 0);
}

FontPathListDlg::~FontPathListDlg() = default;

bool FontPathListDlg::AddDirectory(const String& directory) {
    if (directory.IsEmpty() || m_aDirectoryLB.GetEntryPos(directory) != LISTBOX_ENTRY_NOTFOUND) return false;
    m_aDirectoryLB.InsertEntry(directory);
    m_aOKBtn.Enable();
    return true;
}

void FontPathListDlg::AddServerDirectories() {
    const String name = m_aDisplayEdit.GetText();
    _XDisplay* display = OpenXDisplay(name);
    if (!display) {
        // An empty field names the display DISPLAY names.
        const char* standard = std::getenv("DISPLAY");
        // Needed for the message alone. With an empty field it shows the value of DISPLAY, and an
        // unset variable becomes an empty string, because a null pointer must not reach String.
        const String shown = !name.IsEmpty() ? name : String(standard ? standard : "");
        ShowWarningBox(this, MessageText(STR_NO_DISPLAY, {shown}), MessageTitle::Warning);
        return;
    }
    // Stays false when each directory of the server is missing on this machine or listed already.
    // One directory added is enough to suppress the warning, even if others were passed over.
    bool added = false;
    for (const String& directory : FontPathDirectories(GetXFontPath(display)))
        if (DirEntry(directory).IsDirectory() && AddDirectory(directory)) added = true;
    CloseXDisplay(display);
    if (!added) ShowWarningBox(this, STR_NO_SERVER_DIRECTORY, MessageTitle::Warning);
}

IMPL_LINK(FontPathListDlg, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aAddBtn) {
        // Only a directory the user confirmed is added.
        PathDialog chooser(this);
        if (chooser.Execute() != 0) AddDirectory(chooser.GetPath());
    } else if (pButton == &m_aRemoveBtn) {
        // Asks for a selected position anew in each round, because a removal shifts the entries
        // behind it: with 1 and 3 selected, removing 1 leaves the other at 2.
        while (m_aDirectoryLB.GetSelectEntryCount() > 0)
            m_aDirectoryLB.RemoveEntry(m_aDirectoryLB.GetSelectEntryPos());
        m_aOKBtn.Enable(m_aDirectoryLB.GetEntryCount() > 0);
    } else if (pButton == &m_aServerBtn) {
        AddServerDirectories();
    } else if (pButton == &m_aImportBtn) {
        FontImportDialog import(this);
        import.Execute();
        // The result of the run is not looked at: if the import names no directory, AddDirectory
        // refuses the empty string.
        AddDirectory(import.GetImportedDirectory());
    } else if (pButton == &m_aOKBtn) {
        // The caller's list is rebuilt in list box order, and before EndDialog, so it is complete
        // when Execute answers 1.
        m_rDirectories.clear();
        for (std::uint16_t i = 0; i < m_aDirectoryLB.GetEntryCount(); ++i)
            m_rDirectories.push_back(m_aDirectoryLB.GetEntry(i));
        EndDialog(1);
    }
    return 0;
}
