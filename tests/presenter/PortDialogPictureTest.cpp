// The port dialog and the queue command settings dialog through the Qt
// presenter, offscreen: their pictures go to <build>/pictures for a person
// to look at, and real input on the port list reaches the dialog.
#include "platform/printer/XpDefaults.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/qt/InstallPresenter.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "queues/AdvancedDialog.hpp"
#include "queues/PortDialog.hpp"
#include "support/PrivateInstallation.hpp"
#include "support/TestFiles.hpp"

#include <QListWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The presenter of this program starts before the first test; it must never
// reach for a real display, even when the test's environment lost the
// platform setting.
const bool g_offscreen = ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
// Installed before the first test and removed after the last (a second
// registration by another file of the program changes nothing).
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new presenter_test::PresenterEnvironment);

class PortDialogPictureTest : public PrivateInstallation {
protected:
    PortDialogPictureTest() {
        // A configured listing that succeeds with two queues, so the
        // machine's own scheduler is not asked.
        writeProfile("[devices]\nLaser=KESTREL_LASER PostScript,lp0\n"
                     "[ports]\nlp0=lp -d lp0\ndefault_queue=lp\n"
                     "[OrvoPrinter]\nOverrideNormalProcedure=TRUE\n"
                     "PrinterQueueCommand=printf 'office|\\nprint_room|\\n'\n"
                     "PrinterQueueForeToken=<>\nPrinterQueueForeTokenCount=0\n"
                     "PrinterQueueAftToken=<|>\n");
    }
    void SetUp() override {
        PrivateInstallation::SetUp();
        Application::SetAppFileName("/opt/suite/program/kestrel-admin");
    }

    static void save(Window& dialog, const char* file) { presenter_test::savePicture(dialog, file); }
};

TEST_F(PortDialogPictureTest, PortDialog) {
    String printer("Laser");
    PortDialog dialog(nullptr, printer);
    const ComboBox* box = FindControl<ComboBox>(dialog, 3);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetEntryCount(), 5);  // lp0, default_queue, office, print_room, fax_queue
    save(dialog, "port-dialog.png");
}

// Real Qt input: a double click in the port list connects, OK writes it.
TEST_F(PortDialogPictureTest, DoubleClickAndOkThroughQt) {
    using namespace presenter_test;
    String printer("Laser");
    PortDialog dialog(nullptr, printer);
    auto peerOf = [&](std::uint16_t id) -> QWidget* {
        Window* w = dialog.FindChild(id);
        return w ? presenter().PeerOf(*w) : nullptr;
    };
    Steps steps;
    steps.then("the dialog on the screen", [&] {
            QWidget* d = presenter().PeerOf(dialog);
            return d && d->isVisible();
        })
        .then("a double click on the office line", [&] {
            QWidget* box = peerOf(3);
            auto* list = box ? box->findChild<QListWidget*>() : nullptr;
            EXPECT_NE(list, nullptr);
            if (!list) return true;
            QList<QListWidgetItem*> rows = list->findItems("office=", Qt::MatchStartsWith);
            EXPECT_EQ(rows.size(), 1);
            if (rows.size() != 1) return true;
            doubleClick(list->viewport(), list->visualItemRect(rows.front()).center());
            EXPECT_TRUE(FindControl<FixedText>(dialog, 1)->GetText().view().ends_with(": office"));
            later([&] { click(peerOf(4)); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_TRUE(steps.done());
    XpDefaults* profile = XpDefaults::getXpDefaults();
    profile->SetGroup("devices");
    EXPECT_EQ(profile->ReadKey("Laser").str(), "KESTREL_LASER PostScript,office");
}

TEST_F(PortDialogPictureTest, AdvancedDialog) {
    AdvancedDialog dialog(nullptr);
    save(dialog, "advanced-dialog.png");
}

}  // namespace
