/*
 * Runs the file chooser's controls: a name field, a file list, a directory list and a filter list.
 * The process's working directory is shared state: choosing a directory or entering a path changes
 * it, and UpdateEntries then fills the lists from it, using m_aMask and m_cMaskSeparator for the
 * files. A name must pass IsFileOk before the dialog ends with RET_OK. m_aFilterList and the
 * entries of m_pTypeList run in parallel, so one index serves both.
 */
#include "common/ImpFileDialog.hpp"

#include "common/FileDialog.hpp"
#include "common/ImpDialogLists.hpp"
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "platform/tools/Dir.hpp"

namespace {

constexpr std::uint32_t STR_OPEN_TITLE = 3002;
constexpr std::uint32_t STR_FILE_LABEL = 3003;
constexpr std::uint32_t STR_DIR_LABEL = 3004;
constexpr std::uint32_t STR_TYPE_LABEL = 3005;
constexpr std::uint32_t STR_NOT_A_FILE = 3006;
constexpr std::uint32_t STR_REPLACE_FILE = 3008;
constexpr std::uint32_t STR_PARENT_ENTRY = 3009;
constexpr std::uint32_t STR_SAVE_TITLE = 3010;

void place(Window& w, long x, long y, long width, long height) {
    w.SetPosSizePixel(Point{x, y}, Size{width, height});
}

bool hasWildChar(const String& s) {
    return s.Search('*') != String::NotFound || s.Search('?') != String::NotFound;
}

}  // namespace

ImpFileDialog::ImpFileDialog(PathDialog* dialog, std::uint32_t style, std::uint16_t type)
    : ImpPathDialog(dialog, type), m_bOpen((style & WB_SAVEAS) == 0) {
    // Chosen before InitControls, which puts this title on the dialog. The children are counted
    // last, once the controls exist.
    m_nTitleId = m_bOpen ? STR_OPEN_TITLE : STR_SAVE_TITLE;
    InitControls();
    CountOwnChildren();
}

ImpFileDialog::~ImpFileDialog() = default;

// Null when the dialog is not a FileDialog, which is why the handlers test the result before they
// notify it.
FileDialog* ImpFileDialog::GetFileDialog() const { return dynamic_cast<FileDialog*>(m_pSvPathDialog); }

void ImpFileDialog::InitControls() {
    PathDialog* dlg = m_pSvPathDialog;

    m_pFileTitel = std::make_unique<FixedText>(dlg);
    m_pFileTitel->SetText(XpResString(STR_FILE_LABEL));
    place(*m_pFileTitel, 10, 12, 160, 18);

    m_pEdit = std::make_unique<Edit>(dlg, WB_BORDER);
    place(*m_pEdit, 10, 31, 160, 20);
    m_pEdit->SetText(m_aMask);

    m_pFileList = std::make_unique<ListBox>(dlg, WB_BORDER);
    place(*m_pFileList, 10, 58, 160, 132);
    m_pFileList->SetSelectHdl(LINK(this, ImpFileDialog, SelectHdl));
    m_pFileList->SetDoubleClickHdl(LINK(this, ImpFileDialog, DblClickHdl));

    m_pDirTitel = std::make_unique<FixedText>(dlg);
    m_pDirTitel->SetText(XpResString(STR_DIR_LABEL));
    place(*m_pDirTitel, 180, 12, 160, 18);

    m_pDirPath = std::make_unique<FixedText>(dlg);
    place(*m_pDirPath, 180, 33, 160, 20);

    m_pDirList = std::make_unique<KbdListBox>(dlg, WB_BORDER);
    place(*m_pDirList, 180, 58, 160, 132);
    m_pDirList->SetDoubleClickHdl(LINK(this, ImpFileDialog, DblClickHdl));

    m_pTypeTitel = std::make_unique<FixedText>(dlg);
    m_pTypeTitel->SetText(XpResString(STR_TYPE_LABEL));
    place(*m_pTypeTitel, 10, 198, 160, 18);

    // A drop-down list: its size is that of the closed field; the toolkit
    // opens the list below it as long as it needs.
    m_pTypeList = std::make_unique<ListBox>(dlg, WB_BORDER | WB_DROPDOWN);
    place(*m_pTypeList, 10, 217, 340, 22);
    // A single selection here goes to the double-click handler, so that a filter takes effect as
    // soon as it is picked; the handler tells the lists apart by their pointers.
    m_pTypeList->SetSelectHdl(LINK(this, ImpFileDialog, DblClickHdl));

    m_pOkBtn = std::make_unique<OKButton>(dlg, WB_DEFBUTTON);
    place(*m_pOkBtn, 355, 10, 80, 26);
    m_pOkBtn->SetClickHdl(LINK(this, ImpFileDialog, ClickHdl));
    m_pCancelBtn = std::make_unique<CancelButton>(dlg);
    place(*m_pCancelBtn, 355, 45, 80, 26);
    m_pCancelBtn->SetClickHdl(LINK(this, ImpFileDialog, ClickHdl));

    dlg->SetOutputSizePixel(Size{445, 250});
    dlg->SetText(XpResString(m_nTitleId));
}

