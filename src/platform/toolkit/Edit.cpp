#include "platform/toolkit/Edit.hpp"

#include "platform/toolkit/ResourceFile.hpp"

Edit::Edit(Window* parent, const ResId& id) : Control(WindowType::Edit, parent, id) {}

void Edit::SetReadOnly(bool readOnly) {
    SetStyle(readOnly ? (GetStyle() | WB_READONLY) : (GetStyle() & ~WB_READONLY));
}

void Edit::SetText(const String& text) {
    if (m_maxLen && text.Len() > m_maxLen) Window::SetText(text.Copy(0, m_maxLen));
    else Window::SetText(text);
}

void Edit::UserSetText(const String& text) {
    if (!IsEnabled() || IsReadOnly()) return;
    SetText(text);
    Modify();
}

void Edit::Modify() { m_modify.Call(this); }

void Edit::KeyInput(const KeyEvent& event) {
    char c = event.GetCharCode();
    if (!IsReadOnly() && static_cast<unsigned char>(c) >= 32 && c != 127 && event.GetCode() != KEY_RETURN) {
        if (m_maxLen && GetText().Len() >= m_maxLen) return;
        SetText(GetText() + String(c));
        Modify();
        return;
    }
    if (!IsReadOnly() && event.GetCode() == KEY_BACKSPACE) {
        String t = GetText();
        if (!t.IsEmpty()) {
            SetText(t.Copy(0, t.Len() - 1));
            Modify();
        }
        return;
    }
    Control::KeyInput(event);
}
