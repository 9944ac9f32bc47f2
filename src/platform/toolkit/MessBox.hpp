#pragma once

#include "platform/toolkit/Window.hpp"

#include <vector>

// A message box: a message text, a title and buttons chosen by the style
// bits (WB_OK, WB_OK_CANCEL, WB_YES_NO, WB_YES_NO_CANCEL, WB_RETRY_CANCEL;
// WB_OK when none) with a default button (WB_DEF_OK, WB_DEF_CANCEL,
// WB_DEF_YES, WB_DEF_NO, WB_DEF_RETRY; the first button when none).
// Execute answers RET_OK 1, RET_CANCEL 0, RET_YES 2, RET_NO 3, RET_RETRY 4.
//
// A box remembers the resource numbers its message and title came from
// (-1 when they were given as plain text), so that tests can check numbers.
class KESTREL_EXPORT MessBox : public Window {
public:
    enum class Kind { Message, Error, Warning, Info, Query };

    MessBox(Window* parent, WinBits style, const String& message);
    MessBox(Window* parent, WinBits style, const String& title, const String& message);
    // The message is the text resource, each "%s" replaced by the next
    // argument (first occurrence first, one replacement each).
    MessBox(Window* parent, WinBits style, const ResId& message, const std::vector<String>& args = {});

    Kind GetKind() const { return m_kind; }
    void SetMessText(const String& text) { m_message = text; }
    const String& GetMessText() const { return m_message; }
    // The title from a text resource (SetText sets it as plain text).
    void SetTitle(const ResId& title);
    void SetText(const String& title) override;
    // Record the numbers a text built by the caller came from.
    void SetMessTextId(long id) { m_messageId = id; }
    void SetTitleId(long id) { m_titleId = id; }
    long GetMessTextId() const { return m_messageId; }
    long GetTitleId() const { return m_titleId; }

    // The results of the buttons, in display order, and the default one.
    std::vector<short> GetButtonResults() const;
    short GetDefaultResult() const;

    // Runs the box: the presenter, else the modal driver, else one line on
    // standard error and RET_CANCEL.
    short Execute();

protected:
    MessBox(Kind kind, WindowType type, Window* parent, WinBits style, const String& message);
    MessBox(Kind kind, WindowType type, Window* parent, WinBits style, const ResId& message,
            const std::vector<String>& args);

private:
    Kind m_kind = Kind::Message;
    String m_message;
    long m_messageId = -1;
    long m_titleId = -1;
};

#define KESTREL_MESSBOX_KIND(Name, KindValue) \
    class KESTREL_EXPORT Name : public MessBox { \
    public: \
        Name(Window* parent, WinBits style, const String& message) \
            : MessBox(Kind::KindValue, WindowType::Name, parent, style, message) {} \
        Name(Window* parent, WinBits style, const ResId& message, const std::vector<String>& args = {}) \
            : MessBox(Kind::KindValue, WindowType::Name, parent, style, message, args) {} \
    };

KESTREL_MESSBOX_KIND(ErrorBox, Error)
KESTREL_MESSBOX_KIND(WarningBox, Warning)
KESTREL_MESSBOX_KIND(InfoBox, Info)
KESTREL_MESSBOX_KIND(QueryBox, Query)

#undef KESTREL_MESSBOX_KIND

KESTREL_EXPORT const char* MessBoxKindName(MessBox::Kind kind);
