/*
 * Lays out a directory chooser over its dialog and keeps the list, the path field and the
 * process's working directory in step. UpdateEntries reads the working directory afresh and
 * refills the list; SetPath and a double click change that directory first and refill afterwards.
 * List entries are resolved against the working directory and m_nDirCount, so a change of
 * directory without a refill would make them point elsewhere. OK passes the field's text through
 * IsFileOk, and the dialog ends with RET_OK only when that accepts it.
 */
#include "common/ImpPathDialog.hpp"

#include "common/ImpDialogLists.hpp"
#include "common/MessageBoxes.hpp"
#include "common/PathDialog.hpp"
#include "common/XpResId.hpp"
#include "platform/osl/OSecurity.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/tools/Dir.hpp"

#include <algorithm>

namespace {

constexpr std::uint32_t STR_PATH_TITLE = 3000;
constexpr std::uint32_t STR_CANNOT_ENTER = 3001;
constexpr std::uint32_t STR_DIR_LABEL = 3004;
constexpr std::uint32_t STR_NOT_A_DIRECTORY = 3007;
constexpr std::uint32_t STR_HOME = 3012;
constexpr std::uint32_t STR_NEW_DIRECTORY = 3013;
constexpr std::uint32_t STR_CREATE_DIRECTORY = 3014;

// The window type of pictures that the owner adds.
constexpr WindowType IMAGE_TYPE = WindowType::FixedBitmap;
// Extra room beside the text of an added control.
constexpr long TEXT_PADDING = 12;
// Largest side of the square an added picture gets.
constexpr long MAX_IMAGE_BOX = 160;

Size px(long w, long h) { return Window::LogicToPixel(Size{w, h}, MAP_APPFONT); }

// The width a control's text needs (mnemonic marks take no room).
long textWidth(const String& text) {
    String shown = text;
    shown.EraseAllChars('~');
    // An estimate from the average character width, so wide letters can need more. With an average
    // of 6, "~Options" counts as 7 characters and gives 42.
    return static_cast<long>(shown.Len()) * Application::GetAppFontMetrics().averageCharWidth;
}

bool isWildOrDevice(const DirEntry& path) {
    return FileStat(path).IsKind(FSYS_KIND_WILD | FSYS_KIND_DEV);
}

}  // namespace

// Another type leaves the control pointers null, so a derived class that passes one has to build
// its controls and call CountOwnChildren itself.
ImpPathDialog::ImpPathDialog(PathDialog* dialog, std::uint16_t type)
    : m_pSvPathDialog(dialog), m_nTitleId(STR_PATH_TITLE) {
    if (type == WINDOW_PATHDIALOG) {
        InitControls();
        CountOwnChildren();
    }
}

ImpPathDialog::~ImpPathDialog() = default;

// PreExecute takes the children from this index on as the owner's, so the count has to be made
// after the last own control and before the owner adds any.
void ImpPathDialog::CountOwnChildren() { m_nOwnChildren = m_pSvPathDialog->GetChildCount(); }

