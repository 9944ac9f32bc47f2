#pragma once

#include "common/ProgressLayout.hpp"
#include "platform/toolkit/Window.hpp"
#include "platform/tools/Export.hpp"

#include <cstdint>

// A row of equal blocks that fills from left to right as a run advances.
// The blocks follow the control's height, are centred in it and are drawn
// with DrawProgress in the bar colour (see ProgressBarColor).
//
// A step forward draws only the blocks it adds; a step back repaints the
// whole bar.
class KESTREL_EXPORT ProgressBar : public Control {
public:
    // An output area of 150 x 20 pixels.
    ProgressBar(Window* parent, WinBits style = 0);
    // Position and size from the resource.
    ProgressBar(Window* parent, const ResId& id);

    // The percentage reached, 0 to 100 (more counts as 100).
    void SetValue(std::uint16_t percent);
    std::uint16_t GetValue() const { return m_percent; }

    // The block geometry for the current size (computed when needed).
    const ProgressBlockLayout& GetBlockLayout();

    void Paint(const Rectangle& rect) override;
    void Resize() override;
    void StateChanged(StateChangedType type) override;
    void DataChanged(const DataChangedEvent& event) override;

private:
    void ImplInit();
    void ImplInitSettings(bool font, bool foreground, bool background);
    void ImplDrawProgress(std::uint16_t oldPercent, std::uint16_t newPercent);

    std::uint16_t m_percent = 0;
    bool m_layoutInvalid = true;
    ProgressBlockLayout m_layout;
};
