#pragma once

#include "platform/tools/Export.hpp"

class Window;
class Dialog;
struct _XDisplay;  // Xlib's display connection
class ModalDialog;
class MessBox;

// What changed in a window, as told to the presenter.
enum class WindowChange {
    ChildAdded,   // a child was constructed (its own constructor has not finished yet)
    Text, Enabled, Visible, Style, Colors,
    Entries,      // list or combo entries inserted, removed or changed
    Selection,    // list selection, current tab page
    Check,        // check box or radio button state
    Value,        // numeric value, limits or unit
    PosSize, Focus,
    Invalidate, Update, Flush,
    Pages,        // tab pages inserted, removed, retitled or attached
    ModalEnded    // EndDialog was called on a dialog in a modal run
};

// Shows the model on a screen. The model holds all state; a presenter
// mirrors it into real windows and turns real input into the model's
// user-action methods (Button::Click, ListBox::UserSelect, Edit::UserSetText,
// Window::TypeKey, ...). Without a presenter the model runs headless.
class KESTREL_EXPORT Presenter {
public:
    virtual ~Presenter() = default;

    // Runs a modal loop for the dialog until the model reports ModalEnded
    // (or the user closes the window, which the presenter turns into
    // Dialog::Close). Answers what the run should return when the model
    // never ended it (normally RET_CANCEL).
    virtual short ExecuteModal(ModalDialog& dialog) = 0;
    // Shows the message box modally and answers the result of the button
    // pressed (RET_OK, RET_CANCEL, RET_YES, RET_NO, ...).
    virtual short ExecuteMessBox(MessBox& box) = 0;
    // Shows or hides a dialog that is not in a modal run.
    virtual void ShowModeless(Dialog& dialog, bool visible) = 0;
    // Handles pending input and paint events, then returns.
    virtual void ProcessEvents() = 0;
    // Every change of model state.
    virtual void WindowChanged(Window& window, WindowChange change) = 0;
    // The window is being destroyed (its derived parts are gone already).
    virtual void WindowDestroyed(Window& window) = 0;
    virtual void SetWaitPointer(bool wait) = 0;
    // A user event was posted, perhaps from another thread: the presenter
    // has Application::DispatchUserEvents run on the GUI thread soon.
    virtual void UserEventPosted() {}
    // The X display connection the presenter shows its windows on, for
    // requests to the X server itself (its font path); null when it does
    // not run on X. The connection stays the presenter's.
    virtual _XDisplay* GetXDisplay() { return nullptr; }
};
