#pragma once

#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/Window.hpp"

// A one-line text field. SetText changes the text without running the
// modify handler (as program code does); UserSetText and typed keys are the
// user's edits and run it.
class KESTREL_EXPORT Edit : public Control {
public:
    Edit(Window* parent, WinBits style = 0) : Control(WindowType::Edit, parent, style) {}
    Edit(Window* parent, const ResId& id);

    void SetModifyHdl(const Link& link) { m_modify = link; }
    const Link& GetModifyHdl() const { return m_modify; }
    void SetMaxTextLen(std::size_t len) { m_maxLen = len; }
    std::size_t GetMaxTextLen() const { return m_maxLen; }
    void SetReadOnly(bool readOnly = true);
    bool IsReadOnly() const { return (GetStyle() & WB_READONLY) != 0; }
    // Program text changes drop the selection, as a typed key does.
    void SetText(const String& text) override;
    // Selects the whole text, so that the next typed character replaces it
    // (as a prompt offers the text to change); SetText and every user edit
    // drop the selection.
    void SelectAll();
    bool IsAllSelected() const { return m_allSelected; }

    // User actions. They do nothing on a disabled or read-only field.
    void UserSetText(const String& text);
    // Runs the modify handler (what every user edit ends with).
    virtual void Modify();
    // Typing: a printable character is appended (or replaces the selected
    // text), Backspace removes the last (or the selected text).
    void KeyInput(const KeyEvent& event) override;

protected:
    Edit(WindowType type, Window* parent, WinBits style) : Control(type, parent, style) {}
    Edit(WindowType type, Window* parent, const ResId& id) : Control(type, parent, id) {}

private:
    Link m_modify;
    std::size_t m_maxLen = 0;  // 0: no limit
    bool m_allSelected = false;
};
