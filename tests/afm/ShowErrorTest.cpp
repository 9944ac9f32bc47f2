#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "afm/MetricConverter.hpp"
#include "common/XpResId.hpp"
#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/MessBox.hpp"

namespace {

struct ShownBox {
    MessBox::Kind kind;
    std::string text;
    std::vector<short> buttons;
    short defaultResult;
    long textId;
};

// Answers every message box with OK and remembers what it showed; a dialog
// is not expected here.
class RecordingUser : public ModalDriver {
public:
    RecordingUser() { Application::SetModalDriver(this); }
    ~RecordingUser() override { Application::SetModalDriver(nullptr); }
    short RunDialog(ModalDialog&) override {
        ADD_FAILURE() << "unexpected dialog";
        return 0;
    }
    short RunMessBox(MessBox& box) override {
        shown.push_back({box.GetKind(), box.GetMessText().str(), box.GetButtonResults(), box.GetDefaultResult(),
                         box.GetMessTextId()});
        return RET_OK;
    }
    std::vector<ShownBox> shown;
};

TEST(ShowError, OneErrorBoxWithPathAndReasonForEachCode) {
    const std::string path = "/fonts/afm/Times (Roman).afm";
    for (int code = 1; code <= 7; ++code) {
        RecordingUser user;
        MetricConverter::ShowError(nullptr, code, String(path));
        ASSERT_EQ(user.shown.size(), 1u) << code;
        const ShownBox& box = user.shown[0];
        EXPECT_EQ(box.kind, MessBox::Kind::Error);
        EXPECT_EQ(box.buttons, std::vector<short>{RET_OK});
        EXPECT_EQ(box.defaultResult, RET_OK);
        EXPECT_EQ(box.textId, 1300 + code);
        // First part with the path in place of its placeholder, then the
        // reason for this code directly after it.
        std::string head = XpResString(1350).str();
        std::string reason = XpResString(1300 + code).str();
        ASSERT_FALSE(reason.empty()) << code;
        std::size_t at = head.find("%s");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(box.text, head.substr(0, at) + path + head.substr(at + 2) + reason) << code;
    }
}

TEST(ShowError, OtherCodesShowNothing) {
    RecordingUser user;
    for (int code : {0, 8, -1, 1307}) MetricConverter::ShowError(nullptr, code, String("x.afm"));
    EXPECT_TRUE(user.shown.empty());
}

}  // namespace
