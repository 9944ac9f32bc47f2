/*
 * Turns a conversion result code into an error box whose text is a sentence naming the file
 * followed by the reason.
 */
#include "afm/MetricConverter.hpp"
#include "common/MessageBoxes.hpp"
#include "common/XpResId.hpp"

namespace {

constexpr std::uint32_t MessageStart = 1350;  // "... \"%s\" ...": the file's path
constexpr std::uint32_t FirstReason = 1300;   // + result code: what went wrong

}  // namespace

void MetricConverter::ShowError(Window* parent, int code, const String& fileName) {
    if (code < MetricNoFontName || code > MetricUnusableInput) return;
    String text = XpResString(MessageStart);
    text.SearchAndReplace("%s", fileName);
    // Appended after the replacement, so only the first text gets the file name.
    text += XpResString(FirstReason + static_cast<std::uint32_t>(code));
    ShowErrorBox(parent, MessageText::Composed(text, FirstReason + code), MessageTitle::None);
}
