#pragma once

#include "platform/toolkit/Link.hpp"
#include "platform/toolkit/Window.hpp"

// A button. Click is the user action (and what a real click runs): it runs
// the click handler when one is set, else the button's own behaviour.
class KESTREL_EXPORT Button : public Control {
public:
    void SetClickHdl(const Link& link) { m_click = link; }
    const Link& GetClickHdl() const { return m_click; }
    // Does nothing while the button is disabled.
    void Click();
    // A default button is what Return in the dialog presses.
    bool IsDefaultButton() const { return (GetStyle() & WB_DEFBUTTON) != 0; }

protected:
    Button(WindowType type, Window* parent, WinBits style) : Control(type, parent, style) {}
    Button(WindowType type, Window* parent, const ResId& id) : Control(type, parent, id) {}
    // What a click does without a handler.
    virtual void ClickDefault() {}

private:
    Link m_click;
};

class KESTREL_EXPORT PushButton : public Button {
public:
    PushButton(Window* parent, WinBits style = 0) : Button(WindowType::PushButton, parent, style) {}
    PushButton(Window* parent, const ResId& id) : Button(WindowType::PushButton, parent, id) {}

protected:
    PushButton(WindowType type, Window* parent, WinBits style) : Button(type, parent, style) {}
    PushButton(WindowType type, Window* parent, const ResId& id) : Button(type, parent, id) {}
};

// Without a handler, ends its dialog's modal run with RET_OK (1). Its text
// is the standard "~OK" unless the resource gives one.
class KESTREL_EXPORT OKButton : public PushButton {
public:
    OKButton(Window* parent, WinBits style = 0);
    OKButton(Window* parent, const ResId& id);

protected:
    void ClickDefault() override;
};

// Without a handler, ends its dialog's modal run with RET_CANCEL (0), or
// hides a modeless dialog. Its text is the standard "~Cancel" unless the
// resource gives one.
class KESTREL_EXPORT CancelButton : public PushButton {
public:
    CancelButton(Window* parent, WinBits style = 0);
    CancelButton(Window* parent, const ResId& id);

protected:
    void ClickDefault() override;
};

// A check box. Click toggles it, then runs the click handler.
class KESTREL_EXPORT CheckBox : public Button {
public:
    CheckBox(Window* parent, WinBits style = 0) : Button(WindowType::CheckBox, parent, style) {}
    CheckBox(Window* parent, const ResId& id);
    void Check(bool checked = true);
    bool IsChecked() const { return m_checked; }

protected:
    void ClickDefault() override {}

private:
    friend class Button;
    bool m_checked = false;
};

// A radio button. Checking one unchecks the other radio buttons of its
// group: the siblings from the nearest window at or before it that has
// WB_GROUP (or the first child) up to the next window with WB_GROUP.
// Click checks it, then runs the click handler.
class KESTREL_EXPORT RadioButton : public Button {
public:
    RadioButton(Window* parent, WinBits style = 0) : Button(WindowType::RadioButton, parent, style) {}
    RadioButton(Window* parent, const ResId& id);
    void Check(bool checked = true);
    bool IsChecked() const { return m_checked; }
    // The radio buttons of this one's group, in child order (itself included).
    std::vector<RadioButton*> GetRadioGroup() const;

private:
    friend class Button;
    bool m_checked = false;
};
