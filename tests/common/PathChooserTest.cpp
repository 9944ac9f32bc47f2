// The directory chooser through the scripted user, in a private tree.

#include "common/ChooserTree.hpp"
#include "common/ImpPathDialog.hpp"
#include "common/PathDialog.hpp"
#include "common/XpResId.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/osl/OSecurity.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/FixedText.hpp"
#include "support/ScriptedUser.hpp"

#include <filesystem>
#include <unistd.h>

namespace {

// One step of indentation in the list; an entry's depth shows as leading spaces.
const String kIndent = "  ";

// Builds the list expected for a directory: its levels, then its children one step deeper than the
// last level. With three levels, "alpha" becomes six spaces and "alpha". The indent is measured
// before children are appended, and levels is a copy, so the caller's vector stays as it was.
std::vector<String> withChildren(std::vector<String> levels, const std::vector<std::string>& children) {
    String indent;
    for (std::size_t i = 0; i < levels.size(); ++i) indent += kIndent;
    for (const std::string& c : children) levels.push_back(indent + String(c));
    return levels;
}

}  // namespace

using PathChooser = ChooserTree;

TEST_F(PathChooser, ListsEveryLevelThenTheSortedSubdirectories) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    std::vector<String> shown;
    std::uint16_t selected = 0, top = 0;
    String edit;
    // The handler runs inside Execute, while the dialog is open. It copies the state out, so the
    // checks can follow after the dialog has ended.
    user.onDialog<PathDialog>([&](PathDialog& d) {
        ImpPathDialog& imp = *d.GetImpl();
        shown = entries(*imp.GetDirList());
        selected = imp.GetDirList()->GetSelectEntryPos();
        top = imp.GetDirList()->GetTopEntry();
        edit = imp.GetEdit()->GetText();
        imp.GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);

    const std::vector<String> levels = levelsOf(m_root);
    // Byte order; hidden names, files and the dangling link are left out;
    // the link to a directory is a directory.
    EXPECT_EQ(shown, withChildren(levels, {"Beta", "alpha", "beta2", "linkdir", "zeta"}));
    // Positions count from 0. With four levels, entry 3 is the current directory and is selected,
    // and entry 2, its parent, is the first visible line.
    EXPECT_EQ(selected, levels.size() - 1);
    EXPECT_EQ(top, levels.size() - 2);
    EXPECT_EQ(edit, root());
    EXPECT_EQ(dlg.GetText(), "Select a Directory");
}