IMPL_LINK(ImpFileDialog, SelectHdl, ListBox*, pBox) {
    if (pBox == m_pFileList.get()) {
        // Selecting only copies the name into the field; the dialog stays open until a double
        // click or the OK button.
        m_pEdit->SetText(m_pFileList->GetSelectEntry());
        if (FileDialog* fd = GetFileDialog()) fd->FileSelect();
    }
    return 0;
}

IMPL_LINK(ImpFileDialog, DblClickHdl, ListBox*, pBox) {
    if (pBox == m_pFileList.get()) {
        const String name = m_pFileList->GetSelectEntry();
        // The list holds bare names, so they are completed with the working directory they were
        // read from.
        DirEntry cwd = DirEntry::CurrentDir().Abs();
        DirEntry path = name == XpResString(STR_PARENT_ENTRY) ? cwd.GetPath() : cwd + name;
        // IsFileOk comes last because it can open message boxes and calls the dialog's OK.
        if (!path.IsDirectory() && IsFileOk(path)) {
            m_aPath = path;
            m_pSvPathDialog->EndDialog(RET_OK);
        }
    } else if (pBox == m_pDirList.get()) {
        const std::uint16_t pos = m_pDirList->GetSelectEntryPos();
        if (pos == LISTBOX_ENTRY_NOTFOUND) return 0;
        WaitPointer wait;
        const DirEntry dir = DirOfEntry(pos);
        // m_aPath follows only a change that succeeded. The lists are refilled either way from the
        // actual working directory, so after a failure they still show where the process is.
        if (ChangeDirectory(dir)) m_aPath = dir;
        UpdateEntries(true);
        if (FileDialog* fd = GetFileDialog()) fd->FileSelect();
    } else if (pBox == m_pTypeList.get()) {
        SetMaskFromFilter(false);
        m_pEdit->SetText(m_aMask);
        UpdateEntries(false);
        if (FileDialog* fd = GetFileDialog()) fd->FilterSelect();
    }
    return 0;
}

IMPL_LINK(ImpFileDialog, ClickHdl, Button*, pButton) {
    if (pButton == m_pOkBtn.get()) {
        DirEntry path(m_pEdit->GetText());
        if (IsFileOk(path)) {
            m_aPath = path.Abs();
            m_pSvPathDialog->EndDialog(RET_OK);
        } else {
            EnterPathWithMask(path.Abs());
        }
    } else if (pButton == m_pCancelBtn.get()) {
        m_pSvPathDialog->EndDialog(RET_CANCEL);
    }
    return 0;
}

