// Driver import from the administration dialog on real Qt widgets: the
// import button opens the import dialog, Browse opens the directory
// chooser, the chosen directory's real PPD files are listed by printer name,
// and the drivers selected with the mouse appear in the driver list.

#include "admin/PPDImportDialog.hpp"
#include "admin/XpDialog.hpp"
#include "admin/XpDialogFixture.hpp"
#include "common/ImpPathDialog.hpp"
#include "common/PathDialog.hpp"
#include "common/ProgressDialog.hpp"
#include "platform/printer/PPDParser.hpp"
#include "platform/toolkit/Toolkit.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/PpdCorpus.hpp"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

using namespace presenter_test;
namespace fs = std::filesystem;

// Runs a driver import as a chain of steps worked through while the administration dialog's
// Execute call is running. A step returns false until the window it needs is up, then acts on it
// and returns true; clicks that open or close a dialog go through later, so the step itself can
// finish first. The fixture supplies a source directory of PPD files and an empty start directory,
// and m_names carries the expected printer names from the fixture to the last check.
template <class T>
T* liveWindow() {
    for (Window* w : Application::GetWindows())
        if (auto* t = dynamic_cast<T*>(w)) return t;
    return nullptr;
}

// Gives null for a null window, a window without a peer, or a peer of another widget class, so one
// null check covers all three.
template <class W>
W* peerOf(Window* w) {
    return w ? qobject_cast<W*>(presenter().PeerOf(*w)) : nullptr;
}

// Sends press and release directly to the widget. The buttons argument is the state after the
// event, hence NoButton on release. The position is in the widget's own coordinates.
void ctrlClick(QWidget* w, QPoint pos) {
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                      t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::ControlModifier);
        QApplication::sendEvent(w, &e);
    }
}

std::string picturePath(const char* file) {
    const char* build = std::getenv("KESTREL_BUILD_DIR");
    return std::string(build ? build : ".") + "/pictures/" + file;
}

class ChooserImport : public XpDialogFixture {
protected:
    void SetUp() override {
        XpDialogFixture::SetUp();
        m_saved = fs::current_path();
        fs::create_directories(dir.file("source"));
        // The import step selects two different rows, so fewer than two files cannot serve. The
        // skip leaves SetUp at once with dlg still null, and TearDown has to cope with that.
        const std::vector<std::string> files = kestrel::test::PpdCorpus::cached(1);
        if (files.size() < 2) GTEST_SKIP() << "the PPD driver packages give too few files";
        for (const std::string& f : files) {
            const String name = PPDParser::getPPDPrinterName(f);
            // Files without a printer name and repeated names are passed over, so m_names has one
            // entry per copied file: names A, B, A give two files and a size of 2, which the
            // list's count is compared with.
            if (name.IsEmpty() || std::find(m_names.begin(), m_names.end(), name) != m_names.end()) continue;
            fs::copy_file(f, dir.file("source") + "/" + fs::path(f).filename().string());
            m_names.push_back(name);
        }
        fs::create_directories(dir.file("empty"));
        // Start from an empty directory rather than the user's home.
        XpDefaults* p = XpDefaults::getXpDefaults();
        p->SetGroup("OrvoPrinter");
        // Has to be written before the dialogs run: the import dialog's path box is expected to
        // show this directory, with no drivers listed.
        p->WriteKey("LastPPDPath", dir.file("empty"));
        presenter();
        dlg.reset(XpDialog::Create(nullptr, false));
    }
    void TearDown() override {
        dlg.reset();
        // The error_code overload keeps a failed return to the old directory from throwing out of
        // TearDown.
        std::error_code ec;
        fs::current_path(m_saved, ec);
        XpDialogFixture::TearDown();
    }
    QWidget* mainPeer() { return dlg ? presenter().PeerOf(*dlg) : nullptr; }
    // A window covered by another modal dialog does not count as active, even when it is visible.
    bool active(Window* w) { return w && QApplication::activeModalWidget() == presenter().PeerOf(*w); }

