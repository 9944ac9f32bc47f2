#pragma once

#include "platform/toolkit/Window.hpp"

class PushButton;

// A top-level window built from a dialog resource. Building one from a
// ResId opens the resource's context: controls constructed afterwards
// with the dialog as parent find their local ids in it, until
// FreeResource closes it (the destructor closes it too, if still open).
// Dialogs start hidden.
class KESTREL_EXPORT Dialog : public Window {
public:
    // A modal run is going on.
    bool IsInExecute() const { return m_inExecute; }
    // Ends the modal run with the result. Outside a run it only records
    // the result (a later Execute starts afresh).
    void EndDialog(short result = RET_CANCEL);
    short GetResult() const { return m_result; }
    bool IsEnded() const { return m_ended; }
    // The user closes the window (the title bar's close button, Escape):
    // ends a modal run with RET_CANCEL, hides a modeless dialog. Answers
    // true when the dialog was closed.
    virtual bool Close();
    // The button with WB_DEFBUTTON among the children, or null.
    PushButton* GetDefaultButton() const;
    // Return clicks the default button; Escape closes.
    void KeyInput(const KeyEvent& event) override;
    void Show(bool visible = true) override;

    // The keyboard's tab order: these controls first, in this order, then
    // the others in the order they were built (the order when none is set).
    // The controls are the dialog's own and must live as long as it.
    void SetTabOrder(std::vector<Window*> order) { m_tabOrder = std::move(order); }
    const std::vector<Window*>& GetTabOrder() const { return m_tabOrder; }
    // Every control of the dialog (pages' controls included) in tab order.
    std::vector<Window*> GetControlsInTabOrder() const;
    // The control a person types into first: the first enabled, visible
    // field or list in tab order; null when there is none. A modal run that
    // starts with nothing in the dialog focused gives it the focus.
    Window* GetFirstInputControl() const;

protected:
    Dialog(WindowType type, Window* parent, WinBits style);
    Dialog(WindowType type, Window* parent, const ResId& id);

    // For the modal run of derived classes.
    void ImplStartExecute();
    void ImplEndExecute();

private:
    std::vector<Window*> m_tabOrder;
    bool m_inExecute = false;
    bool m_ended = false;
    short m_result = RET_CANCEL;
};

// A dialog with a modal run.
//
// Execute shows the dialog and runs it: through the application's
// presenter when there is one, else through the installed modal driver
// (a test's scripted user); with neither it writes one line on standard
// error and answers RET_CANCEL. The run answers the result given to
// EndDialog, RET_CANCEL when it ended without one. A dialog already in a
// run is not run again (RET_CANCEL, reported).
class KESTREL_EXPORT ModalDialog : public Dialog {
public:
    ModalDialog(Window* parent, WinBits style = WB_MOVEABLE | WB_CLOSEABLE);
    ModalDialog(Window* parent, const ResId& id);
    virtual short Execute();

protected:
    ModalDialog(WindowType type, Window* parent, WinBits style) : Dialog(type, parent, style) {}
    ModalDialog(WindowType type, Window* parent, const ResId& id) : Dialog(type, parent, id) {}
};

// A dialog shown with Show and hidden with Hide, without a modal run.
class KESTREL_EXPORT ModelessDialog : public Dialog {
public:
    ModelessDialog(Window* parent, WinBits style = WB_MOVEABLE | WB_CLOSEABLE);
    ModelessDialog(Window* parent, const ResId& id);
};
