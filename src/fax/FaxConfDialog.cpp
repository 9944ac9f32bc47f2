/*
 * Loads the fax command and the pipe choice from the shared profile into the controls, and on OK
 * reads them back from the controls and writes them to the same profile.
 */
#include "fax/FaxConfDialog.hpp"

#include "common/XpResId.hpp"
#include "fax/FaxSettings.hpp"
#include "platform/printer/XpDefaults.hpp"

namespace {

// The ids must match the dialog's resource. Command, pipe and file keep the numbers 6 to 8 that
// the phone number dialog uses, hence the gap after 3.
enum : std::uint32_t {
    DLG_FAXCONF = 1203,
    CTL_OK = 1, CTL_CANCEL = 2, CTL_COMMAND_TEXT = 3, CTL_COMMAND = 6, CTL_PIPE = 7, CTL_FILE = 8
};

}  // namespace

FaxConfDialog::FaxConfDialog(Window* parent)
    : ModalDialog(parent, XpResId(DLG_FAXCONF)),
      m_aCommand(FaxSettings::DefaultCommand),
      m_aOKButton(this, XpResId(CTL_OK)),
      m_aCancelButton(this, XpResId(CTL_CANCEL)),
      m_aCommandText(this, XpResId(CTL_COMMAND_TEXT)),
      m_aCommandEdit(this, XpResId(CTL_COMMAND)),
      m_aPipeButton(this, XpResId(CTL_PIPE)),
      m_aFileButton(this, XpResId(CTL_FILE)) {
    // Comes after the initializer list because the controls there are built from the dialog's
    // resource.
    FreeResource();

    Config& profile = *XpDefaults::getXpDefaults();
    m_aCommand = FaxSettings::ReadCommand(profile);
    m_bUsePipe = FaxSettings::ReadUsePipe(profile);
    m_aCommandEdit.SetText(m_aCommand);
    if (m_bUsePipe) m_aPipeButton.Check();
    else m_aFileButton.Check();

    m_aOKButton.SetClickHdl(LINK(this, FaxConfDialog, ClickBtnHdl));
    m_aCancelButton.SetClickHdl(LINK(this, FaxConfDialog, ClickBtnHdl));
}

FaxConfDialog::~FaxConfDialog() = default;

IMPL_LINK(FaxConfDialog, ClickBtnHdl, PushButton*, pButton) {
    // One handler serves both buttons and tells them apart by address.
    if (pButton == &m_aOKButton) {
        m_aCommand = m_aCommandEdit.GetText();
        m_bUsePipe = m_aPipeButton.IsChecked();
        FaxSettings::Write(*XpDefaults::getXpDefaults(), m_aCommand, m_bUsePipe);
        EndDialog(1);
    } else if (pButton == &m_aCancelButton) {
        EndDialog(0);
    }
    return 0;
}
