/*
 * Holds a text field's content within its length limit and turns keys into edits at the end of the
 * text. User edits go through SetText and then Modify, so the limit is applied and the selection
 * dropped before the handler runs.
 */
#include "platform/toolkit/Edit.hpp"

#include "platform/toolkit/ResourceFile.hpp"

Edit::Edit(Window* parent, const ResId& id) : Control(WindowType::Edit, parent, id) {}

void Edit::SetReadOnly(bool readOnly) {
    SetStyle(readOnly ? (GetStyle() | WB_READONLY) : (GetStyle() & ~WB_READONLY));
}

// Too long a text is cut, not refused: with a limit of 3, "abcd" becomes "abc".
void Edit::SetText(const String& text) {
    m_allSelected = false;
    if (m_maxLen && text.Len() > m_maxLen) Window::SetText(text.Copy(0, m_maxLen));
    else Window::SetText(text);
}

void Edit::SelectAll() {
    m_allSelected = true;
    NotifyChange(WindowChange::Selection);
}

void Edit::UserSetText(const String& text) {
    if (!IsEnabled() || IsReadOnly()) return;
    SetText(text);
    Modify();
}

void Edit::Modify() { m_modify.Call(this); }

void Edit::KeyInput(const KeyEvent& event) {
    char c = event.GetCharCode();
    // The cast keeps bytes from 0x80 up printable where char is signed and they would compare as
    // negative.
    if (!IsReadOnly() && static_cast<unsigned char>(c) >= 32 && c != 127 && event.GetCode() != KEY_RETURN) {
        // Selected text counts as empty, so typing replaces it even in a full field.
        const String before = m_allSelected ? String() : GetText();
        if (m_maxLen && before.Len() >= m_maxLen) return;
        SetText(before + String(c));
        Modify();
        return;
    }
    switch (event.GetCode()) {
    case KEY_LEFT: case KEY_RIGHT: case KEY_HOME: case KEY_END:
        // Moving the cursor keeps the text, unselected.
        m_allSelected = false;
        return;
    default:
        break;
    }
    if (!IsReadOnly() && event.GetCode() == KEY_BACKSPACE) {
        const String t = GetText();
        if (!t.IsEmpty()) {
            SetText(m_allSelected ? String() : t.Copy(0, t.Len() - 1));
            Modify();
        }
        return;
    }
    Control::KeyInput(event);
}
