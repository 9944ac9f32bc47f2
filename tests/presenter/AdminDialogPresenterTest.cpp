// The administration dialog on real Qt widgets (offscreen): input sent to the
// widgets reaches the model's handlers, message boxes and prompts run as
// real modal windows, and a picture of the dialog is saved for people to
// look at.

#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "common/XpResId.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "presenter/PresenterTestSupport.hpp"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

using namespace presenter_test;

testing::Environment* const g_environment = testing::AddGlobalTestEnvironment(new PresenterEnvironment);

class AdminDialogPresenterTest : public XpDialogFixture {
protected:
    void SetUp() override {
        XpDialogFixture::SetUp();
        presenter();
        dlg.reset(XpDialog::Create(nullptr, false));
    }
    void TearDown() override {
        dlg.reset();
        XpDialogFixture::TearDown();
    }
    template <class W>
    W* peer(std::uint16_t id) {
        Window* w = dlg->FindChild(id);
        EXPECT_NE(w, nullptr) << id;
        QWidget* p = w ? presenter().PeerOf(*w) : nullptr;
        EXPECT_NE(p, nullptr) << "no peer for control " << id;
        return qobject_cast<W*>(p);
    }
    QWidget* dialogPeer() { return presenter().PeerOf(*dlg); }
    bool shown() { return dialogPeer() && dialogPeer()->isVisible(); }
    QPoint rowCenter(QListWidget* list, const char* prefix) {
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->text().startsWith(QString::fromUtf8(prefix)))
                return list->visualItemRect(list->item(row)).center();
        ADD_FAILURE() << "no row " << prefix;
        return QPoint();
    }
    PushButton& modelButton(std::uint16_t id) { return *FindControl<PushButton>(*dlg, id); }
    ListBox& modelPrinters() { return *FindControl<ListBox>(*dlg, 5); }

    std::unique_ptr<XpDialog> dlg;
};

