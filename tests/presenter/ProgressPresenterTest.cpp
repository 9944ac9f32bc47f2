// The progress dialog on real widgets: a Cancel click that arrives while a
// run is busy is seen, and the bar shows the blocks its value stands for.

#include "common/ProgressDialog.hpp"
#include "presenter/PresenterTestSupport.hpp"

#include <QImage>
#include <QMouseEvent>

#include <cstdlib>
#include <string>

using presenter_test::presenter;

namespace {

std::string picturePath(const char* file) {
    const char* build = std::getenv("KESTREL_BUILD_DIR");
    return std::string(build ? build : ".") + "/pictures/" + file;
}

// A click as the window system delivers it: queued, handled only when the
// event loop runs.
void postClick(QWidget* w) {
    const QPointF at = QPointF(w->rect().center());
    const QPointF global = QPointF(w->mapToGlobal(w->rect().center()));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

}  // namespace

TEST(ProgressPresenter, CancelClickedDuringARunIsSeenBySetValue) {
    presenter();
    ProgressDialog dlg(nullptr, true, 0, 100);
    dlg.startOperation("Reading the printer drivers");
    dlg.setRange(0, 1000);
    QWidget* cancel = presenter().PeerOf(dlg.GetCancelButton());
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());

    postClick(cancel);
    EXPECT_FALSE(dlg.isCancelled());  // nothing handled it yet
    int steps = 0;
    while (steps < 1000 && !dlg.isCancelled()) dlg.setValue(steps++);
    EXPECT_TRUE(dlg.isCancelled());
    EXPECT_EQ(steps, 1);
    // Cancel only raises the flag: the dialog stays until its owner ends it.
    EXPECT_TRUE(presenter().PeerOf(dlg)->isVisible());
}

TEST(ProgressPresenter, TheScreenShowsTheBlocksOfTheValue) {
    presenter();
    ProgressDialog dlg(nullptr, false, 0, 8);
    dlg.startOperation("Reading the printer drivers");
    dlg.setFilename("Kestrel-LaserWriter-600.ppd");
    dlg.setRange(0, 8);
    for (int i = 0; i <= 4; ++i) dlg.setValue(i);  // 4 of 8: 50 %
    ASSERT_EQ(dlg.GetProgressBar().GetValue(), 50);

    QWidget* bar = presenter().PeerOf(dlg.GetProgressBar());
    ASSERT_NE(bar, nullptr);
    const QImage image = bar->grab().toImage();
    const ProgressBlockLayout& layout = dlg.GetProgressBar().GetBlockLayout();
    ASSERT_GT(layout.blockCount, 2);
    const QColor blue(0, 0, 128);
    const Color face = dlg.GetProgressBar().GetBackground();
    const QColor background(face.GetRed(), face.GetGreen(), face.GetBlue());
    for (int k = 0; k < layout.blockCount; ++k) {
        const int x = static_cast<int>(layout.origin.X + k * (layout.blockWidth + PROGRESS_BLOCK_GAP) +
                                       layout.blockWidth / 2);
        const int y = static_cast<int>(layout.origin.Y + layout.blockHeight / 2);
        const bool reached = k * layout.hundredthsPerBlock < 5000;
        EXPECT_EQ(image.pixelColor(x, y), reached ? blue : background) << "block " << k;
    }
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(dlg, picturePath("progress-dialog.png")));

    ProgressDialog withCancel(nullptr, true, 0, 100);
    withCancel.startOperation("Reading the printer drivers");
    withCancel.setFilename("Kestrel-ColorJet-2400.ppd");
    withCancel.setValue(70);
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(withCancel, picturePath("progress-dialog-cancel.png")));
}
