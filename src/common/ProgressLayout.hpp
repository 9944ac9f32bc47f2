#pragma once

#include "platform/toolkit/Types.hpp"

#include <cstdint>
#include <optional>

// The geometry of the progress bar's row of blocks and the colour it is
// painted in. Pure arithmetic, shared by the bar control and its tests.

// Room between two blocks, in pixels.
constexpr long PROGRESS_BLOCK_GAP = 3;
// The whole range in hundredths of a percent.
constexpr std::uint16_t PROGRESS_HUNDREDTHS_FULL = 10000;

struct ProgressBlockLayout {
    Point origin;                    // top left of the first block
    long blockWidth = 0;
    long blockHeight = 0;
    std::uint16_t hundredthsPerBlock = PROGRESS_HUNDREDTHS_FULL;
    std::uint16_t blockCount = 1;

    // The layout for an output area of width x height pixels: blocks of the
    // height less 2 pixels above and below, two thirds as wide as high, as
    // many as fit with equal shares of the whole, the row centred.
    static ProgressBlockLayout Compute(long width, long height);
};

// The colour the blocks are filled with: the control's own foreground colour
// when one was set, else dark blue; when that equals the background it is
// made darker (bright colours) or lighter (dark colours) by 64 so the blocks
// stay visible.
Color ProgressBarColor(std::optional<Color> controlForeground, Color background);
