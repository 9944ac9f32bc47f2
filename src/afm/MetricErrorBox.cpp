#include "afm/MetricConverter.hpp"
#include "common/XpResId.hpp"
#include "platform/toolkit/MessBox.hpp"

namespace {

constexpr std::uint32_t MessageStart = 1350;  // "... \"%s\" ...": the file's path
constexpr std::uint32_t FirstReason = 1300;   // + result code: what went wrong

}  // namespace

void MetricConverter::ShowError(Window* parent, int code, const String& fileName) {
    if (code < MetricNoFontName || code > MetricUnusableInput) return;
    String text = XpResString(MessageStart);
    text.SearchAndReplace("%s", fileName);
    text += XpResString(FirstReason + static_cast<std::uint32_t>(code));
    ErrorBox box(parent, WB_OK | WB_DEF_OK, text);
    box.SetMessTextId(FirstReason + code);
    box.Execute();
}