void ImpPathDialog::InitControls() {
    PathDialog* dlg = m_pSvPathDialog;
    // Dialog units, each size converted on its own.
    const Size margin = px(6, 6);
    const Size gap = px(3, 3);
    const Size button = px(70, 14);
    const Size label = px(142, 10);
    const Size edit = px(142, 12);
    const Size listExtra = px(0, 93);

    m_pDirTitel = std::make_unique<FixedText>(dlg);
    m_pDirTitel->SetText(XpResString(STR_DIR_LABEL));
    m_pDirTitel->SetPosSizePixel(Point{margin.Width, margin.Height}, label);

    m_pEdit = std::make_unique<Edit>(dlg, WB_BORDER);
    const Point editPos{margin.Width, margin.Height + label.Height + gap.Height};
    m_pEdit->SetPosSizePixel(editPos, edit);

    m_pDirList = std::make_unique<KbdListBox>(dlg, WB_BORDER);
    const Point listPos{margin.Width, editPos.Y + edit.Height + gap.Height};
    // In dialog units this is 93 + 9 + 10 + 12 = 124, which with a top of 34 and the bottom margin
    // of 6 makes the dialog 164 high; pixel rounding can shift that slightly.
    const Size listSize{edit.Width, listExtra.Height + 3 * gap.Height + label.Height + edit.Height};
    m_pDirList->SetPosSizePixel(listPos, listSize);
    m_pDirList->SetSelectHdl(LINK(this, ImpPathDialog, SelectHdl));
    m_pDirList->SetDoubleClickHdl(LINK(this, ImpPathDialog, DblClickHdl));

    const long column = edit.Width + 2 * margin.Width;
    long y = margin.Height;
    // Each call moves y down by one button and gap, so the order of the calls is the order on the
    // screen. An empty text leaves the button's caption untouched.
    auto place = [&](PushButton& b, const String& text) {
        if (!text.IsEmpty()) b.SetText(text);
        b.SetPosSizePixel(Point{column, y}, button);
        b.SetClickHdl(LINK(this, ImpPathDialog, ClickHdl));
        y += button.Height + gap.Height;
    };
    m_pOkBtn = std::make_unique<OKButton>(dlg, WB_DEFBUTTON);
    place(*m_pOkBtn, String());
    m_pCancelBtn = std::make_unique<CancelButton>(dlg);
    place(*m_pCancelBtn, String());
    m_pNewDirBtn = std::make_unique<PushButton>(dlg);
    place(*m_pNewDirBtn, XpResString(STR_NEW_DIRECTORY));
    m_pHomeBtn = std::make_unique<PushButton>(dlg);
    place(*m_pHomeBtn, XpResString(STR_HOME));

    dlg->SetOutputSizePixel(Size{column + button.Width + margin.Width,
                                 listPos.Y + listSize.Height + margin.Height});
    dlg->SetText(XpResString(STR_PATH_TITLE));
}

void ImpPathDialog::UpdateEntries(bool) {
    DirEntry cwd = DirEntry::CurrentDir();
    cwd.ToAbs();
    const DirListContents contents = MakeDirListContents(cwd);
    m_nDirCount = contents.pathLevels;
    m_pDirList->Clear();
    for (const String& entry : contents.entries) m_pDirList->InsertEntry(entry);
    UpdateDirs(cwd);
}

void ImpPathDialog::UpdateDirs(const DirEntry& dir) {
    // The path levels come first and the directory's own entry is the last of them: with 4 levels,
    // entry 3 is selected and entry 2 above it becomes the top one. At least one level must have
    // been counted, or the subtraction would wrap.
    const auto own = static_cast<std::uint16_t>(m_nDirCount - 1);
    m_pDirList->SelectEntryPos(own);
    m_pDirList->SetTopEntry(own > 0 ? static_cast<std::uint16_t>(own - 1) : 0);
    m_pDirList->Invalidate();
    m_pDirList->Update();
    // With a separate path display the edit field is left alone here; without one the field itself
    // shows the directory.
    if (m_pDirPath) m_pDirPath->SetText(dir.GetFull());
    else m_pEdit->SetText(dir.GetFull());
}

DirEntry ImpPathDialog::DirOfEntry(std::uint16_t pos) const {
    DirEntry cwd = DirEntry::CurrentDir();
    cwd.ToAbs();
    return DirOfListEntry(cwd, m_nDirCount, pos, m_pDirList->GetEntry(pos));
}

// Either answer to the error box returns false, and callers still run on to their refill after
// Cancel has ended the dialog.
bool ImpPathDialog::ChangeDirectory(const DirEntry& dir) {
    if (DirEntry::SetCurrentDir(dir)) return true;
    if (ShowErrorBox(m_pSvPathDialog, STR_CANNOT_ENTER, m_nTitleId, WB_OK_CANCEL | WB_DEF_OK) == RET_CANCEL)
        m_pSvPathDialog->EndDialog(RET_CANCEL);
    return false;
}