TEST_F(PathChooser, DoubleClicksEnterDirectoriesButNotTheCurrentOne) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    const std::size_t levels = levelsOf(m_root).size();
    user.onDialog<PathDialog>([&](PathDialog& d) {
        KbdListBox& list = *d.GetImpl()->GetDirList();
        const std::vector<String> before = entries(list);
        // Double-clicking the entry of the current directory must neither move nor rebuild the
        // list differently.
        list.UserDoubleClick(static_cast<std::uint16_t>(levels - 1));  // the current directory
        EXPECT_EQ(cwd(), root());
        EXPECT_EQ(entries(list), before);

        // Entries are found by their full text, indentation included; back() is the one child that
        // was appended.
        list.UserDoubleClick(list.GetEntryPos(withChildren(levelsOf(m_root), {"alpha"}).back()));
        EXPECT_EQ(cwd(), path("alpha"));
        EXPECT_EQ(entries(list), levelsOf(m_root / "alpha"));
        // The list is now one level longer, so "alpha" sits at the old level count, just behind
        // the former last entry.
        EXPECT_EQ(list.GetSelectEntryPos(), levels);
        EXPECT_EQ(d.GetImpl()->GetEdit()->GetText(), path("alpha"));

        // Positions now run up to levels: "alpha" is at levels, m_root at levels - 1 and m_base at
        // levels - 2.
        list.UserDoubleClick(static_cast<std::uint16_t>(levels - 2));  // two levels up
        EXPECT_EQ(cwd(), m_base.string());

        d.GetImpl()->GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    // The working directory stays where the chooser left it.
    EXPECT_EQ(cwd(), m_base.string());
}

TEST_F(PathChooser, TypedLettersMoveToTheNextMatchingEntry) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    const std::vector<String> all = withChildren(levelsOf(m_root), {"Beta", "alpha", "beta2", "linkdir", "zeta"});
    user.onDialog<PathDialog>([&](PathDialog& d) {
        KbdListBox& list = *d.GetImpl()->GetDirList();
        // The keys build on one another, since a search starts at the entry the previous key
        // selected. The second 'b' goes on from "Beta" to "beta2", 'B' wraps round to "Beta", and
        // the second 'z' finds no other match and stays on "zeta".
        struct Key { char c; const char* selected; };
        // From the current directory's entry: forward, wrapping, either case;
        // no other match leaves the selection.
        for (const Key& k : {Key{'b', "Beta"}, Key{'b', "beta2"}, Key{'B', "Beta"}, Key{'Z', "zeta"},
                             Key{'z', "zeta"}, Key{'q', "zeta"}, Key{'a', "alpha"}}) {
            list.TypeKey(k.c, 0);
            String entry = list.GetSelectEntry();
            // The list text carries its indentation, which the expected names leave out.
            entry.EraseLeadingChars(' ');
            EXPECT_EQ(entry, k.selected) << "after typing " << k.c;
        }
        // Typing moves the selection and does not add to it.
        EXPECT_EQ(list.GetSelectEntryCount(), 1);
        // Return opens the selected entry and does not also press OK.
        list.TypeKey(0, KEY_RETURN);
        // The last key in the table left "alpha" selected, so Return enters that directory.
        EXPECT_EQ(cwd(), path("alpha"));
        EXPECT_FALSE(d.IsEnded());
        d.GetImpl()->GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
}

TEST_F(PathChooser, OkWithAFileInformsAndStaysOpen) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    user.onDialog<PathDialog>([&](PathDialog& d) {
        // A relative name is taken from the working directory, here the root of the test tree.
        d.GetImpl()->GetEdit()->SetText("notes.txt");
        d.GetImpl()->GetOKButton()->Click();
        EXPECT_FALSE(d.IsEnded());
        // The field falls back to the file's directory.
        EXPECT_EQ(d.GetImpl()->GetEdit()->GetText(), root());
        d.GetImpl()->GetCancelButton()->Click();
    });
    // Queued before Execute, because the message appears while the handler is clicking OK.
    user.acceptNextMessage();
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    ASSERT_EQ(user.messages().size(), 1u);
    const ScriptedUser::Message& m = user.messages()[0];
    EXPECT_EQ(m.kind, MessBox::Kind::Info);
    EXPECT_EQ(m.textId, 3007);
    // The resource text is followed by a line break and the full path in brackets. Only the start
    // is compared, so more text may follow the bracket.
    EXPECT_TRUE(m.text.StartsWith(XpResString(3007) + "\n[" + path("notes.txt") + "]")) << m.text.str();
}

TEST_F(PathChooser, OkWithAMissingDirectoryAsksToCreateIt) {
    {
        // The refusal has its own scope, so this scripted user is gone before the second run sets
        // up another with an empty message record.
        ScriptedUser user;
        PathDialog dlg(nullptr);
        user.onDialog<PathDialog>([&](PathDialog& d) {
            d.GetImpl()->GetEdit()->SetText("fresh/deeper");
            d.GetImpl()->GetOKButton()->Click();
            EXPECT_FALSE(d.IsEnded());
            d.GetImpl()->GetCancelButton()->Click();
        });
        user.answerNextMessage(RET_NO);
        EXPECT_EQ(dlg.Execute(), RET_CANCEL);
        // Looks at the upper directory, so that a half-finished creation would be noticed too.
        EXPECT_FALSE(std::filesystem::exists(path("fresh")));
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Query);
        EXPECT_EQ(user.messages()[0].textId, 3014);
        // The style is compared whole, without a mask, so a change in any bit fails here.
        EXPECT_EQ(user.messages()[0].style, WinBits{0x10400000});
        EXPECT_NE(user.messages()[0].text.Search(path("fresh/deeper")), String::NotFound);
    }
    ScriptedUser user;
    PathDialog dlg(nullptr);
    user.onDialog<PathDialog>([&](PathDialog& d) {
        d.GetImpl()->GetEdit()->SetText("fresh/deeper");
        d.GetImpl()->GetOKButton()->Click();
    });
    // The same input with Yes: the directory is created and OK goes through, so the handler has no
    // need to click Cancel.
    user.answerNextMessage(RET_YES);
    EXPECT_EQ(dlg.Execute(), RET_OK);
    // Neither "fresh" nor "deeper" existed, so one consent creates both levels.
    EXPECT_TRUE(std::filesystem::is_directory(path("fresh/deeper")));
    EXPECT_EQ(dlg.GetPath(), path("fresh/deeper"));
}

