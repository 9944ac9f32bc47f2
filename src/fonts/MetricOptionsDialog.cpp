/*
 * Loads the controls from the dialog's resource and turns a click on either button into the modal
 * result. The choices stay in the controls, so they can be read after the dialog has closed.
 */
#include "fonts/MetricOptionsDialog.hpp"

#include "common/XpResId.hpp"

namespace {

enum : std::uint32_t {
    DLG_METRIC_OPTIONS = 1029,
    CTL_OK = 1, CTL_CANCEL = 2, CTL_SELECTED = 3, CTL_ALL = 4, CTL_REENCODE = 5
};

}  // namespace

MetricOptionsDialog::MetricOptionsDialog(Window* parent, bool fontsSelected)
    : ModalDialog(parent, XpResId(DLG_METRIC_OPTIONS)),
      m_aSelectedBtn(this, XpResId(CTL_SELECTED)),
      m_aAllBtn(this, XpResId(CTL_ALL)),
      m_aReencodeBox(this, XpResId(CTL_REENCODE)),
      m_aOKBtn(this, XpResId(CTL_OK)),
      m_aCancelBtn(this, XpResId(CTL_CANCEL)) {
    FreeResource();
    m_aAllBtn.Check();
    m_aReencodeBox.Check();
    // The disabled button is not the checked one, because "all fonts" was checked above.
    m_aSelectedBtn.Enable(fontsSelected);
    m_aOKBtn.SetClickHdl(LINK(this, MetricOptionsDialog, ClickBtnHdl));
    m_aCancelBtn.SetClickHdl(LINK(this, MetricOptionsDialog, ClickBtnHdl));
}

MetricOptionsDialog::~MetricOptionsDialog() = default;

IMPL_LINK(MetricOptionsDialog, ClickBtnHdl, PushButton*, pButton) {
    if (pButton == &m_aOKBtn) EndDialog(RET_OK);
    else if (pButton == &m_aCancelBtn) EndDialog(RET_CANCEL);
    return 0;
}
