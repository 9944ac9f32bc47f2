/*
 * Wraps a chooser in a modal dialog and forwards the path calls to the implementation made in the
 * constructor. Execute frames the modal run with PreExecute, which readies the chooser for
 * display, and PostExecute.
 */
#include "common/PathDialog.hpp"

#include "common/ImpFileDialog.hpp"
#include "common/ImpPathDialog.hpp"

ImpDqFileDlg::ImpDqFileDlg() = default;
ImpDqFileDlg::~ImpDqFileDlg() = default;

void ImpDqFileDlg::CreateDialog(PathDialog* dialog, std::uint32_t style, std::uint16_t type) {
    // The old implementation's controls go before the new one builds its own,
    // so that the dialog's children are exactly the new chooser's.
    m_pDlg.reset();
    // Any type other than WINDOW_PATHDIALOG gets the file chooser.
    if (type == WINDOW_PATHDIALOG) m_pDlg = std::make_unique<ImpPathDialog>(dialog, type);
    else m_pDlg = std::make_unique<ImpFileDialog>(dialog, style, type);
}

PathDialog::PathDialog(Window* parent, WinBits style)
    : ModalDialog(parent, style | WB_MOVEABLE | WB_CLOSEABLE) {
    m_aImpl.CreateDialog(this, static_cast<std::uint32_t>(style), WINDOW_PATHDIALOG);
}

PathDialog::~PathDialog() = default;

short PathDialog::Execute() {
    GetImpl()->PreExecute();
    const short result = ModalDialog::Execute();
    GetImpl()->PostExecute();
    // Callers see just two results: whatever is not RET_OK counts as Cancel.
    return result == RET_OK ? RET_OK : RET_CANCEL;
}

String PathDialog::GetPath() const { return GetImpl()->GetPath(); }
void PathDialog::SetPath(const String& path) { GetImpl()->SetPath(path); }
void PathDialog::SetPath(const Edit& edit) { GetImpl()->SetPath(edit); }

// Without a handler the answer is 1, which accepts the directory; IsFileOk takes a 0 from the
// handler as a refusal.
long PathDialog::OK() { return m_aOKHdl.IsSet() ? m_aOKHdl.Call(this) : 1; }
