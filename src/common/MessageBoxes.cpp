/*
 * Turns the caller's text, title and buttons into one of four toolkit box classes, all run through
 * RunBox. A box lives only for the call: it is built on the stack, titled, executed and destroyed
 * before the answer reaches the caller.
 */
#include "common/MessageBoxes.hpp"

#include "common/XpResId.hpp"
#include "platform/toolkit/MessBox.hpp"

#include <utility>

MessageText::MessageText(long textId, std::vector<String> args) : m_textId(textId), m_args(std::move(args)) {}

MessageText MessageText::Composed(String text, long textId) {
    // The number is kept although the box shows the ready text, since RunBox hands it to
    // SetMessTextId.
    MessageText composed(textId);
    composed.m_composed = true;
    composed.m_text = std::move(text);
    return composed;
}

namespace {

template <class Box>
short RunBox(Window* parent, WinBits style, const MessageText& text, int titleId) {
    // Shared by both ways of building the box. The title has to be set before Execute, which
    // returns only once the box is closed.
    auto run = [&](Box& box) {
        if (titleId != MessageTitle::None) box.SetTitle(XpResId(static_cast<std::uint32_t>(titleId)));
        return box.Execute();
    };
    if (text.IsComposed()) {
        Box box(parent, style, text.ComposedText());
        box.SetMessTextId(text.TextId());
        return run(box);
    }
    Box box(parent, style, XpResId(static_cast<std::uint32_t>(text.TextId())), text.Args());
    return run(box);
}

}  // namespace

short ShowErrorBox(Window* parent, const MessageText& text, int titleId, WinBits buttons) {
    return RunBox<ErrorBox>(parent, buttons, text, titleId);
}

short ShowWarningBox(Window* parent, const MessageText& text, int titleId, WinBits buttons) {
    return RunBox<WarningBox>(parent, buttons, text, titleId);
}

short ShowInfoBox(Window* parent, const MessageText& text, int titleId) {
    return RunBox<InfoBox>(parent, WB_OK | WB_DEF_OK, text, titleId);
}

short AskYesNo(Window* parent, const MessageText& text, int titleId, short preselected) {
    // Anything but RET_YES preselects No.
    const WinBits preselect = preselected == RET_YES ? WB_DEF_YES : WB_DEF_NO;
    return RunBox<QueryBox>(parent, WB_YES_NO | preselect, text, titleId);
}

bool AskConfirmation(Window* parent, const MessageText& text) {
    return AskYesNo(parent, text, MessageTitle::Confirm, RET_NO) != RET_NO;
}
