/*
 * Runs dialogs, modal or modeless, and turns Return and Escape into a button click or a close. A
 * modal run passes through Execute: ImplStartExecute resets the state and shows the window, the
 * presenter or the modal driver runs it, EndDialog records a result along the way, and
 * ImplEndExecute hides it again. The flag m_inExecute ties these together, since EndDialog, Close
 * and Show each act differently during a run.
 */
#include "platform/toolkit/Dialog.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Presenter.hpp"

#include <algorithm>
#include <cstdio>

Dialog::Dialog(WindowType type, Window* parent, WinBits style) : Window(type, parent, style) {}
Dialog::Dialog(WindowType type, Window* parent, const ResId& id) : Window(type, parent, id) {}

// During a run the window is not hidden here; Execute does that through ImplEndExecute once the
// presenter or driver has returned.
void Dialog::EndDialog(short result) {
    m_result = result;
    if (m_inExecute) {
        // Set before the notification, so that a receiver asking IsEnded or GetResult already sees
        // the final state.
        m_ended = true;
        NotifyChange(WindowChange::ModalEnded);
    } else if (GetType() == WindowType::ModelessDialog) {
        Hide();
    }
}

bool Dialog::Close() {
    if (m_inExecute) {
        EndDialog(RET_CANCEL);
        return true;
    }
    Hide();
    return true;
}

namespace {
PushButton* FindDefaultButton(const Window& w) {
    for (Window* c : w.GetChildren()) {
        if (auto* b = dynamic_cast<PushButton*>(c); b && b->IsDefaultButton()) return b;
        if (PushButton* b = FindDefaultButton(*c)) return b;
    }
    return nullptr;
}
}  // namespace

PushButton* Dialog::GetDefaultButton() const { return FindDefaultButton(*this); }

void Dialog::KeyInput(const KeyEvent& event) {
    if (event.GetCode() == KEY_RETURN) {
        // Only the first default button found counts: when it is disabled or hidden, no later one
        // is tried, and Return is still consumed.
        if (PushButton* b = GetDefaultButton(); b && b->IsEnabled() && b->IsVisible()) b->Click();
        return;
    }
    if (event.GetCode() == KEY_ESCAPE) {
        Close();
        return;
    }
    Window::KeyInput(event);
}

void Dialog::Show(bool visible) {
    // Read before Window::Show changes it. Showing a dialog that is already visible therefore
    // tells the presenter nothing.
    bool changed = visible != IsVisible();
    Window::Show(visible);
    if (changed && !m_inExecute)
        if (Presenter* p = Application::GetPresenter()) p->ShowModeless(*this, visible);
}

namespace {

bool IsMessBoxType(WindowType type) {
    return type == WindowType::MessBox || type == WindowType::ErrorBox || type == WindowType::WarningBox ||
           type == WindowType::InfoBox || type == WindowType::QueryBox;
}

// The controls inside the window in build order, depth first; windows of
// their own (dialogs, message boxes) are not part of it.
void CollectControls(const Window& window, std::vector<Window*>& out) {
    for (Window* child : window.GetChildren()) {
        if (child->IsDialog() || IsMessBoxType(child->GetType())) continue;
        out.push_back(child);
        CollectControls(*child, out);
    }
}

// A child dialog is skipped with everything below it, so focus held there does not count as focus
// in this window.
bool HasFocusInside(const Window& window) {
    for (const Window* child : window.GetChildren())
        if (!child->IsDialog() && (child->HasFocus() || HasFocusInside(*child))) return true;
    return false;
}

}  // namespace

std::vector<Window*> Dialog::GetControlsInTabOrder() const {
    // With A, B, C built and a tab order of C, A, the result is C, A, B. Entries of m_tabOrder
    // that are not among the collected controls are dropped.
    std::vector<Window*> built;
    CollectControls(*this, built);
    std::vector<Window*> ordered;
    for (Window* w : m_tabOrder)
        if (std::find(built.begin(), built.end(), w) != built.end()) ordered.push_back(w);
    for (Window* w : built)
        if (std::find(m_tabOrder.begin(), m_tabOrder.end(), w) == m_tabOrder.end()) ordered.push_back(w);
    return ordered;
}

Window* Dialog::GetFirstInputControl() const {
    for (Window* w : GetControlsInTabOrder())
        if (IsInputWindowType(w->GetType()) && w->IsEnabled() && w->IsReallyVisible()) return w;
    return nullptr;
}

// Clears what an earlier run left behind, so an old result cannot pass for the new one.
// Window::Show is called directly because a modal run must not reach ShowModeless.
void Dialog::ImplStartExecute() {
    m_inExecute = true;
    m_ended = false;
    m_result = RET_CANCEL;
    Window::Show(true);
}

void Dialog::ImplEndExecute() {
    m_inExecute = false;
    // The flag is already cleared here, so Dialog::Show would report a modeless hide to the
    // presenter; the base call avoids that.
    Window::Show(false);
}

ModalDialog::ModalDialog(Window* parent, WinBits style) : Dialog(WindowType::ModalDialog, parent, style) {}
ModalDialog::ModalDialog(Window* parent, const ResId& id) : Dialog(WindowType::ModalDialog, parent, id) {}

short ModalDialog::Execute() {
    if (IsInExecute()) {
        std::fprintf(stderr, "kestrel: %s %u (\"%s\") is already running; not run again\n", GetTypeName(),
                     static_cast<unsigned>(GetResId()), GetText().GetBuffer());
        return RET_CANCEL;
    }
    ImplStartExecute();
    // Focus placed inside the dialog before Execute is kept. The search comes after
    // ImplStartExecute because GetFirstInputControl accepts visible controls only.
    if (!HasFocusInside(*this))
        if (Window* first = GetFirstInputControl()) first->GrabFocus();
    short answer = RET_CANCEL;
    if (Presenter* p = Application::GetPresenter()) {
        answer = p->ExecuteModal(*this);
    } else if (ModalDriver* d = Application::GetModalDriver()) {
        answer = d->RunDialog(*this);
    } else {
        std::fprintf(stderr, "kestrel: no display to run %s %u (\"%s\"); answered Cancel\n", GetTypeName(),
                     static_cast<unsigned>(GetResId()), GetText().GetBuffer());
    }
    // A result given to EndDialog wins over what the presenter or driver returned; their answer
    // counts only when EndDialog was not called.
    short result = IsEnded() ? GetResult() : answer;
    ImplEndExecute();
    return result;
}

ModelessDialog::ModelessDialog(Window* parent, WinBits style) : Dialog(WindowType::ModelessDialog, parent, style) {}
ModelessDialog::ModelessDialog(Window* parent, const ResId& id) : Dialog(WindowType::ModelessDialog, parent, id) {}
