// The font name dialog and the metric options through the scripted user:
// the psstd.fonts entries it writes, the name fields, removal of installed
// fonts (and never of a user's own files) and the metric conversion.

#include "common/ProgressDialog.hpp"
#include "fonts/FontDialogsFixture.hpp"
#include "fonts/FontNameDlg.hpp"
#include "fonts/MetricOptionsDialog.hpp"
#include "fonts/UnxScriptFile.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/ComboBox.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace fontdlgtest;

namespace {

ListBox& fontList(FontNameDlg& d) { return *FindControl<ListBox>(d, 20); }
Edit& field(FontNameDlg& d, std::uint16_t id) { return *FindControl<Edit>(d, id); }
ListBox& spacingList(FontNameDlg& d) { return *FindControl<ListBox>(d, 6); }
void press(Window& d, std::uint16_t button) { FindControl<PushButton>(d, button)->Click(); }

// The name fields in XLFD order, the spacing as its selected entry.
std::vector<String> fields(FontNameDlg& d) {
    return {field(d, 2).GetText(), field(d, 3).GetText(),  field(d, 4).GetText(),
            field(d, 5).GetText(), field(d, 17).GetText(), field(d, 25).GetText(),
            spacingList(d).GetSelectEntry(), field(d, 7).GetText(), field(d, 8).GetText()};
}

}  // namespace

class FontName : public FontDialogTest {
protected:
    void TearDown() override {
        m_psstd.reset();
        DeleteFontRecords(m_fonts);
        FontDialogTest::TearDown();
    }
    // Writes psstd.fonts and opens the editor on it.
    void writeStandardFonts(const std::string& text) {
        testfiles::writeFile(psstd(), text);
        reopen();
    }
    // Writes the editor's lines back and reads the file again.
    void reopen() {
        m_psstd.reset();
        m_psstd = std::make_unique<UnxScriptFile>(String(psstd()));
    }
    Type1FontFile* addFont(const std::string& path, const std::string& name = "") {
        auto* font = new Type1FontFile;
        font->fontFile = DirEntry(String(path));
        font->fontName = String(name);
        m_fonts.push_back(font);
        return font;
    }
    std::string standardFonts() {
        m_psstd.reset();
        std::string text = testfiles::readFile(psstd());
        reopen();
        return text;
    }

    std::unique_ptr<UnxScriptFile> m_psstd;
    Type1FontFileList m_fonts;
};