void ImpFileDialog::EnterPathWithMask(const DirEntry& path) {
    WaitPointer wait;
    DirEntry dir = path;
    const FileStat stat(path);
    // A file, a pattern or a name that does not exist gives its last part as the new mask; an
    // existing directory leaves the mask as it was.
    if (stat.IsKind(FSYS_KIND_FILE | FSYS_KIND_WILD) || !stat.Exists()) {
        m_aMask = dir.CutName();
        m_cMaskSeparator = m_aMask.Search(';') != String::NotFound ? ';' : '\0';
    }
    dir = NearestDirectory(dir);
    m_aPath = dir;
    m_pEdit->SetText(m_aMask);
    // Must precede UpdateEntries, which lists the working directory and not the path given here.
    ChangeDirectory(dir);
    UpdateEntries(true);
}

// A new filter affects the files alone, so withDirs is false then and the directory list is kept.
void ImpFileDialog::UpdateEntries(bool withDirs) {
    WaitPointer wait;
    DirEntry cwd = DirEntry::CurrentDir().Abs();
    m_pFileList->Clear();
    for (const String& name : MakeFileListContents(cwd, m_aMask, m_cMaskSeparator))
        m_pFileList->InsertEntry(name);
    if (withDirs) ImpPathDialog::UpdateEntries(true);
    m_pFileList->SetNoSelection();
}

// Decides whether path may end the dialog. Patterns, devices and directories are refused without a
// message, since the OK button goes on to navigate to them. Opening needs an existing plain file,
// and saving asks before an existing one is replaced.
bool ImpFileDialog::IsFileOk(const DirEntry& path) {
    const FileStat stat(path);
    if (stat.IsKind(FSYS_KIND_WILD | FSYS_KIND_DEV)) return false;
    if (stat.IsKind(FSYS_KIND_DIR)) return false;
    if (m_bOpen) {
        if (!stat.IsKind(FSYS_KIND_FILE)) {
            ShowPathInfo(STR_NOT_A_FILE, path);
            return false;
        }
    } else {
        // The check uses the name with its extension added, as GetPath returns it: "notes" under
        // the filter "*.afm" asks about notes.afm, not notes.
        const DirEntry extended(ExtendFileName(path));
        if (FileStat(extended).IsKind(FSYS_KIND_FILE)) {
            const String text = XpResString(STR_REPLACE_FILE) + "\n[" + path.Abs().GetFull() + "]";
            const MessageText question = MessageText::Composed(text, STR_REPLACE_FILE);
            // Anything but an explicit Yes keeps the dialog open, and No is preselected.
            if (AskYesNo(m_pSvPathDialog, question, m_nTitleId, RET_NO) != RET_YES) return false;
        }
    }
    // The dialog's own OK has the last word, and is asked only when the checks above have passed.
    return m_pSvPathDialog->OK() != 0;
}

// Completes a name that has no extension from the selected filter, or from the dialog's default
// extension when no filter is selected. With "*.afm" the text after the first dot is "afm", so
// "notes" becomes "notes.afm". The result is absolute in each case.
String ImpFileDialog::ExtendFileName(DirEntry entry) const {
    entry.ToAbs();
    if (!entry.GetExtension().IsEmpty()) return entry.GetFull();

    String ext;
    const std::uint16_t selected = m_pTypeList->GetSelectEntryPos();
    if (selected != LISTBOX_ENTRY_NOTFOUND && selected < m_aFilterList.size()) {
        const String& type = m_aFilterList[selected].second;
        const std::size_t dot = type.Search('.');
        if (dot != String::NotFound) ext = type.Copy(dot + 1);
        // "*.*" names no definite extension, and "*.afm;*.pfb" leaves "afm;*.pfb", which still
        // holds a wildcard; in both cases the name stays as typed.
        if (hasWildChar(ext)) ext = String();
    } else {
        ext = m_pSvPathDialog->GetDefaultExt();
    }
    // Matters for the default extension, which may be given as a pattern: "*.afm" is cut to
    // ".afm", and the test below then adds no second dot.
    std::size_t skip = 0;
    while (ext.GetChar(skip) == '*' || ext.GetChar(skip) == '?') ++skip;
    ext = ext.Copy(skip);
    if (ext.IsEmpty()) return entry.GetFull();
    String name = entry.GetName();
    if (ext.GetChar(0) != '.') name += '.';
    entry.SetName(name + ext);
    return entry.GetFull();
}