void ImpPathDialog::ShowPathInfo(std::uint32_t textId, const DirEntry& path) {
    const String text = XpResString(textId) + "\n[" + path.Abs().GetFull() + "]";
    ShowInfoBox(m_pSvPathDialog, MessageText::Composed(text, textId), m_nTitleId);
}

IMPL_LINK(ImpPathDialog, SelectHdl, ListBox*, pBox) {
    if (pBox == m_pDirList.get()) {
        const std::uint16_t pos = m_pDirList->GetSelectEntryPos();
        // Selecting only fills in the field. The working directory stays as it is, so the list
        // needs no refill.
        if (pos != LISTBOX_ENTRY_NOTFOUND) m_pEdit->SetText(DirOfEntry(pos).GetFull());
    }
    return 0;
}

IMPL_LINK(ImpPathDialog, DblClickHdl, ListBox*, pBox) {
    if (pBox != m_pDirList.get()) return 0;
    const std::uint16_t pos = m_pDirList->GetSelectEntryPos();
    // The current directory's own entry: nothing to do.
    if (pos == LISTBOX_ENTRY_NOTFOUND || static_cast<std::size_t>(pos) + 1 == m_nDirCount) return 0;
    WaitPointer wait;
    // Resolved before the change of directory, since the entry's meaning depends on the directory
    // the list was made from.
    const DirEntry dir = DirOfEntry(pos);
    if (dir.IsDirectory()) {
        if (ChangeDirectory(dir)) m_aPath = dir;
        // Runs even when entering failed, which brings list and selection back in line with the
        // directory that is still current.
        UpdateEntries(true);
    }
    return 0;
}

IMPL_LINK(ImpPathDialog, ClickHdl, Button*, pButton) {
    if (pButton == m_pOkBtn.get()) {
        DirEntry file(m_pEdit->GetText());
        if (IsFileOk(file)) {
            file.ToAbs();
            m_aPath = file;
            m_pSvPathDialog->EndDialog(RET_OK);
        } else {
            // A refused path does not end the dialog: the chooser moves to the nearest existing
            // directory instead.
            SetPath(file.Abs().GetFull());
        }
    } else if (pButton == m_pCancelBtn.get()) {
        m_pSvPathDialog->EndDialog(RET_CANCEL);
    } else if (pButton == m_pHomeBtn.get()) {
        String home;
        // Home goes through the same check as OK, so the owner's handler can refuse it, but
        // accepting it only moves the chooser there.
        if (OSecurity().getHomeDir(home) && IsFileOk(DirEntry(home))) SetPath(home);
    } else if (pButton == m_pNewDirBtn.get()) {
        DirEntry file(m_pEdit->GetText());
        // A pattern such as "*.txt" must not become a directory name. A path still missing after
        // this meets IsFileOk's own question about creating it.
        if (!file.Exists() && !FileStat(file).IsKind(FSYS_KIND_WILD)) file.MakeDir();
        if (IsFileOk(file)) SetPath(file.Abs().GetFull());
    }
    return 0;
}

// Patterns and devices are refused without a message, a missing path is offered for creation, and
// only an existing directory reaches the owner's handler. A true answer can therefore mean that
// the directory was made just now.
bool ImpPathDialog::IsFileOk(const DirEntry& path) {
    if (isWildOrDevice(path)) return false;
    if (!path.Exists()) {
        if (AskYesNo(m_pSvPathDialog, MessageText(STR_CREATE_DIRECTORY, {path.Abs().GetFull()}), m_nTitleId,
                     RET_YES) != RET_YES)
            return false;
        // A directory that cannot be made is no directory: the user is told
        // so below.
        path.MakeDir();
    }
    if (path.IsDirectory()) return m_pSvPathDialog->OK() != 0;
    ShowPathInfo(STR_NOT_A_DIRECTORY, path);
    return false;
}

