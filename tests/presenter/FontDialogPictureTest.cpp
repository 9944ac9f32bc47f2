// The font dialogs through the Qt presenter, offscreen: their pictures go
// to <build>/pictures for a person to look at.
#include "common/XpResId.hpp"
#include "fonts/FontImportDialog.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/FontPathListDlg.hpp"
#include "fonts/MetricOptionsDialog.hpp"
#include "fonts/UnxScriptFile.hpp"
#include "presenter/PresenterTestSupport.hpp"
#include "support/TestFiles.hpp"

#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Saves pictures of the font dialogs and renames two fonts through real input in the name dialog.
// The fixture builds four font records and a nearly empty psstd.fonts in a temporary directory,
// and the tests hand these to the dialogs. In the interactive test the steps run inside Execute,
// and the outcome is read from the same records afterwards. The offscreen platform is set first,
// unless the variable already has a value.
const bool g_offscreen = ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new presenter_test::PresenterEnvironment);

class FontDialogPictureTest : public testing::Test {
protected:
    FontDialogPictureTest() : m_xppath("XPPATH", dir.file("xprinter")) {
        // The first two share the family and differ in weight, which the interactive test relies
        // on; the third has another family and serves as the unselected one.
        const char* const names[][2] = {
            {"NimbusSans-Regular.pfb", "-urw-nimbus sans-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
            {"NimbusSans-Bold.pfb", "-urw-nimbus sans-bold-r-normal--0-0-0-0-p-0-iso8859-1"},
            {"NimbusMonoPS-Italic.pfb", "-urw-nimbus mono ps-medium-i-normal--0-0-0-0-m-0-iso8859-1"},
            {"C059-Roman.pfb", "-urw-c059-medium-r-normal--0-0-0-0-p-0-iso8859-1"},
        };
        for (const auto& n : names) {
            auto* font = new Type1FontFile;
            // Only the path is recorded; no font file is created here.
            font->fontFile = DirEntry(String(dir.file(std::string("fonts/") + n[0])));
            font->fontName = n[1];
            m_fonts.push_back(font);
        }
        testfiles::writeFile(dir.file("xprinter/psstd.fonts"), "# standard fonts\n");
    }
    // The records are raw pointers made in the constructor, so they are released here.
    ~FontDialogPictureTest() override { DeleteFontRecords(m_fonts); }

    // Declared before m_xppath, whose initialiser uses it. Destruction goes the other way round,
    // so the environment guard ends before the directory does.
    testfiles::TempDir dir;
    testfiles::ScopedEnv m_xppath;
    Type1FontFileList m_fonts;
};

TEST_F(FontDialogPictureTest, FontDirectories) {
    StringList directories{"/usr/share/fonts/X11/Type1", "/usr/local/share/fonts/type1",
                           "/opt/suite/share/fonts/type1"};
    FontPathListDlg dialog(nullptr, directories);
    presenter_test::savePicture(dialog, "font-directories-dialog.png", 300, 150);
}

// With the texts the installation shows them with.
TEST_F(FontDialogPictureTest, FontListWithAndWithoutRemoval) {
    FontListDlg named(nullptr, m_fonts, XpResString(1043), XpResString(1042), true, true);
    presenter_test::savePicture(named, "font-list-dialog.png", 300, 170);
    FontListDlg plain(nullptr, m_fonts, XpResString(1044), XpResString(1041), false, false);
    presenter_test::savePicture(plain, "font-list-dialog-without-removal.png", 300, 170);
}

TEST_F(FontDialogPictureTest, FontNames) {
    UnxScriptFile psstd(String(dir.file("xprinter/psstd.fonts")));
    FontNameDlg dialog(nullptr, psstd, m_fonts);
    presenter_test::savePicture(dialog, "font-name-dialog.png", 440, 190);
}

TEST_F(FontDialogPictureTest, MetricOptions) {
    MetricOptionsDialog dialog(nullptr, false);
    presenter_test::savePicture(dialog, "metric-options-dialog.png", 200, 70);
}

TEST_F(FontDialogPictureTest, FontImport) {
    FontImportDialog dialog(nullptr);
    presenter_test::savePicture(dialog, "font-import-dialog.png", 280, 75);
}

// Real Qt input in the name dialog: a control-click adds the second font to
// the selection (the fields show "*" where the fonts differ), a family typed
// into the field and Apply write both fonts' entries, OK ends the run.
TEST_F(FontDialogPictureTest, NameDialogSelectsTypesAndAppliesThroughQt) {
    using namespace presenter_test;
    UnxScriptFile psstd(String(dir.file("xprinter/psstd.fonts")));
    FontNameDlg dialog(nullptr, psstd, m_fonts);
    auto peerOf = [&](std::uint16_t id) -> QWidget* {
        Window* w = dialog.FindChild(id);
        return w ? presenter().PeerOf(*w) : nullptr;
    };
    Steps steps;
    steps.then("the dialog on the screen", [&] {
            QWidget* d = presenter().PeerOf(dialog);
            if (!d || !d->isVisible()) return false;
            auto* list = qobject_cast<QListWidget*>(peerOf(20));
            // In this mode a control-click adds a row to the selection instead of replacing it.
            EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            // Row 1 is the second font. The next step expects two selected entries after this one
            // click, so the first row must be selected from the start.
            const QPoint row = list->visualItemRect(list->item(1)).center();
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(row), QPointF(list->viewport()->mapToGlobal(row)),
                              Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
            QApplication::sendEvent(list->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(row),
                                QPointF(list->viewport()->mapToGlobal(row)), Qt::LeftButton, Qt::NoButton,
                                Qt::ControlModifier);
            QApplication::sendEvent(list->viewport(), &release);
            return true;
        })
        .then("both fonts selected: the weights differ", [&] {
            // Waits for the model, not just the widget, to hold both rows before the fields are
            // read.
            if (FindControl<ListBox>(dialog, 20)->GetSelectEntryCount() != 2) return false;
            // Medium and bold differ, so the weight field shows the star, while the common family
            // is shown as it is.
            EXPECT_EQ(FindControl<Edit>(dialog, 4)->GetText(), "*");
            EXPECT_EQ(FindControl<Edit>(dialog, 3)->GetText(), "nimbus sans");
            auto* family = qobject_cast<QLineEdit*>(peerOf(3));
            family->selectAll();
            // Empties the field first, so the typed family is all that it holds.
            key(family, Qt::Key_Backspace);
            type(family, "Nimbus-Sans");
            click(peerOf(22));
            // Button 16 ends the run, so its click is put off; button 22 is clicked directly and
            // keeps the dialog open.
            later([&] { click(peerOf(16)); });
            return true;
        });
    steps.start();
    EXPECT_EQ(dialog.Execute(), 0);
    EXPECT_TRUE(steps.done());
    // A hyphen separates the fields of an X font name, so the typed Nimbus-Sans is stored as
    // Nimbus_Sans. The four zeros after the double hyphen become %d, while the later zero after p
    // stays.
    EXPECT_EQ(m_fonts[0]->fontName, "-urw-Nimbus_Sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1");
    EXPECT_EQ(m_fonts[1]->fontName, "-urw-Nimbus_Sans-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1");
    // The unselected font keeps its family, yet its four size fields are rewritten too, so that
    // change is not limited to the selection.
    EXPECT_EQ(m_fonts[2]->fontName, "-urw-nimbus mono ps-medium-i-normal--%d-%d-%d-%d-m-0-iso8859-1");
}

}  // namespace