    std::unique_ptr<XpDialog> dlg;
    std::vector<String> m_names;
    fs::path m_saved;
};

}  // namespace

TEST_F(ChooserImport, ChosenDriversReachTheDriverList) {
    const std::size_t driversBefore = FindControl<ListBox>(*dlg, 6)->GetEntryCount();
    Steps steps;
    steps.then("the administration dialog; press import", [&] {
             if (!mainPeer() || !mainPeer()->isVisible()) return false;
             later([&] { click(peerOf<QPushButton>(dlg->FindChild(25))); });
             return true;
         })
        .then("the import dialog; press Browse", [&] {
            auto* import = liveWindow<PPDImportDialog>();
            if (!active(import)) return false;
            EXPECT_EQ(import->GetPathBox().GetSelectEntry(), String(dir.file("empty")));
            EXPECT_EQ(import->GetDriverList().GetEntryCount(), 0);
            // The pointer is captured by value because this local variable is gone by the time the
            // click runs.
            later([import] { click(peerOf<QPushButton>(&import->GetSearchButton())); });
            return true;
        })
        .then("the chooser; type the source directory and press OK", [&] {
            auto* chooser = liveWindow<PathDialog>();
            if (!active(chooser)) return false;
            auto* edit = peerOf<QLineEdit>(chooser->GetImpl()->GetEdit());
            EXPECT_NE(edit, nullptr);
            if (!edit) return true;
            edit->setFocus();
            // With the whole text selected, typing replaces the path shown instead of adding to
            // it.
            edit->selectAll();
            type(edit, QString::fromStdString(dir.file("source")));
            later([chooser] { click(peerOf<QPushButton>(chooser->GetImpl()->GetOKButton())); });
            return true;
        })
        .then("the drivers listed; pick the first and the last, press OK", [&] {
            auto* import = liveWindow<PPDImportDialog>();
            // The listing hands events on while it runs, and the chooser goes
            // only after it: wait until both are gone.
            if (!active(import) || liveWindow<ProgressDialog>() || liveWindow<PathDialog>()) return false;
            QApplication::processEvents();
            EXPECT_EQ(import->GetDriverList().GetEntryCount(), m_names.size());
            auto* list = peerOf<QListWidget>(&import->GetDriverList());
            EXPECT_NE(list, nullptr);
            if (!list || list->count() < 2) return true;
            EXPECT_EQ(list->count(), static_cast<int>(m_names.size()));
            // Item rectangles are in viewport coordinates, so both clicks go to the viewport. The
            // plain click selects the first row alone; the control-click adds the last one.
            click(list->viewport(), list->visualItemRect(list->item(0)).center());
            ctrlClick(list->viewport(), list->visualItemRect(list->item(list->count() - 1)).center());
            EXPECT_EQ(import->GetDriverList().GetSelectEntryCount(), 2);
            EXPECT_TRUE(kestrel::qt::SaveWindowPicture(*import, picturePath("ppd-import.png")));
            // From here m_names holds just the two chosen names. This must follow the count checks
            // above, which need the full list.
            m_names = {import->GetDriverList().GetSelectEntry(0), import->GetDriverList().GetSelectEntry(1)};
            later([import] { click(peerOf<QPushButton>(&import->GetOKButton())); });
            return true;
        })
        .then("back in the administration dialog; close it", [&] {
            if (!active(dlg.get())) return false;
            later([&] { click(peerOf<QPushButton>(dlg->FindChild(1))); });
            return true;
        });
    steps.start();
    // Blocks until the last step's click ends the dialog; done then shows that no step was left
    // out.
    dlg->Execute();
    EXPECT_TRUE(steps.done());
    const ListBox& drivers = *FindControl<ListBox>(*dlg, 6);
    EXPECT_EQ(drivers.GetEntryCount(), driversBefore + 2);
    for (const String& n : m_names) EXPECT_NE(drivers.GetEntryPos(n), LISTBOX_ENTRY_NOTFOUND) << n.str();
}
