/*
 * Shows how far a run on the GUI thread has got, fed by calls the run makes between its steps.
 * startOperation resets the bar and shows the window; setValue turns a value into a percentage and
 * then lets pending events run, which gives a click on Cancel or a close request the chance to set
 * the cancelled flag. The flag is never cleared, so a dialog cancelled once stays cancelled
 * through later operations.
 */
#include "common/ProgressDialog.hpp"

#include "common/XpResId.hpp"
#include "platform/toolkit/Application.hpp"

#include <algorithm>

namespace {
constexpr std::uint32_t RID_PROGRESS_DIALOG = 1400;
// Room left below the bar when there is no Cancel button.
constexpr long BOTTOM_MARGIN_WITHOUT_CANCEL = 5;
}  // namespace

ProgressDialog::ProgressDialog(Window* parent, bool withCancel, int minimum, int maximum)
    : ModelessDialog(parent, XpResId(RID_PROGRESS_DIALOG)),
      m_aOperation(this, XpResId(2)),
      m_aFilename(this, XpResId(6)),
      m_aFileLabel(this, XpResId(3)),
      m_aCancel(this, XpResId(1)),
      m_aProgressBar(this, XpResId(5)),
      m_nMaximum(maximum),
      m_nMinimum(minimum),
      m_bWithCancel(withCancel) {
    if (withCancel) {
        m_aCancel.SetClickHdl(LINK(this, ProgressDialog, ClickBtnHdl));
    } else {
        // The Cancel button lies below the bar: cutting the dialog off under
        // the bar leaves it outside the visible area.
        const long bottom = m_aProgressBar.GetPosPixel().Y + m_aProgressBar.GetSizePixel().Height +
                            BOTTOM_MARGIN_WITHOUT_CANCEL;
        SetOutputSizePixel(Size{GetOutputSizePixel().Width, bottom});
    }
    FreeResource();
}

ProgressDialog::~ProgressDialog() {
    if (IsVisible()) Hide();
}

void ProgressDialog::startOperation(const String& text) {
    m_aOperation.SetText(text);
    m_aProgressBar.SetValue(0);
    if (!IsVisible()) Show();
}

void ProgressDialog::setRange(int minimum, int maximum) {
    m_nMinimum = minimum;
    m_nMaximum = maximum;
}

void ProgressDialog::setValue(int value) {
    // Widened to 64 bits so that neither the difference nor the product with 100 overflows an int.
    // In a range of 0 to 200, a value of 50 gives 25 percent.
    const long long span = static_cast<long long>(m_nMaximum) - m_nMinimum;
    long long percent = span == 0 ? 0 : static_cast<long long>(value) * 100 / span;
    percent = std::clamp(percent, 0LL, 100LL);
    m_aProgressBar.SetValue(static_cast<std::uint16_t>(percent));
    // Handlers can run inside this call, so isCancelled is worth asking after setValue returns.
    Application::Reschedule();
}

void ProgressDialog::setFilename(const String& name) {
    m_aFilename.SetText(name);
    // Painted and flushed here, so the name does not wait for the next setValue to handle events.
    m_aFilename.Update();
    Flush();
}

bool ProgressDialog::Close() {
    if (m_bWithCancel) m_bCancelled = true;
    return false;
}

IMPL_LINK(ProgressDialog, ClickBtnHdl, Button*, pButton) {
    if (pButton == &m_aCancel) m_bCancelled = true;
    return 0;
}
