// The file chooser through the scripted user, in a private tree.

#include "common/ChooserTree.hpp"
#include "common/FileDialog.hpp"
#include "common/ImpFileDialog.hpp"
#include "common/XpResId.hpp"
#include "support/ScriptedUser.hpp"

#include <filesystem>
#include <fstream>
#include <ostream>

using FileChooser = ChooserTree;

// The function given to onDialog does not run here but inside Execute, while the dialog is open.
// It has to end the dialog with a click, or Execute would not return. Checks after Execute look at
// what the dialog leaves behind.
TEST_F(FileChooser, ListsThePlainFilesTheFilterMatches) {
    ScriptedUser user;
    FileDialog dlg(nullptr);
    dlg.AddFilter("Font metrics", "*.afm;*.AFM");
    dlg.AddFilter("All files", "*");
    user.onDialog<FileDialog>([&](FileDialog& d) {
        ImpFileDialog& imp = *d.GetFileImpl();
        // The first filter added is the current one, and its pattern stands in the edit field. A
        // semicolon separates alternatives, so both spellings of the extension are matched.
        EXPECT_EQ(imp.GetEdit()->GetText(), "*.afm;*.AFM");
        // Byte order; no hidden file, directory or dangling link.
        EXPECT_EQ(entries(*imp.GetFileList()), (std::vector<String>{"Helvetica.AFM", "Times.afm"}));
        EXPECT_EQ(imp.GetFileList()->GetSelectEntryCount(), 0);
        EXPECT_EQ(imp.GetDirPath()->GetText(), root());
        // The path levels come first, then five entries: alpha, beta2, Beta, zeta and linkdir, a
        // link that leads to a directory. The hidden directory and the dangling link are not
        // counted.
        EXPECT_EQ(imp.GetDirList()->GetEntryCount(), levelsOf(m_root).size() + 5);

        // Selects by position: 1 is the second filter added.
        imp.GetTypeList()->UserSelect(1);
        EXPECT_EQ(imp.GetEdit()->GetText(), "*");
        // Capitals sort before small letters in byte order, so Times.afm comes before notes.txt.
        EXPECT_EQ(entries(*imp.GetFileList()), (std::vector<String>{"Helvetica.AFM", "Times.afm", "notes.txt"}));

        // A mask that begins with "." lists hidden names.
        imp.GetEdit()->SetText(".*");
        // With a pattern in the field, OK filters the list again and keeps the dialog open.
        imp.GetOKButton()->Click();
        EXPECT_FALSE(d.IsEnded());
        EXPECT_EQ(entries(*imp.GetFileList()), (std::vector<String>{".secret.afm"}));
        imp.GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    EXPECT_EQ(dlg.GetText(), XpResString(3002));
}

TEST_F(FileChooser, OpeningTakesExistingFilesOnly) {
    ScriptedUser user;
    FileDialog dlg(nullptr);
    user.onDialog<FileDialog>([&](FileDialog& d) {
        ImpFileDialog& imp = *d.GetFileImpl();
        // No such file exists, so OK brings up the message that acceptNextMessage below answers.
        imp.GetEdit()->SetText("missing.txt");
        imp.GetOKButton()->Click();
        EXPECT_FALSE(d.IsEnded());
        // The name that was not there becomes the mask.
        EXPECT_EQ(imp.GetMask(), "missing.txt");
        // Used as a mask, the name matches no file in the directory, which empties the list.
        EXPECT_EQ(imp.GetFileList()->GetEntryCount(), 0);
        // A directory typed into the field is entered.
        imp.GetEdit()->SetText(path("zeta"));
        // The choosers navigate by changing the working directory, so entering a directory shows
        // in cwd().
        imp.GetOKButton()->Click();
        EXPECT_EQ(cwd(), path("zeta"));
        EXPECT_FALSE(d.IsEnded());
        // Back up, and a double click on a file takes it.
        imp.GetDirList()->UserDoubleClick(static_cast<std::uint16_t>(levelsOf(m_root).size() - 1));
        EXPECT_EQ(cwd(), root());
        // A mask that matches everything is set first, so that notes.txt is in the list and
        // GetEntryPos can find it.
        imp.GetEdit()->SetText("*");
        imp.GetOKButton()->Click();
        imp.GetFileList()->UserDoubleClick(imp.GetFileList()->GetEntryPos(String("notes.txt")));
    });
    // Steps are queued before Execute, since the message appears while it runs.
    user.acceptNextMessage();
    EXPECT_EQ(dlg.Execute(), RET_OK);
    EXPECT_EQ(dlg.GetPath(), path("notes.txt"));
    ASSERT_EQ(user.messages().size(), 1u);
    EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Info);
    EXPECT_EQ(user.messages()[0].textId, 3006);
    // Only the start of the text is compared; more may follow the bracketed path.
    EXPECT_TRUE(user.messages()[0].text.StartsWith(XpResString(3006) + "\n[" + path("missing.txt") + "]"));
}

TEST_F(FileChooser, SavingAddsTheFilterExtensionAndAsksBeforeReplacing) {
    {
        // The block ends this script and dialog before the next ones are set up.
        ScriptedUser user;
        FileDialog dlg(nullptr, WB_SAVEAS);
        dlg.AddFilter("Font metrics", "*.afm");
        user.onDialog<FileDialog>([&](FileDialog& d) {
            // The filter "*.afm" turns "new" into "new.afm". No such file exists yet, so nothing
            // is asked.
            d.GetFileImpl()->GetEdit()->SetText("new");
            d.GetFileImpl()->GetOKButton()->Click();
        });
        EXPECT_EQ(dlg.Execute(), RET_OK);
        EXPECT_EQ(dlg.GetPath(), path("new.afm"));
        EXPECT_EQ(dlg.GetText(), XpResString(3010));
        EXPECT_TRUE(user.messages().empty());
    }
    // Puts a file where the same entry will lead, so that both rounds below must ask before
    // replacing it.
    std::ofstream(path("new.afm")) << "old\n";
    for (short answer : {RET_NO, RET_YES}) {
        ScriptedUser user;
        FileDialog dlg(nullptr, WB_SAVEAS);
        dlg.AddFilter("Font metrics", "*.afm");
        user.onDialog<FileDialog>([&](FileDialog& d) {
            d.GetFileImpl()->GetEdit()->SetText("new");
            d.GetFileImpl()->GetOKButton()->Click();
            // After "no" the dialog stays open and has to be cancelled; after "yes" it has already
            // ended and must not be clicked again.
            if (!d.IsEnded()) d.GetFileImpl()->GetCancelButton()->Click();
        });
        user.answerNextMessage(answer);
        // The answer to the question decides the result: "no" ends in a cancel, "yes" in OK.
        EXPECT_EQ(dlg.Execute(), answer == RET_YES ? RET_OK : RET_CANCEL);
        ASSERT_EQ(user.messages().size(), 1u);
        const ScriptedUser::Message& m = user.messages()[0];
        EXPECT_EQ(m.kind, MessBox::Kind::Query);
        EXPECT_EQ(m.textId, 3008);
        EXPECT_EQ(m.style, WinBits{0x20400000});
        // The name as entered, without the extension added.
        EXPECT_EQ(m.text, XpResString(3008) + "\n[" + path("new") + "]");
    }
}

struct ExtendCase {
    const char* filterType;  // nullptr: no filter
    const char* defaultExt;
    const char* typed;
    const char* expected;
};
// Test names and failure messages show the row's filter, default and name.
void PrintTo(const ExtendCase& c, std::ostream* os) {
    *os << "filter " << (c.filterType ? c.filterType : "none") << ", default "
        << (*c.defaultExt ? c.defaultExt : "none") << ", typed " << c.typed;
}

// Builds on the directory tree so that the working directory is known: the relative names in the
// rows become full paths below it.
class FileChooserExtend : public ChooserTree, public testing::WithParamInterface<ExtendCase> {};

TEST_P(FileChooserExtend, ExtendFileName) {
    const ExtendCase& c = GetParam();
    FileDialog dlg(nullptr, WB_SAVEAS);
    // A null type adds no filter at all, which is the case where the default extension counts.
    if (c.filterType) dlg.AddFilter("Filter", c.filterType);
    dlg.SetDefaultExt(c.defaultExt);
    // Called directly, without running the dialog, so no ScriptedUser is needed.
    EXPECT_EQ(dlg.GetFileImpl()->ExtendFileName(DirEntry(String(c.typed))), path(c.expected));
}

// A filter takes precedence even when it gives no extension: with "*.*" and the default "ps",
// "new" stays "new". The default is used in rows without a filter, and "*.afm" then adds ".afm".
// Tests are named by row index, because a test name may not contain characters such as "*" or ".".
INSTANTIATE_TEST_SUITE_P(
    Names, FileChooserExtend,
    testing::Values(ExtendCase{"*.afm", "", "new", "new.afm"},
                    ExtendCase{"*.afm", "", "new.txt", "new.txt"},      // has an extension
                    ExtendCase{"*.*", "ps", "new", "new"},              // a pattern, not an extension
                    ExtendCase{"*", "ps", "new", "new"},                // no "." at all
                    ExtendCase{nullptr, "ps", "new", "new.ps"},         // the default extension
                    ExtendCase{nullptr, "*.afm", "new", "new.afm"},     // leading wildcards skipped
                    ExtendCase{nullptr, "", "new", "new"}),
    [](const testing::TestParamInfo<ExtendCase>& i) { return std::to_string(i.index); });

// Names need not be unique: two filters called "Metrics" with different patterns stand side by
// side.
TEST_F(FileChooser, FilterTable) {
    FileDialog dlg(nullptr);
    dlg.AddFilter("Metrics", "*.afm");
    dlg.AddFilter("Fonts", "*.pfa;*.pfb", "ignored");
    dlg.AddFilter("Metrics", "*.AFM");
    EXPECT_EQ(dlg.GetFilterCount(), 3);
    EXPECT_EQ(dlg.GetCurFilter(), "Metrics");  // the first one added
    dlg.SetCurFilter("Fonts");
    EXPECT_EQ(dlg.GetCurFilter(), "Fonts");
    dlg.RemoveFilter("Metrics");  // the first of that name only
    EXPECT_EQ(dlg.GetFilterCount(), 2);
    // Removing the first "Metrics" moved the others up, so Fonts is now 0 and the second Metrics
    // is 1.
    EXPECT_EQ(dlg.GetFilterType(0), "*.pfa;*.pfb");
    EXPECT_EQ(dlg.GetFilterType(1), "*.AFM");
    // An index past the end gives an empty string.
    EXPECT_EQ(dlg.GetFilterName(2), "");
    // An unknown name is not ignored: it leaves no filter current.
    dlg.SetCurFilter("Nothing");
    EXPECT_EQ(dlg.GetCurFilter(), "");
    dlg.RemoveAllFilter();
    EXPECT_EQ(dlg.GetFilterCount(), 0);

    // Without filters the filter list is disabled and every file listed.
    ScriptedUser user;
    // Runs the same dialog object, whose filters have just been removed.
    user.onDialog<FileDialog>([&](FileDialog& d) {
        EXPECT_FALSE(d.GetFileImpl()->GetTypeList()->IsEnabled());
        EXPECT_FALSE(d.GetFileImpl()->GetTypeTitle()->IsEnabled());
        EXPECT_EQ(d.GetFileImpl()->GetMask(), "*");
        d.GetFileImpl()->GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
}
