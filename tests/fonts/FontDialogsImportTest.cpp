// The font import and the font list dialog through the scripted user, on
// real URW fonts copied into temporary directories.

#include "common/ImpPathDialog.hpp"
#include "common/PathDialog.hpp"
#include "common/ProgressDialog.hpp"
#include "fonts/FontImportDialog.hpp"
#include "fonts/FontListDlg.hpp"
#include "fonts/FontDialogsFixture.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Edit.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>


using namespace fontdlgtest;

namespace {

Edit& sourceField(FontImportDialog& d) { return *FindControl<Edit>(d, 3); }
Edit& targetField(FontImportDialog& d) { return *FindControl<Edit>(d, 6); }
ListBox& fontList(FontListDlg& d) { return *FindControl<ListBox>(d, 2); }
PushButton& removeButton(FontListDlg& d) { return *FindControl<PushButton>(d, 3); }

// A font header of the kind the naming rules read, as a .pfa file.
const char* const PfaHeader =
    "%!PS-AdobeFont-1.0: Test-Mono 001.000\n"
    "/FontInfo 8 dict dup begin\n"
    "/FamilyName (Test Mono) readonly def\n"
    "/Weight (Bold) readonly def\n"
    "/ItalicAngle -12 def\n"
    "end readonly def\n"
    "currentfile eexec\n";

// Clicks Cancel in the progress dialog shown when events are next handed
// on, as a click the user gave while the run was busy.
long cancelProgress(void*, void*) {
    for (Window* w : Application::GetWindows())
        if (auto* p = dynamic_cast<ProgressDialog*>(w); p && p->IsVisible()) p->GetCancelButton().Click();
    return 0;
}
void cancelProgressWhenIdle() { Application::PostUserEvent(Link(nullptr, &cancelProgress)); }

}  // namespace

class FontImport : public FontDialogTest {
protected:
    // Runs the import from source into target; list acts in the font list
    // dialog it opens (none when list is empty). refused: the import is
    // expected to be refused with a warning.
    String runImport(const std::string& source, const std::string& target,
                     std::function<void(FontListDlg&)> list, ScriptedUser& user, bool refused = false) {
        FontImportDialog dlg(nullptr);
        user.onDialog<FontImportDialog>([&](FontImportDialog& d) {
            sourceField(d).UserSetText(String(source));
            targetField(d).UserSetText(String(target));
            if (refused) user.acceptNextMessage();
            FindControl<OKButton>(d, 1)->Click();
        });
        if (list) user.onDialog<FontListDlg>(list);
        EXPECT_EQ(dlg.Execute(), 0);
        return dlg.GetImportedDirectory();
    }
};

// Extensions in any letter case; a font's metrics are the AFM file of its
// base name, letter case counting, and arrive as <base>.afm; other files,
// and a directory named like a font, stay behind.
TEST_F(FontImport, CopiesTheFontsWithTheMetricsOfTheirNames) {
    const std::string source = folder("disk"), target = folder("fonts");
    copyFont("NimbusRoman-Regular", source, "TIMES.PFB", "TIMES.AFM");
    copyFont("NimbusSans-Bold", source, "sans.pfb", "Sans.afm");
    testfiles::writeFile(source + "/mono.PfA", PfaHeader);
    testfiles::writeFile(source + "/readme.txt", "fonts\n");
    testfiles::writeFile(source + "/sans.pfm", "metrics for another system\n");
    fs::create_directories(source + "/folder.pfb");

    ScriptedUser user;
    std::vector<String> shown;
    bool removable = false;
    String title;
    const String imported = runImport(source, target, [&](FontListDlg& d) {
        shown = entries(fontList(d));
        removable = removeButton(d).IsVisible();
        title = d.GetText();
        FindControl<OKButton>(d, 1)->Click();
    }, user);

    // Listed in the directory's order, with the name parts of their headers.
    EXPECT_EQ(shown, (std::vector<String>{"TIMES.PFB (nimbus roman-medium-r-normal)",
                                          "mono.PfA (test mono-bold-i-normal)",
                                          "sans.pfb (nimbus sans-bold-r-normal)"}));
    EXPECT_TRUE(removable);
    EXPECT_EQ(title, "Import Fonts");
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"TIMES.PFB", "TIMES.afm", "mono.PfA", "sans.pfb"}));
    EXPECT_EQ(testfiles::readFile(target + "/TIMES.afm"), testfiles::readFile(urwMetric("NimbusRoman-Regular")));
    EXPECT_EQ(testfiles::readFile(target + "/sans.pfb"), testfiles::readFile(urwFont("NimbusSans-Bold")));
    EXPECT_EQ(imported, String(target));
    EXPECT_TRUE(user.messages().empty());
    // The source is as it was.
    EXPECT_EQ(namesIn(source).size(), 8u);
}