TEST_F(PathChooser, ADirectoryThatCannotBeMadeIsReportedAndTheChooserStaysOpen) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    user.onDialog<PathDialog>([&](PathDialog& d) {
        // Below a plain file no directory can be made, whoever runs this.
        d.GetImpl()->GetEdit()->SetText("notes.txt/sub");
        d.GetImpl()->GetOKButton()->Click();
        EXPECT_FALSE(d.IsEnded());
        d.GetImpl()->GetCancelButton()->Click();
    });
    // The answers are used in order: Yes to the question whether to create the directory, then the
    // acknowledgement of the failure report.
    user.answerNextMessage(RET_YES);
    user.acceptNextMessage();
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    ASSERT_EQ(user.messages().size(), 2u);
    EXPECT_EQ(user.messages()[0].textId, 3014);
    EXPECT_EQ(user.messages()[1].kind, MessBox::Kind::Info);
    EXPECT_EQ(user.messages()[1].textId, 3007);
    EXPECT_NE(user.messages()[1].text.Search(path("notes.txt/sub")), String::NotFound);
}

TEST_F(PathChooser, GetPathAfterCancelIsWhatTheFieldShows) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    user.onDialog<PathDialog>([&](PathDialog& d) {
        KbdListBox& list = *d.GetImpl()->GetDirList();
        // A single selection copies the path into the field but leaves the working directory
        // alone, unlike a double click.
        list.UserSelect(list.GetEntryPos(withChildren(levelsOf(m_root), {"zeta"}).back()));
        d.GetImpl()->GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    EXPECT_EQ(dlg.GetPath(), path("zeta"));
    // Selecting does not enter the directory.
    EXPECT_EQ(cwd(), root());
}

TEST_F(PathChooser, SetPathOpensInTheDirectoryOfThePath) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    // SetPath changes the working directory at once, before the dialog is shown.
    dlg.SetPath(path("beta2"));
    EXPECT_EQ(cwd(), path("beta2"));
    // Moving away first makes the check in the handler meaningful: the chooser has to return to
    // "beta2" by itself.
    std::filesystem::current_path(m_base);  // PreExecute goes back to the chosen path
    user.onDialog<PathDialog>([&](PathDialog& d) {
        EXPECT_EQ(cwd(), path("beta2"));
        d.GetImpl()->GetOKButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_OK);
    EXPECT_EQ(dlg.GetPath(), path("beta2"));

    PathDialog second(nullptr);
    // The file name is dropped, both from the working directory and from the path GetPath returns.
    second.SetPath(path("notes.txt"));  // a file: its directory
    EXPECT_EQ(cwd(), root());
    EXPECT_EQ(second.GetPath(), root());
}

TEST_F(PathChooser, HomeAndNewDirectoryButtons) {
    String home;
    // The Home button needs a directory it can enter, so a machine without one skips the test.
    if (!OSecurity().getHomeDir(home) || !DirEntry(home).IsDirectory()) GTEST_SKIP() << "no home directory";
    ScriptedUser user;
    PathDialog dlg(nullptr);
    user.onDialog<PathDialog>([&](PathDialog& d) {
        ImpPathDialog& imp = *d.GetImpl();
        imp.GetEdit()->SetText("made");
        // The button creates the directory and enters it without asking, which the empty message
        // record at the end confirms.
        imp.GetNewDirButton()->Click();
        EXPECT_TRUE(std::filesystem::is_directory(path("made")));
        EXPECT_EQ(cwd(), path("made"));
        imp.GetHomeButton()->Click();
        // The working directory is reported with links resolved, so a home path that goes through
        // a link has to be resolved before comparing.
        EXPECT_EQ(std::filesystem::path(cwd()), std::filesystem::canonical(home.str()));
        imp.GetCancelButton()->Click();
    });
    EXPECT_EQ(dlg.Execute(), RET_CANCEL);
    EXPECT_TRUE(user.messages().empty());
}

TEST_F(PathChooser, ControlsTheOwnerAddsGoIntoTheButtonColumn) {
    ScriptedUser user;
    PathDialog dlg(nullptr);
    ImpPathDialog& imp = *dlg.GetImpl();
    const Size button = imp.GetOKButton()->GetSizePixel();
    const Size before = dlg.GetOutputSizePixel();
    // The distance from the top of one button to the top of the next, gap included.
    const long pitch = imp.GetCancelButton()->GetPosPixel().Y - imp.GetOKButton()->GetPosPixel().Y;
    const Point home = imp.GetHomeButton()->GetPosPixel();

    // Both controls are children of the dialog before Execute, which then arranges them; the
    // positions are therefore checked afterwards.
    CheckBox wide(&dlg);
    wide.SetText("~Include the subdirectories of every directory");
    FixedBitmap picture(&dlg);
    // The tilde marks the shortcut letter and takes no width, hence Len() - 1. The remaining 45
    // characters count at average width, plus 12 pixels.
    const long wanted = static_cast<long>(wide.GetText().Len() - 1) * Application::GetAppFontMetrics().averageCharWidth + 12;
    // If the text fitted the normal button, the checks for the wider column would prove nothing.
    ASSERT_GT(wanted, button.Width);

    user.onDialog<PathDialog>([&](PathDialog& d) { d.GetImpl()->GetCancelButton()->Click(); });
    dlg.Execute();

    // The added control takes the next place in the column, one pitch below the Home button.
    EXPECT_EQ(wide.GetPosPixel(), (Point{home.X, home.Y + pitch}));
    EXPECT_EQ(wide.GetSizePixel(), (Size{wanted, button.Height}));
    EXPECT_EQ(imp.GetOKButton()->GetSizePixel().Width, wanted);
    EXPECT_EQ(imp.GetCancelButton()->GetSizePixel().Width, wanted);
    // Only OK and Cancel take the wider column.
    EXPECT_EQ(imp.GetNewDirButton()->GetSizePixel(), button);
    EXPECT_EQ(imp.GetHomeButton()->GetSizePixel(), button);
    // The picture gets a square area as high as the dialog, up to 160 pixels, and is 8 pixels
    // smaller than it. A dialog 200 pixels high gives a picture of 152 by 152 with its top at 24.
    const long side = std::min(before.Height, 160L);
    // The dialog first grows by what the button column gained; the picture area is added to the
    // right of that.
    const long widened = before.Width + wanted - button.Width;
    EXPECT_EQ(picture.GetSizePixel(), (Size{side - 8, side - 8}));
    EXPECT_EQ(picture.GetPosPixel(), (Point{widened + 2, (before.Height - (side - 8)) / 2}));
    EXPECT_EQ(dlg.GetOutputSizePixel(), (Size{widened + side, before.Height}));
}

TEST_F(PathChooser, ADirectoryThatCannotBeEnteredOffersToCloseTheChooser) {
    // Root passes the permission check, so the failure could not be provoked.
    if (::geteuid() == 0) GTEST_SKIP() << "every directory can be entered as root";
    std::filesystem::permissions(path("alpha"), std::filesystem::perms::none);
    // OK on the error box keeps the chooser open in the old directory; Cancel closes the chooser
    // as well.
    for (short answer : {RET_OK, RET_CANCEL}) {
        ScriptedUser user;
        PathDialog dlg(nullptr);
        user.onDialog<PathDialog>([&](PathDialog& d) {
            KbdListBox& list = *d.GetImpl()->GetDirList();
            list.UserDoubleClick(list.GetEntryPos(withChildren(levelsOf(m_root), {"alpha"}).back()));
            EXPECT_EQ(cwd(), root());
            EXPECT_EQ(d.IsEnded(), answer == RET_CANCEL);
            // After OK the chooser is still running and has to be ended here, which gives Execute
            // its RET_OK.
            if (!d.IsEnded()) d.GetImpl()->GetOKButton()->Click();
        });
        user.answerNextMessage(answer);
        EXPECT_EQ(dlg.Execute(), answer == RET_CANCEL ? RET_CANCEL : RET_OK);
        ASSERT_EQ(user.messages().size(), 1u);
        EXPECT_EQ(user.messages()[0].kind, MessBox::Kind::Error);
        EXPECT_EQ(user.messages()[0].textId, 3001);
        EXPECT_EQ(user.messages()[0].style, WinBits{0x2200000});
    }
    // Gives the owner access again, which a recursive removal of the tree would need to read the
    // directory.
    std::filesystem::permissions(path("alpha"), std::filesystem::perms::owner_all);
}