// Opening the dialog writes every named font's entry in the standard form:
// the first entry of a key keeps its place, later ones go, a font without
// one gets one at the end, comments stay. Opening it again changes nothing.
TEST_F(FontName, ConstructionWritesOneStandardEntryPerNamedFont) {
    writeStandardFonts(
        "# the standard fonts\n"
        "times, -adobe-times-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "  sans , -urw-nimbus sans-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "# sans, a comment\n"
        "sans, -old-sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "other, -x-other-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "sans,-dup-sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
    const std::string fonts = folder("fonts");
    Type1FontFile* none = addFont(fonts + "/none.pfb");
    Type1FontFile* times = addFont(fonts + "/times.pfb");
    Type1FontFile* sans = addFont(fonts + "/sans.pfa");
    Type1FontFile* added = addFont(fonts + "/new.pfb", "-misc-new font-bold-i-normal--0-0-0-0-p-0-iso8859-1");
    const std::string expected =
        "# the standard fonts\n"
        "times, -adobe-times-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "sans, -urw-nimbus sans-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "# sans, a comment\n"
        "other, -x-other-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "new, -misc-new font-bold-i-normal--%d-%d-%d-%d-p-0-iso8859-1\n";
    {
        FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
        // Written entries move to the end of the list; the first is shown.
        EXPECT_EQ(entries(fontList(dlg)),
                  (std::vector<String>{"none.pfb=", "times.pfb=times", "sans.pfa=nimbus sans", "new.pfb=new font"}));
        EXPECT_EQ(fontList(dlg).GetEntryData(0), none);
        EXPECT_EQ(fontList(dlg).GetEntryData(3), added);
        EXPECT_EQ(FindControl<GroupBox>(dlg, 21)->GetText(), "X font name (entries updated)");
    }
    EXPECT_EQ(times->fontName, "-adobe-times-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1");
    EXPECT_EQ(sans->fontName, "-urw-nimbus sans-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1");
    EXPECT_EQ(added->fontName, "-misc-new font-bold-i-normal--%d-%d-%d-%d-p-0-iso8859-1");
    EXPECT_TRUE(none->fontName.IsEmpty());
    EXPECT_EQ(standardFonts(), expected);
    { FontNameDlg again(nullptr, *m_psstd, m_fonts); }
    EXPECT_EQ(standardFonts(), expected);
}

// Two fonts of different weights: the weight field shows "*", and applying
// with "*" keeps each font's weight while the other fields change both.
TEST_F(FontName, StarKeepsEachFontsOwnValue) {
    writeStandardFonts(
        "a, -adobe-alpha-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "b, -adobe-beta-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
    const std::string fonts = folder("fonts");
    Type1FontFile* a = addFont(fonts + "/a.pfb");
    Type1FontFile* b = addFont(fonts + "/b.pfb");
    FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
    EXPECT_EQ(fields(dlg), (std::vector<String>{"adobe", "alpha", "medium", "r", "normal", "", "p (proportional)",
                                                "iso8859", "1"}));
    fontList(dlg).UserToggle(1);
    EXPECT_EQ(fields(dlg), (std::vector<String>{"adobe", "*", "*", "r", "normal", "", "p (proportional)",
                                                "iso8859", "1"}));
    field(dlg, 2).UserSetText("urw");
    FindControl<ComboBox>(dlg, 5)->UserSelect(2);  // "i (italic)"
    spacingList(dlg).UserSelect(2);                // "m (monospaced)"
    press(dlg, 22);
    EXPECT_EQ(a->fontName, "-urw-alpha-medium-i-normal--%d-%d-%d-%d-m-0-iso8859-1");
    EXPECT_EQ(b->fontName, "-urw-beta-bold-i-normal--%d-%d-%d-%d-m-0-iso8859-1");
    // The changed fonts stay selected.
    EXPECT_EQ(fontList(dlg).GetSelectEntryCount(), 2);
    EXPECT_EQ(field(dlg, 4).GetText(), "*");
    EXPECT_EQ(standardFonts(),
              "a, -urw-alpha-medium-i-normal--%d-%d-%d-%d-m-0-iso8859-1\n"
              "b, -urw-beta-bold-i-normal--%d-%d-%d-%d-m-0-iso8859-1\n");
}

// A family typed with '-' is written with '_', in the entry and the list.
TEST_F(FontName, BlanksInAFamilyStayAndDashesBecomeUnderscores) {
    writeStandardFonts("# nothing yet\n");
    Type1FontFile* font = addFont(folder("fonts") + "/ncs.pfb", "-misc-ncs-medium-r-normal--0-0-0-0-p-0-iso8859-1");
    FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
    field(dlg, 3).UserSetText("New-Century Schoolbook");
    press(dlg, 22);
    EXPECT_EQ(font->fontName, "-misc-New_Century Schoolbook-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1");
    EXPECT_EQ(entries(fontList(dlg)), (std::vector<String>{"ncs.pfb=New_Century Schoolbook"}));
    EXPECT_EQ(standardFonts(),
              "# nothing yet\nncs, -misc-New_Century Schoolbook-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
}

// Removing an installed font deletes its links in the configuration
// directory (not the files they lead to) and its entries; a font whose
// records name the user's own files (a linking that was cancelled) loses
// its entries, but its files stay.
TEST_F(FontName, RemoveDeletesOnlyTheInstallationsLinks) {
    const std::string fonts = folder("fonts"), own = folder("own");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");
    copyFont("NimbusRoman-Regular", own, "mine.pfb", "mine.afm");
    copyFont("NimbusMonoPS-Regular", fonts, "mono.pfb", "mono.afm");
    fs::create_symlink(fonts + "/sans.pfb", fontLinks() + "/sans.pfb");
    fs::create_symlink(fonts + "/sans.afm", metricLinks() + "/sans.afm");
    writeStandardFonts(
        "sans, -urw-sans-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "mine, -urw-mine-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n"
        "mono, -urw-mono-medium-r-normal--%d-%d-%d-%d-m-0-iso8859-1\n"
        "mine, -urw-mine-bold-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
    Type1FontFile* sans = addFont(fontLinks() + "/sans.pfb");
    sans->metricFile = DirEntry(String(metricLinks() + "/sans.afm"));
    Type1FontFile* mine = addFont(own + "/mine.pfb");
    mine->metricFile = DirEntry(String(own + "/mine.afm"));
    // Reaching out of the link directory by "..".
    Type1FontFile* mono = addFont(fontLinks() + "/../../fonts/mono.pfb");
    mono->metricFile = DirEntry(String(metricLinks() + "/../../../fonts/mono.afm"));
    Type1FontFile* kept = addFont(fonts + "/kept.pfb", "-urw-kept-medium-r-normal--0-0-0-0-p-0-iso8859-1");

    ScriptedUser user;
    FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
    ASSERT_EQ(fontList(dlg).GetEntry(3), "kept.pfb=kept");
    fontList(dlg).UserSelect(0);
    fontList(dlg).UserToggle(1);
    fontList(dlg).UserToggle(2);
    user.answerNextMessage(RET_NO);
    press(dlg, 19);
    EXPECT_EQ(m_fonts.size(), 4u);
    EXPECT_TRUE(fs::is_symlink(fontLinks() + "/sans.pfb"));
    user.answerNextMessage(RET_YES);
    press(dlg, 19);

    EXPECT_EQ(m_fonts, (Type1FontFileList{kept}));
    EXPECT_EQ(entries(fontList(dlg)), (std::vector<String>{"kept.pfb=kept"}));
    EXPECT_EQ(fontList(dlg).GetSelectEntryCount(), 1);
    EXPECT_EQ(field(dlg, 3).GetText(), "kept");
    EXPECT_TRUE(namesIn(fontLinks()).empty());
    EXPECT_TRUE(namesIn(metricLinks()).empty());
    EXPECT_EQ(namesIn(fonts), (std::vector<std::string>{"mono.afm", "mono.pfb", "sans.afm", "sans.pfb"}));
    EXPECT_EQ(namesIn(own), (std::vector<std::string>{"mine.afm", "mine.pfb"}));
    EXPECT_EQ(standardFonts(), "kept, -urw-kept-medium-r-normal--%d-%d-%d-%d-p-0-iso8859-1\n");
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[1].textId, 1060);
}

TEST(MetricOptions, SelectedOnlyNeedsASelection) {
    for (bool selected : {false, true}) {
        MetricOptionsDialog dlg(nullptr, selected);
        EXPECT_EQ(FindControl<RadioButton>(dlg, 3)->IsEnabled(), selected);
        EXPECT_FALSE(FindControl<RadioButton>(dlg, 3)->IsChecked());
        EXPECT_TRUE(FindControl<RadioButton>(dlg, 4)->IsChecked());
        EXPECT_TRUE(FindControl<CheckBox>(dlg, 5)->IsChecked());
        EXPECT_TRUE(dlg.AllFonts());
        EXPECT_TRUE(dlg.Reencode());
    }
}

namespace {

// A scripted user that clicks the progress dialog's Cancel after it has
// answered its n-th message box, as a click given while the run is busy.
class CancellingUser : public ScriptedUser {
public:
    explicit CancellingUser(std::size_t afterMessages) : m_after(afterMessages) {}
    short RunMessBox(MessBox& box) override {
        const short answer = ScriptedUser::RunMessBox(box);
        if (messages().size() == m_after)
            for (Window* w : Application::GetWindows())
                if (auto* p = dynamic_cast<ProgressDialog*>(w); p && p->IsVisible()) p->GetCancelButton().Click();
        return answer;
    }

private:
    std::size_t m_after;
};

}  // namespace

// All fonts: one progress step per font, each failure shown with the AFM
// file's path, and Cancel stops the run.
TEST_F(FontName, ConvertingAllFontsStepsThroughThemAndStopsAtCancel) {
    writeStandardFonts("");
    const std::string fonts = folder("fonts");
    for (const char* name : {"a", "b", "c"}) {
        Type1FontFile* font = addFont(fonts + "/" + name + ".pfb", "-misc-x-medium-r-normal--0-0-0-0-p-0-iso8859-1");
        font->metricFile = DirEntry(String(fonts + "/" + name + ".afm"));  // missing
    }
    for (std::size_t cancelAfter : {0u, 1u}) {
        CancellingUser user(cancelAfter);
        FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
        user.onDialog<MetricOptionsDialog>([](MetricOptionsDialog& o) { FindControl<OKButton>(o, 1)->Click(); });
        for (int i = 0; i < (cancelAfter ? 1 : 3); ++i) user.acceptNextMessage();
        const int before = Application::GetRescheduleCount();
        press(dlg, 23);
        if (cancelAfter) {
            EXPECT_EQ(user.messages().size(), 1u);
            continue;
        }
        EXPECT_EQ(Application::GetRescheduleCount() - before, 3);
        ASSERT_EQ(user.messages().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(user.messages()[i].textId, 1305);  // cannot read
            EXPECT_NE(user.messages()[i].text.Search(m_fonts[i]->metricFile.GetFull()), String::NotFound);
        }
    }
}

// The selected fonts only, without a progress dialog; re-encoding only
// when box 5 is on (a missing font file makes it fail, visibly).
TEST_F(FontName, ConvertingTheSelectedFontsReencodesOnlyWhenAsked) {
    writeStandardFonts("");
    const std::string fonts = folder("fonts");
    copyFont("NimbusSans-Regular", fonts, "sans.pfb", "sans.afm");
    fs::copy_file(urwMetric("NimbusSans-Bold"), fonts + "/lost.afm");
    Type1FontFile* sans = addFont(fonts + "/sans.pfb", "-urw-sans-medium-r-normal--0-0-0-0-p-0-iso8859-1");
    sans->metricFile = DirEntry(String(fonts + "/sans.afm"));
    Type1FontFile* lost = addFont(fonts + "/lost.pfb", "-urw-lost-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    lost->metricFile = DirEntry(String(fonts + "/lost.afm"));
    Type1FontFile* other = addFont(fonts + "/other.pfb", "-urw-other-bold-r-normal--0-0-0-0-p-0-iso8859-1");
    other->metricFile = DirEntry(String(fonts + "/other.afm"));  // missing: would fail if converted

    for (bool reencode : {false, true}) {
        ScriptedUser user;
        FontNameDlg dlg(nullptr, *m_psstd, m_fonts);
        ASSERT_EQ(entries(fontList(dlg)),
                  (std::vector<String>{"sans.pfb=sans", "lost.pfb=lost", "other.pfb=other"}));
        fontList(dlg).UserSelect(0);
        fontList(dlg).UserToggle(1);
        user.onDialog<MetricOptionsDialog>([reencode](MetricOptionsDialog& o) {
            EXPECT_TRUE(FindControl<RadioButton>(o, 3)->IsEnabled());
            FindControl<RadioButton>(o, 3)->Click();
            if (!reencode) FindControl<CheckBox>(o, 5)->Click();
            FindControl<OKButton>(o, 1)->Click();
        });
        if (reencode) user.acceptNextMessage();
        press(dlg, 23);
        if (!reencode) {
            EXPECT_TRUE(user.messages().empty());
        } else {
            ASSERT_EQ(user.messages().size(), 1u);
            EXPECT_EQ(user.messages()[0].textId, 1305);
            EXPECT_NE(user.messages()[0].text.Search(lost->metricFile.GetFull()), String::NotFound);
        }
    }
    EXPECT_FALSE(fs::exists(fonts + "/other.afm"));
}
