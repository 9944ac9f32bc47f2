/*
 * Runs the message box helpers against a scripted user that answers in place of a person and
 * records the box it was shown. A table pairs a call with the expected box and return value. The
 * loop queues the answer, makes the call, then compares the recorded message field by field. Texts
 * and titles are looked up through XpResString, so the test depends on resource numbers and not on
 * wording.
 */
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each helper's box as the user sees it: kind, buttons with the preselected
// one, the text with its "%s" filled or as composed, the recorded numbers
// and the title; and what the answer makes of it.
TEST(MessageBoxes, EachHelperBuildsItsBoxAndPassesTheAnswerOn) {
    // Kept with its placeholder, so that the question case can fill in the same path as the helper
    // does.
    const String replace = XpResString(1027);  // "... \"%s\" ..."
    struct Case {
        const char* what;
        std::function<long()> show;
        MessBox::Kind kind;
        WinBits style;
        long textId;
        String text;
        long titleId;
        short answer;  // -1: closed without a button
        // Usually the button code itself; AskConfirmation's bool is widened to 0 or 1 to fit the
        // same column.
        long result;
    } cases[] = {
        {"error, one OK", [] { return ShowErrorBox(nullptr, 1063, MessageTitle::Error); },
         MessBox::Kind::Error, WB_OK | WB_DEF_OK, 1063, XpResString(1063), 1038, RET_OK, RET_OK},
        {"error with Cancel", [] { return ShowErrorBox(nullptr, 3001, 3000, WB_OK_CANCEL | WB_DEF_OK); },
         MessBox::Kind::Error, WB_OK_CANCEL | WB_DEF_OK, 3001, XpResString(3001), 3000, -1, RET_CANCEL},
        {"warning, OK and Cancel preselected",
         [] { return ShowWarningBox(nullptr, 1007, MessageTitle::Warning, WB_OK_CANCEL | WB_DEF_CANCEL); },
         MessBox::Kind::Warning, WB_OK_CANCEL | WB_DEF_CANCEL, 1007, XpResString(1007), 1037, RET_OK, RET_OK},
        {"information, composed text keeps its number",
         [] { return ShowInfoBox(nullptr, MessageText::Composed("x\n[/tmp]", 3007), 3000); },
         MessBox::Kind::Info, WB_OK | WB_DEF_OK, 3007, "x\n[/tmp]", 3000, RET_OK, RET_OK},
        {"question, No preselected, placeholder filled",
         [] { return AskYesNo(nullptr, MessageText(1027, {"/a/B.PPD"}), MessageTitle::Confirm, RET_NO); },
         MessBox::Kind::Query, WB_YES_NO | WB_DEF_NO, 1027, replace.Format({"/a/B.PPD"}), 1036, RET_YES, RET_YES},
        {"question, Yes preselected",
         [] { return AskYesNo(nullptr, MessageText(3014, {"/d"}), 3000, RET_YES); },
         MessBox::Kind::Query, WB_YES_NO | WB_DEF_YES, 3014, XpResString(3014).Format({"/d"}), 3000, RET_NO,
         RET_NO},
        {"confirmation refused by No", [] { return long{AskConfirmation(nullptr, 1059)}; },
         MessBox::Kind::Query, WB_YES_NO | WB_DEF_NO, 1059, XpResString(1059), 1036, RET_NO, 0},
        {"confirmation closed consents", [] { return long{AskConfirmation(nullptr, 1059)}; },
         MessBox::Kind::Query, WB_YES_NO | WB_DEF_NO, 1059, XpResString(1059), 1036, -1, 1},
        {"no title", [] { return ShowErrorBox(nullptr, MessageText::Composed("m", 1301), MessageTitle::None); },
         MessBox::Kind::Error, WB_OK | WB_DEF_OK, 1301, "m", -1, RET_OK, RET_OK},
    };
    for (const Case& c : cases) {
        // A new user for each case keeps the recorded messages apart, so messages()[0] belongs to
        // this call.
        ScriptedUser user;
        // The answer has to be queued first, because the box opens and closes inside c.show().
        if (c.answer < 0) user.closeNextMessage();
        else user.answerNextMessage(c.answer);
        EXPECT_EQ(c.show(), c.result) << c.what;
        ASSERT_EQ(user.messages().size(), 1u) << c.what;
        const ScriptedUser::Message& m = user.messages()[0];
        EXPECT_EQ(m.kind, c.kind) << c.what;
        // The mask keeps the button set and the preselection; other style bits the box may carry
        // do not matter here.
        EXPECT_EQ(m.style & (WB_OK | WB_OK_CANCEL | WB_YES_NO | WB_DEF_OK | WB_DEF_CANCEL | WB_DEF_YES | WB_DEF_NO),
                  c.style)
            << c.what;
        EXPECT_EQ(m.textId, c.textId) << c.what;
        EXPECT_EQ(m.text, c.text) << c.what;
        EXPECT_EQ(m.titleId, c.titleId) << c.what;
        // A title number of -1 stands for no title and must be caught before the cast, which would
        // turn it into 4294967295.
        EXPECT_EQ(m.title, c.titleId < 0 ? String() : XpResString(static_cast<std::uint32_t>(c.titleId))) << c.what;
    }
}

}  // namespace
