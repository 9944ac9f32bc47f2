#pragma once

#include "common/MessageTitles.hpp"
#include "platform/toolkit/Types.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <vector>

class Window;

// What a message box says: a text resource whose "%s" placeholders are
// replaced by the values in turn (first occurrence first, one each), or a
// text the caller composed around a text resource (a name before it, a path
// after it), which the box records under that resource's number.
class KESTREL_EXPORT MessageText {
public:
    MessageText(long textId, std::vector<String> args = {});  // NOLINT: implicit by design
    static MessageText Composed(String text, long textId);

    long TextId() const { return m_textId; }
    const std::vector<String>& Args() const { return m_args; }
    bool IsComposed() const { return m_composed; }
    const String& ComposedText() const { return m_text; }

private:
    long m_textId;
    std::vector<String> m_args;
    bool m_composed = false;
    String m_text;
};

// Every box is titled with the text resource titleId (MessageTitle::None
// keeps the toolkit's title), runs modally over parent (none for nullptr)
// and answers what Execute answered (RET_CANCEL when closed without a
// button).

// An error box; one OK button, preselected, unless buttons says otherwise.
KESTREL_EXPORT short ShowErrorBox(Window* parent, const MessageText& text, int titleId,
                   WinBits buttons = WB_OK | WB_DEF_OK);
// A warning box; one OK button, preselected, unless buttons says otherwise.
KESTREL_EXPORT short ShowWarningBox(Window* parent, const MessageText& text, int titleId,
                     WinBits buttons = WB_OK | WB_DEF_OK);
// An information box with one OK button.
KESTREL_EXPORT short ShowInfoBox(Window* parent, const MessageText& text, int titleId);
// A question with Yes and No; preselected is RET_YES or RET_NO.
KESTREL_EXPORT short AskYesNo(Window* parent, const MessageText& text, int titleId, short preselected);
// A confirmation: a question titled MessageTitle::Confirm with No
// preselected. False only when the answer is No; closing it otherwise
// consents.
KESTREL_EXPORT bool AskConfirmation(Window* parent, const MessageText& text);
