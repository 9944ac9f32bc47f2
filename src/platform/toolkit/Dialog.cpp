#include "platform/toolkit/Dialog.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Presenter.hpp"

#include <cstdio>

Dialog::Dialog(WindowType type, Window* parent, WinBits style) : Window(type, parent, style) {}
Dialog::Dialog(WindowType type, Window* parent, const ResId& id) : Window(type, parent, id) {}

void Dialog::EndDialog(short result) {
    m_result = result;
    if (m_inExecute) {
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
    bool changed = visible != IsVisible();
    Window::Show(visible);
    if (changed && !m_inExecute)
        if (Presenter* p = Application::GetPresenter()) p->ShowModeless(*this, visible);
}

void Dialog::ImplStartExecute() {
    m_inExecute = true;
    m_ended = false;
    m_result = RET_CANCEL;
    Window::Show(true);
}

void Dialog::ImplEndExecute() {
    m_inExecute = false;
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
    short answer = RET_CANCEL;
    if (Presenter* p = Application::GetPresenter()) {
        answer = p->ExecuteModal(*this);
    } else if (ModalDriver* d = Application::GetModalDriver()) {
        answer = d->RunDialog(*this);
    } else {
        std::fprintf(stderr, "kestrel: no display to run %s %u (\"%s\"); answered Cancel\n", GetTypeName(),
                     static_cast<unsigned>(GetResId()), GetText().GetBuffer());
    }
    short result = IsEnded() ? GetResult() : answer;
    ImplEndExecute();
    return result;
}

ModelessDialog::ModelessDialog(Window* parent, WinBits style) : Dialog(WindowType::ModelessDialog, parent, style) {}
ModelessDialog::ModelessDialog(Window* parent, const ResId& id) : Dialog(WindowType::ModelessDialog, parent, id) {}