// A target that is the source (also through a link), or a directory that
// does not exist, ends the import at once with a warning naming both: no
// list, no copy, no directory.
TEST_F(FontImport, NothingHappensWithoutTwoDistinctDirectories) {
    const std::string source = folder("disk");
    copyFont("NimbusSans-Regular", source, "sans.pfb", "sans.afm");
    fs::create_directory_symlink(source, dir.file("disk-link"));
    struct Case {
        const char* what;
        std::string source, target;
    };
    const Case cases[] = {
        {"the same directory", source, source},
        {"the same directory through a link", source, dir.file("disk-link")},
        {"a target that does not exist", source, dir.file("missing")},
        {"a source that does not exist", dir.file("missing"), folder("fonts")},
    };
    for (const Case& c : cases) {
        ScriptedUser user;  // fails on a list dialog
        EXPECT_EQ(runImport(c.source, c.target, nullptr, user, true), String()) << c.what;
        ASSERT_EQ(user.messages().size(), 1u) << c.what;
        EXPECT_EQ(user.messages()[0].textId, 1018) << c.what;
        EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Warning) << c.what;
        EXPECT_NE(user.messages()[0].text.Search(String(c.target)), String::NotFound) << c.what;
    }
    EXPECT_EQ(namesIn(source), (std::vector<std::string>{"sans.afm", "sans.pfb"}));
    EXPECT_TRUE(namesIn(folder("fonts")).empty());
}

TEST_F(FontImport, FontsTakenOffTheListAreNotCopied) {
    const std::string source = folder("disk"), target = folder("fonts");
    copyFont("NimbusSans-Regular", source, "a.pfb", "a.afm");
    copyFont("NimbusSans-Bold", source, "b.pfb", "b.afm");
    copyFont("NimbusSans-Italic", source, "c.pfb", "c.afm");
    {
        ScriptedUser user;
        const String imported = runImport(source, target, [&](FontListDlg& d) {
            user.answerNextMessage(RET_YES);
            fontList(d).UserSelect(0);
            fontList(d).UserToggle(2);
            removeButton(d).Click();
            EXPECT_EQ(entries(fontList(d)), (std::vector<String>{"b.pfb (nimbus sans-bold-r-normal)"}));
            FindControl<OKButton>(d, 1)->Click();
        }, user);
        EXPECT_EQ(imported, String(target));
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].textId, 1060);
        EXPECT_EQ(namesIn(target), (std::vector<std::string>{"b.afm", "b.pfb"}));
    }
    // Every font taken off: nothing is copied, but the import went through.
    fs::remove_all(target);
    fs::create_directories(target);
    ScriptedUser user;
    const String imported = runImport(source, target, [&](FontListDlg& d) {
        user.answerNextMessage(RET_YES);
        for (std::uint16_t i = 0; i < fontList(d).GetEntryCount(); ++i) fontList(d).UserToggle(i);
        removeButton(d).Click();
        EXPECT_EQ(fontList(d).GetEntryCount(), 0);
        FindControl<OKButton>(d, 1)->Click();
    }, user);
    EXPECT_EQ(imported, String(target));
    EXPECT_TRUE(namesIn(target).empty());
}

// A copy that fails is reported with the file that did not arrive; the
// fonts that did are still to be installed.
TEST_F(FontImport, CopyFailuresAreReported) {
    const std::string source = folder("disk"), target = folder("fonts");
    copyFont("NimbusSans-Regular", source, "sans.pfb", "sans.afm");
    copyFont("NimbusSans-Bold", source, "bold.pfb");
    // A directory in the way of the font file: not even root replaces it.
    fs::create_directories(target + "/sans.pfb/inside");
    ScriptedUser user;
    const String imported = runImport(source, target, [&](FontListDlg& d) {
        user.acceptNextMessage();
        FindControl<OKButton>(d, 1)->Click();
    }, user);
    EXPECT_EQ(imported, String(target));
    ASSERT_EQ(user.messages().size(), 1u);
    const ScriptedUser::Message& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Error);
    EXPECT_EQ(m.textId, 1056);
    EXPECT_EQ(m.titleId, 1038);
    EXPECT_NE(m.text.Search(String(source + "/sans.pfb")), String::NotFound) << m.text.str();
    EXPECT_EQ(m.text.Search(String(source + "/bold.pfb")), String::NotFound) << m.text.str();
    EXPECT_EQ(namesIn(target), (std::vector<std::string>{"bold.pfb", "sans.afm", "sans.pfb"}));
    EXPECT_TRUE(fs::is_directory(target + "/sans.pfb/inside"));
}

// Cancel while the fonts are looked for ends the import: no list, nothing
// copied, no directory. Cancel while they are copied keeps what was copied
// (here nothing yet) and names the directory.
TEST_F(FontImport, CancelInEitherProgressDialog) {
    const std::string source = folder("disk"), target = folder("fonts");
    copyFont("NimbusSans-Regular", source, "a.pfb", "a.afm");
    copyFont("NimbusSans-Bold", source, "b.pfb", "b.afm");
    {
        ScriptedUser user;  // fails on a list dialog
        cancelProgressWhenIdle();
        EXPECT_EQ(runImport(source, target, nullptr, user), String());
    }
    ScriptedUser user;
    const String imported = runImport(source, target, [](FontListDlg& d) {
        cancelProgressWhenIdle();
        FindControl<OKButton>(d, 1)->Click();
    }, user);
    EXPECT_EQ(imported, String(target));
    EXPECT_TRUE(namesIn(target).empty());
    EXPECT_TRUE(user.messages().empty());
}

