// The progress bar: block geometry, what each step paints, and its colour.

#include "common/ProgressBar.hpp"
#include "common/ProgressLayout.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/OutputDevice.hpp"

#include <gtest/gtest.h>

#include <vector>
#include <ostream>

namespace {

using Op = RecordingDrawTarget::Operation;

// A bar of the default size on a visible parent, painting into a recording.
struct RecordedBar {
    // Declared before the bar, which is constructed with its address.
    Window parent{nullptr};
    ProgressBar bar{&parent};
    RecordingDrawTarget target;
    RecordedBar() { bar.SetDrawTarget(&target); }

    // Left edges of the painted rectangles in painting order, enough to tell which blocks were
    // drawn.
    std::vector<long> blockXs() const {
        std::vector<long> xs;
        for (const Op& op : target.Rects()) xs.push_back(op.rect.Left);
        return xs;
    }
};

}  // namespace

TEST(ProgressBlockLayout, DefaultBarHasElevenBlocksCentred) {
    ProgressBar bar(nullptr);
    EXPECT_EQ(bar.GetOutputSizePixel(), (Size{150, 20}));
    const ProgressBlockLayout& l = bar.GetBlockLayout();
    EXPECT_EQ(l.blockWidth, 10);
    EXPECT_EQ(l.blockHeight, 16);
    // A block and its gap take 13 pixels, and 149 / 13 leaves room for 11. 10000 / 11 gives 909
    // hundredths of a percent per block. The row is 11 * 13 - 3 = 140 pixels wide, so (150 - 140)
    // / 2 = 5 is its left edge.
    EXPECT_EQ(l.hundredthsPerBlock, 909);
    EXPECT_EQ(l.blockCount, 11);
    EXPECT_EQ(l.origin, (Point{5, 2}));
}

// A bar size with the geometry expected for it; perBlock is in hundredths of a percent, so 10000
// is the full range.
struct LayoutCase {
    long width, height;
    long blockWidth;
    std::uint16_t perBlock, count;
    long originX;
};
// Test names and failure messages show the bar's size.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.width << " x " << c.height << " pixels"; }

class ProgressLayoutCases : public testing::TestWithParam<LayoutCase> {};

TEST_P(ProgressLayoutCases, Geometry) {
    const LayoutCase& c = GetParam();
    const ProgressBlockLayout l = ProgressBlockLayout::Compute(c.width, c.height);
    EXPECT_EQ(l.blockWidth, c.blockWidth);
    EXPECT_EQ(l.hundredthsPerBlock, c.perBlock);
    EXPECT_EQ(l.blockCount, c.count);
    EXPECT_EQ(l.origin.X, c.originX);
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressLayoutCases,
    testing::Values(
        // Room for one block only: one block stands for the whole range.
        LayoutCase{25, 20, 10, 10000, 1, 7},
        // Room for 110 blocks of 13 pixels, but 10000 / 110 = 90 hundredths
        // each would make 111 blocks: the bar settles on 109 of 91.
        LayoutCase{1431, 20, 10, 91, 109, 8},
        // Too low for a visible block: empty blocks, never negative sizes.
        LayoutCase{150, 3, 0, 204, 49, 3}),
    [](const testing::TestParamInfo<LayoutCase>& i) {
        // GoogleTest accepts only letters, digits and underscores in these names, hence "1431x20".
        return std::to_string(i.param.width) + "x" + std::to_string(i.param.height);
    });