// Built from the name field as it stands now, not from m_aPath.
String ImpFileDialog::GetPath() const { return ExtendFileName(DirEntry(m_pEdit->GetText())); }

void ImpFileDialog::SetPath(const String& path) { EnterPathWithMask(DirEntry(path).Abs()); }

void ImpFileDialog::SetPath(const Edit& edit) {
    // An empty field leaves directory, mask and lists untouched.
    if (!edit.GetText().IsEmpty()) SetPath(edit.GetText());
}

// Takes mask and separator from the selected filter; with none selected the mask is "*" and is not
// split. The flag only matters for a pattern without ';', which then gets no separator.
void ImpFileDialog::SetMaskFromFilter(bool separatorOnlyWhenNeeded) {
    const std::uint16_t selected = m_pTypeList->GetSelectEntryPos();
    if (selected != LISTBOX_ENTRY_NOTFOUND && selected < m_aFilterList.size()) {
        m_aMask = m_aFilterList[selected].second;
        const bool alternatives = m_aMask.Search(';') != String::NotFound;
        m_cMaskSeparator = (!separatorOnlyWhenNeeded || alternatives) ? ';' : '\0';
    } else {
        m_aMask = "*";
        m_cMaskSeparator = '\0';
    }
}

void ImpFileDialog::PreExecute() {
    if (m_aFilterList.empty()) {
        m_pTypeList->Disable();
        m_pTypeTitel->Disable();
    }
    // The filter selected before the dialog runs supplies the starting mask, which also replaces
    // the text in the name field.
    SetMaskFromFilter(true);
    m_pEdit->SetText(m_aMask);
    ImpPathDialog::PreExecute();
}

void ImpFileDialog::AddFilter(const String& name, const String& type) {
    m_aFilterList.emplace_back(name, type);
    m_pTypeList->InsertEntry(name);
    // Selects the new entry whenever nothing is selected, so this also happens after SetCurFilter
    // was given an unknown name. The position relies on the entry having been added at the end.
    if (m_pTypeList->GetSelectEntryCount() == 0)
        m_pTypeList->SelectEntryPos(static_cast<std::uint16_t>(m_pTypeList->GetEntryCount() - 1));
}

void ImpFileDialog::RemoveFilter(const String& name) {
    for (std::size_t i = 0; i < m_aFilterList.size(); ++i) {
        if (m_aFilterList[i].first == name) {
            // Both containers lose the same index, or later filters would be paired with the wrong
            // pattern.
            m_aFilterList.erase(m_aFilterList.begin() + static_cast<long>(i));
            m_pTypeList->RemoveEntry(static_cast<std::uint16_t>(i));
            return;
        }
    }
}

void ImpFileDialog::RemoveAllFilter() {
    m_aFilterList.clear();
    m_pTypeList->Clear();
}

void ImpFileDialog::SetCurFilter(const String& name) {
    for (std::size_t i = 0; i < m_aFilterList.size(); ++i) {
        if (m_aFilterList[i].first == name) {
            m_pTypeList->SelectEntryPos(static_cast<std::uint16_t>(i));
            return;
        }
    }
    // An unknown name clears the selection. The mask changes only when SetMaskFromFilter next
    // runs, and then becomes "*".
    m_pTypeList->SetNoSelection();
}

String ImpFileDialog::GetCurFilter() const { return m_pTypeList->GetSelectEntry(); }

String ImpFileDialog::GetFilterName(std::uint16_t index) const {
    return index < m_aFilterList.size() ? m_aFilterList[index].first : String();
}

String ImpFileDialog::GetFilterType(std::uint16_t index) const {
    return index < m_aFilterList.size() ? m_aFilterList[index].second : String();
}