// The target starts as the installation's Type 1 font directory; the
// choosers put a directory into their field only after OK.
TEST_F(FontImport, TargetDefaultAndChoosers) {
    const String program = Application::GetAppFileName();
    Application::SetAppFileName("/opt/suite/program/soffice.bin");
    FontImportDialog dlg(nullptr);
    Application::SetAppFileName(program);
    EXPECT_EQ(targetField(dlg).GetText(), "/opt/suite/share/fonts/type1");
    const String before = sourceField(dlg).GetText();
    EXPECT_FALSE(before.IsEmpty());  // the resource's default

    const std::string chosen = folder("chosen");
    ScriptedUser user;
    user.onDialog<PathDialog>([&](PathDialog& p) {
        p.SetPath(String(chosen));
        p.GetImpl()->GetCancelButton()->Click();
    });
    FindControl<PushButton>(dlg, 4)->Click();
    EXPECT_EQ(sourceField(dlg).GetText(), before);
    for (std::uint16_t button : {4, 7}) {
        user.onDialog<PathDialog>([&](PathDialog& p) {
            p.SetPath(String(chosen));
            p.GetImpl()->GetOKButton()->Click();
        });
        FindControl<PushButton>(dlg, button)->Click();
    }
    EXPECT_EQ(sourceField(dlg).GetText(), String(chosen));
    EXPECT_EQ(targetField(dlg).GetText(), String(chosen));
}

class FontList : public FontDialogTest {
protected:
    void SetUp() override {
        FontDialogTest::SetUp();
        if (IsSkipped()) return;
        const std::string fonts = folder("fonts");
        copyFont("NimbusSans-Bold", fonts, "sans.pfb");
        for (const char* name : {"times.pfb", "sans.pfb", "mono.pfb"}) {
            auto* font = new Type1FontFile;
            font->fontFile = DirEntry(String(fonts + "/" + name));
            m_fonts.push_back(font);
        }
        m_fonts[0]->fontName = "-misc-times-bold-i-normal--0-0-0-0-p-0-iso8859-1";
        m_fonts[2]->fontName = "-urw-nimbus_mono-medium-r-normal--%d-%d-%d-%d-m-0-iso8859-1";
    }
    void TearDown() override {
        DeleteFontRecords(m_fonts);
        FontDialogTest::TearDown();
    }
    Type1FontFileList m_fonts;
};

TEST_F(FontList, EntriesWithAndWithoutNameParts) {
    FontListDlg plain(nullptr, m_fonts, "Title", "The message", false, false);
    EXPECT_EQ(entries(fontList(plain)), (std::vector<String>{"times.pfb", "sans.pfb", "mono.pfb"}));
    EXPECT_EQ(plain.GetText(), "Title");
    EXPECT_EQ(FindControl<FixedText>(plain, 4)->GetText(), "The message");
    // Without removal there is no remove button to press.
    EXPECT_FALSE(removeButton(plain).IsVisible());
    EXPECT_EQ(fontList(plain).GetEntryData(1), m_fonts[1]);

    // The name parts come from the record's name, else from the header.
    FontListDlg named(nullptr, m_fonts, "Title", "The message", true, true);
    EXPECT_EQ(entries(fontList(named)), (std::vector<String>{"times.pfb (times-bold-i-normal)",
                                                              "sans.pfb (nimbus sans-bold-r-normal)",
                                                              "mono.pfb (nimbus_mono-medium-r-normal)"}));
    EXPECT_TRUE(removeButton(named).IsVisible());
}

TEST_F(FontList, RemovesExactlyTheSelectedFontsAfterConfirmation) {
    Type1FontFile* kept = m_fonts[1];
    ScriptedUser user;
    FontListDlg dlg(nullptr, m_fonts, "Title", "The message", true, false);
    user.onDialog<FontListDlg>([&](FontListDlg& d) {
        fontList(d).UserSelect(0);
        fontList(d).UserToggle(2);
        removeButton(d).Click();  // answered No
        EXPECT_EQ(fontList(d).GetEntryCount(), 3);
        EXPECT_EQ(m_fonts.size(), 3u);
        removeButton(d).Click();  // answered Yes
        FindControl<OKButton>(d, 1)->Click();
    });
    user.answerNextMessage(RET_NO).answerNextMessage(RET_YES);
    EXPECT_EQ(dlg.Execute(), 0);
    EXPECT_EQ(entries(fontList(dlg)), (std::vector<String>{"sans.pfb"}));
    EXPECT_EQ(fontList(dlg).GetEntryData(0), kept);
    EXPECT_EQ(m_fonts, (Type1FontFileList{kept}));
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].textId, 1060);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Query);
}
