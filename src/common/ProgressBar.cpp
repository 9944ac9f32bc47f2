/*
 * Paints a percentage as a row of blocks whose geometry is computed on demand and cached. SetValue
 * draws the added blocks at once when the control has a draw target; otherwise it asks for a paint
 * pass, which draws the row from 0 to the stored percentage. Resizing and stepping back mark the
 * cached geometry stale, and the next drawing computes it again.
 */
#include "common/ProgressBar.hpp"

#include <algorithm>

namespace {

constexpr std::uint16_t PERCENT_FULL = 100;

// Caps before scaling, so the result is at most 10000 and fits 16 bits: 37 gives 3700, 250 gives
// 10000.
std::uint16_t toHundredths(std::uint16_t percent) {
    return static_cast<std::uint16_t>(std::min(percent, PERCENT_FULL) * 100);
}

}  // namespace

ProgressBar::ProgressBar(Window* parent, WinBits style)
    : Control(WindowType::ProgressBar, parent, style) {
    SetOutputSizePixel(Size{150, 20});
    ImplInit();
}

ProgressBar::ProgressBar(Window* parent, const ResId& id)
    : Control(WindowType::ProgressBar, parent, id) {
    ImplInit();
}

void ProgressBar::ImplInit() {
    m_percent = 0;
    m_layoutInvalid = true;
    ImplInitSettings(true, true, true);
}

void ProgressBar::ImplInitSettings(bool font, bool foreground, bool background) {
    // The background has to be set before the fill colour, because ProgressBarColor below compares
    // the two and shifts the bar colour when they are equal.
    if (background) {
        SetBackground(IsControlBackground() ? GetControlBackground()
                                            : GetStyleSettings().faceColor);
    }
    if (foreground || font) {
        std::optional<Color> own;
        if (IsControlForeground()) own = GetControlForeground();
        SetLineColor();
        SetFillColor(ProgressBarColor(own, GetBackground()));
    }
}

const ProgressBlockLayout& ProgressBar::GetBlockLayout() {
    if (m_layoutInvalid) {
        const Size area = GetOutputSizePixel();
        // The default 150 x 20 area gives blocks of 10 x 16 pixels at a pitch of 13: 11 blocks
        // worth 909 hundredths each, the first at x = 5.
        m_layout = ProgressBlockLayout::Compute(area.Width, area.Height);
        m_layoutInvalid = false;
    }
    return m_layout;
}

void ProgressBar::ImplDrawProgress(std::uint16_t oldPercent, std::uint16_t newPercent) {
    const ProgressBlockLayout& layout = GetBlockLayout();
    DrawProgress(this, layout.origin, PROGRESS_BLOCK_GAP, layout.blockWidth, layout.blockHeight,
                 toHundredths(oldPercent), toHundredths(newPercent), layout.hundredthsPerBlock);
}

void ProgressBar::SetValue(std::uint16_t percent) {
    percent = std::min(percent, PERCENT_FULL);
    if (percent < m_percent) {
        // Blocks cannot be taken back one by one: repaint the whole bar.
        m_layoutInvalid = true;
        // Stored before Update, because a paint run from there reads m_percent.
        m_percent = percent;
        if (IsReallyVisible()) {
            Invalidate();
            Update();
        }
    } else {
        // m_percent still holds the old value here, so the drawing covers just the span up to the
        // new one; it is stored afterwards.
        if (GetDrawTarget()) {
            ImplDrawProgress(m_percent, percent);
        } else if (percent != m_percent) {
            // A screen paints only in its own paint pass: ask it for one,
            // and Paint draws the bar as it now stands.
            Invalidate();
        }
        m_percent = percent;
    }
}

// The rectangle is ignored: the row is drawn from 0 whatever part needs repainting.
void ProgressBar::Paint(const Rectangle&) { ImplDrawProgress(0, m_percent); }

void ProgressBar::Resize() {
    m_layoutInvalid = true;
    if (IsReallyVisible()) Invalidate();
}

void ProgressBar::StateChanged(StateChangedType type) {
    if (type == StateChangedType::ControlForeground) {
        ImplInitSettings(false, true, false);
        Invalidate();
    } else if (type == StateChangedType::ControlBackground) {
        ImplInitSettings(false, false, true);
        Invalidate();
    }
    Control::StateChanged(type);
}

void ProgressBar::DataChanged(const DataChangedEvent& event) {
    if (event.type == DATACHANGED_SETTINGS && (event.flags & SETTINGS_STYLE) != 0) {
        ImplInitSettings(true, true, true);
        Invalidate();
    }
    Control::DataChanged(event);
}
