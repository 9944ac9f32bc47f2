// Pictures of the directory and file choosers on real widgets, filled from
// a private directory tree, for a person to look at.

#include "common/FileDialog.hpp"
#include "common/ImpFileDialog.hpp"
#include "common/ImpPathDialog.hpp"
#include "common/PathDialog.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/TempDir.hpp"

#include <QKeyEvent>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using presenter_test::presenter;
namespace fs = std::filesystem;

namespace {

std::string picturePath(const char* file) {
    const char* build = std::getenv("KESTREL_BUILD_DIR");
    return std::string(build ? build : ".") + "/pictures/" + file;
}

class ChooserPicture : public testing::Test {
protected:
    void SetUp() override {
        m_saved = fs::current_path();
        ASSERT_TRUE(m_tmp.valid());
        m_base = fs::canonical(m_tmp.path());
        m_root = m_base / "fonts" / "type1";
        for (const char* d : {"urw-base35", "Adobe", "gsfonts", "local", ".cache"})
            fs::create_directories(m_root / d);
        for (const char* f : {"n019003l.afm", "n019003l.pfb", "n021003l.afm", "n021003l.pfb", "fonts.dir", "README"})
            std::ofstream(m_root / f) << f << "\n";
        fs::current_path(m_root);
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(m_saved, ec);
    }
    // A typed letter as the window system delivers it, each with its own
    // time stamp.
    static void typeLetter(QWidget* w, const char* letter) {
        static unsigned long stamp = 1000;
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(letter));
        press.setTimestamp(++stamp);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString::fromLatin1(letter));
        release.setTimestamp(++stamp);
        QApplication::sendEvent(w, &release);
    }
    // The rows a list peer shows.
    static int rows(QWidget* peer) {
        auto* list = qobject_cast<QListWidget*>(peer);
        return list ? list->count() : -1;
    }

    // Under /tmp itself, not $TMPDIR: the pictures and the entry count show
    // every level of the path, and no level may begin with a letter typed.
    testfiles::TempDir m_tmp{"kestrel-pictures", "/tmp"};
    fs::path m_saved, m_base, m_root;
};

}  // namespace

TEST_F(ChooserPicture, PathChooser) {
    presenter();
    PathDialog dlg(nullptr);
    dlg.GetImpl()->PreExecute();
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(dlg, picturePath("path-chooser.png")));
    // What the picture shows is what the model holds.
    EXPECT_EQ(rows(presenter().PeerOf(*dlg.GetImpl()->GetDirList())), dlg.GetImpl()->GetDirList()->GetEntryCount());
    EXPECT_EQ(dlg.GetImpl()->GetDirList()->GetEntryCount(), dlg.GetImpl()->GetDirCount() + 4);

    // A letter typed on the screen moves the selection once, to the next
    // entry beginning with it, and the screen shows that entry selected.
    auto* list = qobject_cast<QListWidget*>(presenter().PeerOf(*dlg.GetImpl()->GetDirList()));
    ASSERT_NE(list, nullptr);
    for (const char* expected : {"gsfonts", "gsfonts"}) {  // no other entry begins with g
        typeLetter(list, "G");
        String model = dlg.GetImpl()->GetDirList()->GetSelectEntry();
        model.EraseLeadingChars(' ');
        EXPECT_EQ(model.str(), expected);
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems()[0]->text().trimmed().toStdString(), expected);
    }
    typeLetter(list, "a");
    String model = dlg.GetImpl()->GetDirList()->GetSelectEntry();
    model.EraseLeadingChars(' ');
    EXPECT_EQ(model.str(), "Adobe");
    QApplication::processEvents();
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems()[0]->text().trimmed().toStdString(), "Adobe");
}

TEST_F(ChooserPicture, FileChooser) {
    presenter();
    FileDialog dlg(nullptr);
    dlg.AddFilter("Font metrics (*.afm)", "*.afm");
    dlg.AddFilter("All files (*)", "*");
    dlg.GetImpl()->PreExecute();
    ASSERT_TRUE(kestrel::qt::SaveWindowPicture(dlg, picturePath("file-chooser.png")));
    EXPECT_EQ(rows(presenter().PeerOf(*dlg.GetFileImpl()->GetFileList())), 2);
    EXPECT_EQ(rows(presenter().PeerOf(*dlg.GetImpl()->GetDirList())), dlg.GetImpl()->GetDirList()->GetEntryCount());
}