TEST(ProgressBlockLayout, BlocksAlwaysFitAndNeverExceedTheWhole) {
    // Tries seven heights, since the height sets the block width, and with each the widths from 0
    // to 1600.
    for (long h = 4; h <= 40; h += 6) {
        for (long w = 0; w <= 1600; ++w) {
            const ProgressBlockLayout l = ProgressBlockLayout::Compute(w, h);
            const long pitch = l.blockWidth + PROGRESS_BLOCK_GAP;
            // If the blocks together stood for more than 10000, the last one could not be filled
            // properly even at 100 %.
            ASSERT_LE(long(l.blockCount) * l.hundredthsPerBlock, 10000) << w << "x" << h;
            ASSERT_GE(l.blockCount, 1);
            // A single block is exempt, because it remains even when the bar is narrower than the
            // block, down to width 0.
            if (l.blockCount > 1) {
                // Two pixels of margin stay free on both sides.
                ASSERT_GE(l.origin.X, 2) << w << "x" << h;
                ASSERT_LE(l.origin.X + l.blockCount * pitch - PROGRESS_BLOCK_GAP, w - 2) << w << "x" << h;
            }
        }
    }
}

TEST(ProgressBar, ForwardStepDrawsOnlyTheNewBlocks) {
    RecordedBar r;
    // 3000 / 909 is 3, so blocks 0 to 3 are painted, 13 pixels apart from 5 on.
    r.bar.SetValue(30);
    // 30 % reaches into block 3 (2727 to 3636 hundredths), drawn whole.
    EXPECT_EQ(r.blockXs(), (std::vector<long>{5, 18, 31, 44}));
    r.target.Clear();
    r.bar.SetValue(50);
    // From 30 % to 50 %: the block 30 % lies in, then blocks 4 and 5; nothing
    // is erased.
    EXPECT_EQ(r.blockXs(), (std::vector<long>{44, 57, 70}));
    // Three operations and three rectangles: no erase is hidden among them.
    EXPECT_EQ(r.target.Operations().size(), 3u);
    for (const Op& op : r.target.Rects()) {
        EXPECT_EQ(op.rect.GetWidth(), 10);
        EXPECT_EQ(op.rect.GetHeight(), 16);
        EXPECT_EQ(op.rect.Top, 2);
        // The blocks are plain filled areas without an outline.
        EXPECT_FALSE(op.line.has_value());
    }
    EXPECT_EQ(r.bar.GetValue(), 50);
}

TEST(ProgressBar, BackwardStepRepaintsTheWholeBar) {
    RecordedBar r;
    r.bar.SetValue(50);
    r.target.Clear();
    r.bar.SetValue(30);
    const std::vector<Op>& ops = r.target.Operations();
    ASSERT_FALSE(ops.empty());
    // Blocks can only be taken away by clearing, so the erase must come before the blocks that
    // remain.
    EXPECT_EQ(ops.front().kind, Op::Kind::Erase);
    EXPECT_EQ(ops.front().rect, Rectangle(Point{0, 0}, Size{150, 20}));
    EXPECT_EQ(r.blockXs(), (std::vector<long>{5, 18, 31, 44}));
    EXPECT_EQ(r.bar.GetValue(), 30);
}

TEST(ProgressBar, FullBarShowsEveryBlockAndNoMore) {
    RecordedBar r;
    r.bar.SetValue(100);
    // 10000 / 909 is 11, which would name a twelfth block; painting has to stop at block 10, whose
    // left edge is 135.
    const std::vector<long> xs = r.blockXs();
    ASSERT_EQ(xs.size(), 11u);
    EXPECT_EQ(xs.back(), 5 + 10 * 13);
    // Values beyond the end count as the end.
    r.target.Clear();
    // 250 is cut to 100, the value already shown, so nothing is painted.
    r.bar.SetValue(250);
    EXPECT_TRUE(r.target.Rects().empty());
    EXPECT_EQ(r.bar.GetValue(), 100);
}

TEST(ProgressBar, NarrowBarFillsItsSingleBlockFromTheStart) {
    Window parent(nullptr);
    ProgressBar bar(&parent);
    bar.SetOutputSizePixel(Size{25, 20});
    RecordingDrawTarget target;
    bar.SetDrawTarget(&target);
    // One percent is 100 of the 10000 hundredths the only block stands for, so it lies in block 0,
    // and that block is painted at full width.
    bar.SetValue(1);
    ASSERT_EQ(target.Rects().size(), 1u);
    EXPECT_EQ(target.Rects()[0].rect, Rectangle(Point{7, 2}, Size{10, 16}));
}