TEST_F(AdminDialogPresenterTest, ClicksAndMessageBoxesGoThroughQt) {
    // Each step waits for the state the previous action leads to: a box
    // answered is gone only when its run has returned (its window object is
    // destroyed then), and the removal is seen in the model's list.
    QPointer<QMessageBox> answered;
    Steps steps;
    steps.then("the dialog on the screen", [&] { return shown(); })
        .then("a click on the Office line", [&] {
            QListWidget* list = peer<QListWidget>(5);
            click(list->viewport(), rowCenter(list, "Office"));
            // The model's select handler ran: Office is not the default.
            EXPECT_TRUE(modelPrinters().GetSelectEntry().StartsWith("Office"));
            EXPECT_TRUE(modelButton(3).IsEnabled());
            EXPECT_TRUE(peer<QPushButton>(3)->isEnabled());
            later([&] { click(peer<QPushButton>(3)); });
            return true;
        })
        .then("the confirmation, answered No", [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return false;
            EXPECT_EQ(box->defaultButton(), messageButton(box, "No"));
            answered = box;
            later([box] { click(messageButton(box, "No")); });
            return true;
        })
        .then("back in the dialog; remove again", [&] {
            if (answered || QApplication::activeModalWidget() != dialogPeer()) return false;
            EXPECT_EQ(modelPrinters().GetEntryCount(), 3);
            later([&] { click(peer<QPushButton>(3)); });
            return true;
        })
        .then("the confirmation, answered Yes", [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return false;
            answered = box;
            later([box] { click(messageButton(box, "Yes")); });
            return true;
        })
        .then("the list shows two printers; close", [&] {
            if (answered || QApplication::activeModalWidget() != dialogPeer()) return false;
            // The peer's list follows the model's on the next turn.
            if (modelPrinters().GetEntryCount() != 2 || peer<QListWidget>(5)->count() != 2) return false;
            later([&] { click(peer<QPushButton>(1)); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dlg->Execute(), RET_CANCEL);
    EXPECT_TRUE(steps.done());
    EXPECT_FALSE(dialogPeer()->isVisible());
    EXPECT_EQ(modelPrinters().GetEntryCount(), 2);
}

// The test page's end arrives from the job's thread and is shown from Qt's
// own loop while the dialog runs.
TEST_F(AdminDialogPresenterTest, TestPageEndIsReportedFromQtsLoop) {
    const std::string job = dir.file("job.ps");
    XpDefaults::getXpDefaults()->SetGroup("ports");
    XpDefaults::getXpDefaults()->WriteKey("lp0", String("sleep 0.2; cat > '" + job + "'"));
    const auto box = [](const char* caption) -> QMessageBox* {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return b && messageButton(b, caption) ? b : nullptr;
    };
    Steps steps;
    steps.then("the dialog on the screen", [&] { return shown(); })
        .then("a click on the test page button", [&] {
            later([&] { click(peer<QPushButton>(20)); });
            return true;
        })
        .then("the confirmation, answered Yes", [&] {
            QMessageBox* b = box("Yes");
            if (!b) return false;
            EXPECT_EQ(b->text(), QString::fromStdString(XpResString(1055).str()));
            later([b] { click(messageButton(b, "Yes")); });
            return true;
        })
        .then("the end of the job", [&] {
            QMessageBox* b = box("OK");
            if (!b) return false;
            EXPECT_EQ(b->text(), QString::fromStdString(XpResString(1005).str()));
            later([b] { click(messageButton(b, "OK")); });
            return true;
        })
        .then("back in the dialog, the printer gone; close", [&] {
            // The box's window goes before its run has returned and the end
            // of the job is handled: wait for the printer to be deleted (a
            // printer that is never deleted ends in the steps' time-out).
            if (QApplication::activeModalWidget() != dialogPeer()) return false;
            if (dlg->GetTestPagePrinter() != nullptr) return false;
            later([&] { click(peer<QPushButton>(1)); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dlg->Execute(), RET_CANCEL);
    EXPECT_TRUE(steps.done());
    EXPECT_NE(testfiles::readFile(job).find("%%Title: (Velmora Test)"), std::string::npos);
}

TEST_F(AdminDialogPresenterTest, DoubleClickAndRenameThroughTheKeyboard) {
    Steps steps;
    steps.then("the dialog on the screen", [&] { return shown(); })
        .then("a double click on ColorJet makes it the default", [&] {
            QListWidget* list = peer<QListWidget>(5);
            doubleClick(list->viewport(), rowCenter(list, "ColorJet"));
            EXPECT_EQ(dlg->GetDefaultPrinterName(), "ColorJet");
            EXPECT_EQ(peer<QLabel>(8)->text(), "ColorJet");
            later([&] { click(peer<QPushButton>(17)); });
            return true;
        })
        .then("the rename prompt: type a name and press Return", [&] {
            QWidget* prompt = QApplication::activeModalWidget();
            if (!prompt || prompt == dialogPeer()) return false;
            auto* edit = prompt->findChild<QLineEdit*>();
            EXPECT_NE(edit, nullptr);
            if (!edit) return true;
            EXPECT_EQ(edit->text(), "ColorJet");
            edit->setFocus();
            edit->selectAll();
            type(edit, "Colour");
            later([edit] { key(edit, Qt::Key_Return); });
            return true;
        })
        .then("renamed; Escape closes the dialog", [&] {
            // The prompt's window goes before its modal run has returned and
            // the rename has finished: wait for the rename itself (a rename
            // that never happens ends in the steps' time-out).
            if (QApplication::activeModalWidget() != dialogPeer()) return false;
            if (dlg->GetDefaultPrinterName() != "Colour") return false;
            later([&] { key(dialogPeer(), Qt::Key_Escape); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dlg->Execute(), RET_CANCEL);
    EXPECT_TRUE(steps.done());
    dlg.reset();
    EXPECT_EQ(fileValue(systemProfile(), "windows", "device"), "Colour,KESTREL_COLOR PostScript,lp1");
}

TEST_F(AdminDialogPresenterTest, TheWindowsCloseButtonActsAsCancel) {
    Steps steps;
    steps.then("the dialog on the screen", [&] { return shown(); }).then("close the window", [&] {
        later([&] { dialogPeer()->close(); });
        return true;
    });
    steps.start();
    EXPECT_EQ(dlg->Execute(), RET_CANCEL);
    EXPECT_TRUE(steps.done());
    EXPECT_FALSE(dialogPeer()->isVisible());
}

TEST_F(AdminDialogPresenterTest, PictureOfTheDialog) {
    const std::string path = testfiles::buildDir() + "/pictures/admin-dialog.png";
    std::filesystem::remove(path);
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(*dlg, path));
    QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    const Size size = dlg->GetOutputSizePixel();
    EXPECT_EQ(picture.width(), size.Width);
    EXPECT_EQ(picture.height(), size.Height);
    // Every control lies inside the dialog, and the buttons do not overlap.
    std::vector<QRect> buttons;
    for (Window* w : dlg->GetChildren()) {
        QWidget* p = presenter().PeerOf(*w);
        ASSERT_NE(p, nullptr);
        if (!p->isVisibleTo(dialogPeer())) continue;
        EXPECT_TRUE(dialogPeer()->rect().contains(p->geometry())) << w->GetTypeName() << " " << w->GetResId();
        if (qobject_cast<QPushButton*>(p)) buttons.push_back(p->geometry());
    }
    for (std::size_t i = 0; i < buttons.size(); ++i)
        for (std::size_t j = i + 1; j < buttons.size(); ++j) EXPECT_FALSE(buttons[i].intersects(buttons[j]));
    EXPECT_FALSE(dialogPeer()->isVisible()) << "the picture is drawn without showing the dialog";
}

}  // namespace
