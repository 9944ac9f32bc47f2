#include "common/ProgressLayout.hpp"

#include <algorithm>

ProgressBlockLayout ProgressBlockLayout::Compute(long width, long height) {
    ProgressBlockLayout layout;
    // A control lower than the 2-pixel margins gets empty blocks rather than
    // negative sizes.
    layout.blockHeight = std::max(0L, height - 4);
    layout.blockWidth = (2 * layout.blockHeight) / 3;
    layout.origin.Y = 2;

    const long pitch = layout.blockWidth + PROGRESS_BLOCK_GAP;
    // The width less a margin of 2 on each side, plus the gap the last block
    // does not need.
    const long available = width - 1;
    // More blocks than hundredths would give blocks with no share at all.
    long n = available > 0 ? std::min<long>(available / pitch, PROGRESS_HUNDREDTHS_FULL) : 0;

    if (n <= 1) {
        layout.hundredthsPerBlock = PROGRESS_HUNDREDTHS_FULL;
        layout.blockCount = 1;
    } else {
        // Equal shares are whole hundredths, so 10000 / share can exceed n:
        // drop blocks until that count fits too. n = 2 always fits.
        while ((PROGRESS_HUNDREDTHS_FULL / (PROGRESS_HUNDREDTHS_FULL / n)) * pitch > available) --n;
        layout.hundredthsPerBlock = static_cast<std::uint16_t>(PROGRESS_HUNDREDTHS_FULL / n);
        layout.blockCount =
            static_cast<std::uint16_t>(PROGRESS_HUNDREDTHS_FULL / layout.hundredthsPerBlock);
    }
    layout.origin.X = (width - (layout.blockCount * pitch - PROGRESS_BLOCK_GAP)) / 2;
    return layout;
}

Color ProgressBarColor(std::optional<Color> controlForeground, Color background) {
    Color bar = controlForeground.value_or(COL_BLUE);
    if (bar == background) {
        if (bar.GetLuminance() > 100) bar.DecreaseLuminance(64);
        else bar.IncreaseLuminance(64);
    }
    return bar;
}
