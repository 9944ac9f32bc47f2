#include <string>

#include <gtest/gtest.h>

#include "support/ScriptedUser.hpp"
#include "afm/MetricConverter.hpp"
#include "common/XpResId.hpp"

namespace {

TEST(ShowError, OneErrorBoxWithPathAndReasonForEachCode) {
    const std::string path = "/fonts/afm/Times (Roman).afm";
    const std::string head = XpResString(1350).str();
    const std::size_t at = head.find("%s");
    ASSERT_NE(at, std::string::npos);
    for (int code = 1; code <= 7; ++code) {
        ScriptedUser user;
        user.acceptNextMessage();
        MetricConverter::ShowError(nullptr, code, String(path));
        ASSERT_EQ(user.messages().size(), 1u) << code;
        const ScriptedUser::Message& box = user.messages()[0];
        EXPECT_EQ(box.kind, MessBox::Kind::Error);
        EXPECT_EQ(box.style, WinBits{0x2100000});  // OK, and OK is the default
        EXPECT_EQ(box.answer, RET_OK);
        EXPECT_EQ(box.textId, 1300 + code);
        // The first part with the path in place of its placeholder, then the
        // reason for this code directly after it.
        std::string reason = XpResString(1300 + code).str();
        ASSERT_FALSE(reason.empty()) << code;
        EXPECT_EQ(box.text.str(), head.substr(0, at) + path + head.substr(at + 2) + reason) << code;
    }
}

TEST(ShowError, OtherCodesShowNothing) {
    ScriptedUser user;  // with no steps, any box would fail the test
    for (int code : {0, 8, -1, 1307}) MetricConverter::ShowError(nullptr, code, String("x.afm"));
    EXPECT_TRUE(user.messages().empty());
}

}  // namespace
