// The progress dialog: its controls, the layout without Cancel, the value
// it gives the bar, and Cancel seen while a run hands events on.

#include "common/ProgressDialog.hpp"
#include "platform/toolkit/Application.hpp"

#include <gtest/gtest.h>
#include <ostream>

TEST(ProgressDialog, StartsHiddenAndShowsWithTheFirstOperation) {
    ProgressDialog dlg(nullptr, true, 0, 100);
    EXPECT_EQ(dlg.GetResId(), 1400);
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_FALSE(dlg.isCancelled());
    dlg.GetProgressBar().SetValue(40);
    dlg.startOperation("Reading the printer drivers");
    EXPECT_TRUE(dlg.IsVisible());
    EXPECT_EQ(dlg.GetOperationText().GetText(), "Reading the printer drivers");
    EXPECT_EQ(dlg.GetProgressBar().GetValue(), 0);
    dlg.setFilename("laser.ppd");
    EXPECT_EQ(dlg.GetFilenameText().GetText(), "laser.ppd");
    // The fixed label keeps its resource text.
    auto* label = FindControl<FixedText>(dlg, 3);
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->GetText().IsEmpty());
}

TEST(ProgressDialog, WithoutCancelEndsFivePixelsBelowTheBar) {
    ProgressDialog with(nullptr, true, 0, 100);
    ProgressDialog without(nullptr, false, 0, 100);
    const ProgressBar& bar = without.GetProgressBar();
    EXPECT_EQ(without.GetOutputSizePixel().Height, bar.GetPosPixel().Y + bar.GetSizePixel().Height + 5);
    EXPECT_EQ(without.GetOutputSizePixel().Width, with.GetOutputSizePixel().Width);
    EXPECT_LT(without.GetOutputSizePixel().Height, with.GetOutputSizePixel().Height);
    // With Cancel, the button lies below the bar inside the dialog.
    const CancelButton& cancel = with.GetCancelButton();
    EXPECT_GE(cancel.GetPosPixel().Y, bar.GetPosPixel().Y + bar.GetSizePixel().Height);
    EXPECT_LE(cancel.GetPosPixel().Y + cancel.GetSizePixel().Height, with.GetOutputSizePixel().Height);
    // Without it the button is cut off and sets nothing.
    EXPECT_GE(without.GetCancelButton().GetPosPixel().Y, without.GetOutputSizePixel().Height);
    EXPECT_FALSE(without.GetCancelButton().GetClickHdl().IsSet());
}

struct ValueCase {
    int minimum, maximum, value;
    std::uint16_t percent;
};
// Test names and failure messages show the range and the value.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.value << " of " << c.minimum << ".." << c.maximum;
}

class ProgressDialogValue : public testing::TestWithParam<ValueCase> {};

TEST_P(ProgressDialogValue, SetsTheBarAndHandlesEvents) {
    const ValueCase& c = GetParam();
    ProgressDialog dlg(nullptr, true, 0, 100);
    dlg.startOperation("x");
    dlg.setRange(c.minimum, c.maximum);
    const int before = Application::GetRescheduleCount();
    dlg.setValue(c.value);
    EXPECT_EQ(dlg.GetProgressBar().GetValue(), c.percent);
    EXPECT_EQ(Application::GetRescheduleCount(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Ranges, ProgressDialogValue,
                         testing::Values(ValueCase{0, 8, 3, 37},      // 300 / 8, truncated
                                         ValueCase{0, 8, 8, 100},
                                         ValueCase{0, 100, 150, 100}, // past the end: full
                                         ValueCase{0, 8, -2, 0},      // before the start: empty
                                         ValueCase{5, 5, 5, 0},       // no range: nothing to show
                                         ValueCase{0, 0, 0, 0}),
                         [](const testing::TestParamInfo<ValueCase>& i) { return std::to_string(i.index); });

namespace {

// Clicks the progress dialog's Cancel when the event loop next runs, as a
// click queued while the run is busy would be.
struct LateClick {
    ProgressDialog* dlg;
    DECL_LINK(ClickHdl, void*);
};
IMPL_LINK(LateClick, ClickHdl, void*, ) {
    dlg->GetCancelButton().Click();
    return 0;
}

}  // namespace

TEST(ProgressDialog, CancelArrivingDuringARunIsSeen) {
    ProgressDialog dlg(nullptr, true, 0, 10);
    dlg.startOperation("x");
    dlg.setRange(0, 10);
    LateClick click{&dlg};
    Application::PostUserEvent(LINK(&click, LateClick, ClickHdl));
    EXPECT_FALSE(dlg.isCancelled());
    int steps = 0;
    for (int i = 0; i < 10 && !dlg.isCancelled(); ++i, ++steps) dlg.setValue(i);
    EXPECT_EQ(steps, 1);
    EXPECT_TRUE(dlg.isCancelled());
    // Cancel does not close the dialog: its owner ends the run.
    EXPECT_TRUE(dlg.IsVisible());
}

TEST(ProgressDialog, ClosingTheWindowCancelsButKeepsItShown) {
    for (bool withCancel : {true, false}) {
        ProgressDialog dlg(nullptr, withCancel, 0, 100);
        dlg.startOperation("x");
        dlg.TypeKey(0, KEY_ESCAPE);
        EXPECT_FALSE(dlg.Close());
        EXPECT_EQ(dlg.isCancelled(), withCancel);
        EXPECT_TRUE(dlg.IsVisible());
    }
}