TEST(ProgressBar, ResizeRecomputesTheLayout) {
    ProgressBar bar(nullptr);
    EXPECT_EQ(bar.GetBlockLayout().blockCount, 11);
    bar.SetOutputSizePixel(Size{300, 20});
    // 299 / 13 = 23 blocks of 434 hundredths.
    EXPECT_EQ(bar.GetBlockLayout().blockCount, 23);
    EXPECT_EQ(bar.GetBlockLayout().hundredthsPerBlock, 434);
}

// An empty optional means the setter is not called, so the bar keeps its own default.
struct ColourCase {
    const char* what;
    std::optional<Color> foreground;
    std::optional<Color> background;
    Color expected;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.what; }

class ProgressColour : public testing::TestWithParam<ColourCase> {};

TEST_P(ProgressColour, BlocksArePaintedInTheBarColour) {
    const ColourCase& c = GetParam();
    RecordedBar r;
    if (c.background) r.bar.SetControlBackground(*c.background);
    if (c.foreground) r.bar.SetControlForeground(*c.foreground);
    // Ten percent is enough to have a block painted, and the first one shows the colour.
    r.bar.SetValue(10);
    ASSERT_FALSE(r.target.Rects().empty());
    EXPECT_EQ(r.target.Rects()[0].fill, c.expected) << c.what;
}

// A bar colour that would vanish into the background is shifted by 64 in each channel: 200 becomes
// 136, while (0, 0, 128) becomes (64, 64, 192).
INSTANTIATE_TEST_SUITE_P(
    Rule, ProgressColour,
    testing::Values(
        ColourCase{"default blue on the face colour", std::nullopt, std::nullopt, Color(0, 0, 128)},
        ColourCase{"own colour", Color(200, 0, 0), std::nullopt, Color(200, 0, 0)},
        ColourCase{"bright colour equal to the background is darkened", Color(200, 200, 200),
                   Color(200, 200, 200), Color(136, 136, 136)},
        ColourCase{"dark colour equal to the background is lightened", Color(0, 0, 128),
                   Color(0, 0, 128), Color(64, 64, 192)}),
    [](const testing::TestParamInfo<ColourCase>& i) { return std::to_string(i.index); });

TEST(ProgressColour, StyleChangeTakesTheNewFaceColour) {
    RecordedBar r;
    // Style settings belong to the whole application, so the old ones are kept to be put back.
    const StyleSettings old = Application::GetStyleSettings();
    StyleSettings blueFace = old;
    blueFace.faceColor = COL_BLUE;
    Application::SetStyleSettings(blueFace);
    // Painted while the face is blue, so the default blue collides with it and the recorded fill
    // is the lighter shade.
    r.bar.SetValue(10);
    // Restored before the first assertion that could leave the test, so later tests do not inherit
    // the blue face. The bar follows this change as well, which is why its background is the old
    // face colour again.
    Application::SetStyleSettings(old);
    ASSERT_FALSE(r.target.Rects().empty());
    EXPECT_EQ(r.bar.GetBackground(), old.faceColor);
    EXPECT_EQ(r.target.Rects()[0].fill, Color(64, 64, 192));
}

TEST(ProgressColour, LuminanceAbove100Darkens) {
    EXPECT_EQ(ProgressBarColor(std::nullopt, COL_BLUE), Color(64, 64, 192));
    // For a grey the luminance equals the channel value, so these two sit on either side of the
    // limit: 101 is darkened to 101 - 64 = 37, and 100 is still lightened to 164.
    EXPECT_EQ(ProgressBarColor(Color(101, 101, 101), Color(101, 101, 101)), Color(37, 37, 37));
    EXPECT_EQ(ProgressBarColor(Color(100, 100, 100), Color(100, 100, 100)), Color(164, 164, 164));
}