void ImpPathDialog::SetPath(const String& path) {
    m_aPath = DirEntry(path);
    m_aPath.ToAbs();
    WaitPointer wait;
    const FileStat stat(m_aPath);
    // Drops the last component of a file, a pattern or a missing path. If only "/tmp" exists,
    // "/tmp/a/b" becomes "/tmp/a" here and NearestDirectory then climbs to "/tmp".
    if (stat.IsKind(FSYS_KIND_FILE | FSYS_KIND_WILD) || !stat.Exists()) m_aPath = m_aPath.GetPath();
    m_aPath = NearestDirectory(m_aPath);
    // When there is no separate path display, UpdateDirs overwrites this text during the refill
    // with the directory that is current by then.
    m_pEdit->SetText(path);
    ChangeDirectory(m_aPath);
    UpdateEntries(true);
}

// The climb stops only at a directory or at "/", so the path has to be absolute; SetPath makes it
// so beforehand.
DirEntry ImpPathDialog::NearestDirectory(DirEntry path) {
    while (!path.IsDirectory() && path.GetFull() != "/") path = path.GetPath();
    return path;
}

void ImpPathDialog::SetPath(const Edit& edit) {
    if (!edit.GetText().IsEmpty()) SetPath(edit.GetText());
}

// Answers from the field, not from m_aPath, and resolves a relative text against the working
// directory at the time of the call.
String ImpPathDialog::GetPath() const {
    DirEntry path(m_pEdit->GetText());
    path.ToAbs();
    return path.GetFull();
}

void ImpPathDialog::PreExecute() {
    // The chooser opens in the chosen path: the process's working directory
    // unless SetPath was called.
    DirEntry::SetCurrentDir(m_aPath);
    UpdateEntries(true);

    // Controls the owner added after construction go into the button column.
    PathDialog* dlg = m_pSvPathDialog;
    std::vector<Window*> added;
    for (std::size_t i = m_nOwnChildren; i < dlg->GetChildCount(); ++i) added.push_back(dlg->GetChild(i));
    if (added.empty()) return;

    std::vector<PushButton*> column;
    for (PushButton* b : {m_pOkBtn.get(), m_pCancelBtn.get(), m_pNewDirBtn.get(), m_pHomeBtn.get()})
        if (b) column.push_back(b);
    // The first button gives the starting width of the column and the height of the slots for
    // added controls.
    const Size button = column.front()->GetSizePixel();
    long width = button.Width;
    for (Window* w : added) {
        if (w->GetType() == IMAGE_TYPE) continue;
        width = std::max({width, textWidth(w->GetText()) + TEXT_PADDING, w->GetSizePixel().Width});
    }
    Size inner = dlg->GetOutputSizePixel();
    if (width > button.Width) {
        // The dialog grows by just what the column gains: going from 100 to 130 pixels adds 30 and
        // keeps the right margin.
        inner.Width += width - button.Width;
        for (PushButton* b : {m_pOkBtn.get(), m_pCancelBtn.get()}) b->SetSizePixel(Size{width, button.Height});
    }
    const Size slot{width, button.Height};
    // Measured from the placed buttons, so added controls continue the spacing of those above
    // them.
    const long pitch = column.size() > 1 ? column[1]->GetPosPixel().Y - column[0]->GetPosPixel().Y
                                         : button.Height;
    Point next = column.back()->GetPosPixel();
    for (Window* w : added) {
        if (w->GetType() == IMAGE_TYPE) continue;
        next.Y += pitch;
        w->SetPosSizePixel(next, slot);
    }
    // Pictures come in a second pass because their place depends on the final column width. With a
    // height of 300, side is 160 and the box 152, placed at y 74, and the width grows by 160 for
    // each picture.
    for (Window* w : added) {
        if (w->GetType() != IMAGE_TYPE) continue;
        const long side = std::min(inner.Height, MAX_IMAGE_BOX);
        const long box = side - 8;
        w->SetPosSizePixel(Point{inner.Width + 2, (inner.Height - box) / 2}, Size{box, box});
        inner.Width += side;
    }
    dlg->SetOutputSizePixel(inner);
}

void ImpPathDialog::PostExecute() {}
