/*
 * Drives the two small prompts with a ScriptedUser, which is told beforehand what to do and acts
 * while the prompt runs. For QueryString the tests compare the result of Execute() and the
 * caller's string, for AreYouSure the returned bool and the message that was recorded. The script
 * has to be set before the prompt is run.
 */
#include "common/AreYouSure.hpp"
#include "common/QueryString.hpp"
#include "common/XpResId.hpp"
#include "support/ScriptedUser.hpp"

#include <gtest/gtest.h>

namespace {

TEST(QueryString, BuiltFromItsResourceWithLabelAndText) {
    String label("~New name:"), value("laser1");
    QueryString dlg(nullptr, label, value);
    EXPECT_EQ(dlg.GetResId(), 1003);
    EXPECT_EQ(dlg.GetFixedText().GetText(), "~New name:");
    EXPECT_EQ(dlg.GetEdit().GetText(), "laser1");
    EXPECT_EQ(dlg.GetOKButton().GetResId(), 3);
    EXPECT_EQ(dlg.GetCancelButton().GetResId(), 4);
    // Cancel needs no handler of its own: in the next test a click on it still ends Execute() with
    // 0.
    EXPECT_FALSE(dlg.GetCancelButton().GetClickHdl().IsSet());
}

TEST(QueryString, OkStoresTheFieldCancelLeavesTheString) {
    struct Case {
        const char* typed;
        bool ok;
        short result;
        const char* after;
    } cases[] = {
        {"laser2", true, 1, "laser2"},
        {"", true, 1, ""},               // an empty field empties the string
        {"ignored", false, 0, "laser1"}, // Cancel: unchanged
    };
    for (const Case& c : cases) {
        String label("Name"), value("laser1");
        // The dialog works on the caller's string itself, so value is declared first and outlives
        // dlg.
        QueryString dlg(nullptr, label, value);
        ScriptedUser user;
        user.onDialog<QueryString>([&](QueryString& q) {
            q.GetEdit().UserSetText(c.typed);
            EXPECT_EQ(value, "laser1");  // nothing is stored before OK
            if (c.ok) q.GetOKButton().Click();
            else q.GetCancelButton().Click();
        });
        EXPECT_EQ(dlg.Execute(), c.result) << c.typed;
        EXPECT_EQ(value, c.after) << c.typed;
    }
}

TEST(QueryString, ReturnInTheFieldAccepts) {
    String label("Name"), value("a");
    QueryString dlg(nullptr, label, value);
    ScriptedUser user;
    // The typed b lands after the existing a and the newline acts as the Return key, which gives
    // "ab" and the result 1.
    user.onDialog<QueryString>([](QueryString& q) { q.GetEdit().TypeText("b\n"); });
    EXPECT_EQ(dlg.Execute(), 1);
    EXPECT_EQ(value, "ab");
}

// The id -1 selects the default question 1040. Closing the box without a button gives true as
// well, so true does not mean that Yes was pressed.
TEST(AreYouSure, AsksTheTextWithNoPreselectedAndOnlyNoRefuses) {
    struct Case {
        int textId;
        long shownId;
        int answer;  // -1: closed without a button
        bool result;
    } cases[] = {
        {-1, 1040, RET_YES, true},
        {1059, 1059, RET_NO, false},
        {1061, 1061, RET_YES, true},
        {1055, 1055, -1, true},
    };
    for (const Case& c : cases) {
        ScriptedUser user;
        if (c.answer < 0) user.closeNextMessage();
        else user.answerNextMessage(static_cast<short>(c.answer));
        EXPECT_EQ(AreYouSure(nullptr, c.textId), c.result) << c.textId;
        ASSERT_EQ(user.messages().size(), 1u);
        const ScriptedUser::Message& m = user.messages()[0];
        EXPECT_EQ(m.kind, MessBox::Kind::Query);
        EXPECT_EQ(m.textId, c.shownId);
        EXPECT_EQ(m.text, XpResString(static_cast<std::uint32_t>(c.shownId)));
        EXPECT_EQ(m.titleId, 1036);
        EXPECT_EQ(m.title, XpResString(1036));
        EXPECT_EQ(m.style & (WB_YES_NO | WB_DEF_NO), WB_YES_NO | WB_DEF_NO);
    }
}

}  // namespace
