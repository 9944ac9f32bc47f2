/*
 * Turns a click into a state change followed by a handler call or a built-in action. Click updates
 * a check box or radio button first, then calls the link if one is set, else ClickDefault, which
 * OK and Cancel use to end or close their dialog. State changes made through Check are announced
 * only when the value differs. A radio button also clears the others of its group, found by
 * walking its parent's children.
 */
#include "platform/toolkit/Button.hpp"

#include "platform/toolkit/Application.hpp"
#include "platform/toolkit/Dialog.hpp"
#include "platform/toolkit/ResourceFile.hpp"

void Button::Click() {
    if (!IsEnabled()) return;
    if (auto* check = dynamic_cast<CheckBox*>(this)) check->Check(!check->IsChecked());
    else if (auto* radio = dynamic_cast<RadioButton*>(this)) radio->Check(true);
    // The state has already changed, so the handler reads the new value. A handler replaces
    // ClickDefault: an OK button with one ends the dialog only if that handler does so.
    if (m_click.IsSet()) m_click.Call(this);
    else ClickDefault();
}

OKButton::OKButton(Window* parent, WinBits style) : PushButton(WindowType::OKButton, parent, style) {
    SetText(Application::GetStandardText(StandardButton::OK));
}
OKButton::OKButton(Window* parent, const ResId& id) : PushButton(WindowType::OKButton, parent, id) {
    if (GetText().IsEmpty()) SetText(Application::GetStandardText(StandardButton::OK));
}
void OKButton::ClickDefault() {
    if (Dialog* d = GetParentDialog()) d->EndDialog(RET_OK);
}

CancelButton::CancelButton(Window* parent, WinBits style) : PushButton(WindowType::CancelButton, parent, style) {
    SetText(Application::GetStandardText(StandardButton::Cancel));
}
CancelButton::CancelButton(Window* parent, const ResId& id) : PushButton(WindowType::CancelButton, parent, id) {
    if (GetText().IsEmpty()) SetText(Application::GetStandardText(StandardButton::Cancel));
}
void CancelButton::ClickDefault() {
    if (Dialog* d = GetParentDialog()) {
        // EndDialog is for a running Execute; outside one the dialog is just closed.
        if (d->IsInExecute()) d->EndDialog(RET_CANCEL);
        else d->Close();
    }
}

CheckBox::CheckBox(Window* parent, const ResId& id) : Button(WindowType::CheckBox, parent, id) {
    // Set directly rather than through Check, so the initial state is not announced as a change.
    if (const ResItem* item = GetResItem()) m_checked = item->HasFlag("checked");
}

void CheckBox::Check(bool checked) {
    if (checked == m_checked) return;
    m_checked = checked;
    StateChanged(StateChangedType::State);
    NotifyChange(WindowChange::Check);
}

RadioButton::RadioButton(Window* parent, const ResId& id) : Button(WindowType::RadioButton, parent, id) {
    // Goes through Check, unlike CheckBox, so that a button already checked in the group is
    // cleared.
    if (const ResItem* item = GetResItem())
        if (item->HasFlag("checked")) Check(true);
}

std::vector<RadioButton*> RadioButton::GetRadioGroup() const {
    std::vector<RadioButton*> group;
    Window* parent = GetParent();
    if (!parent) {
        group.push_back(const_cast<RadioButton*>(this));
        return group;
    }
    const auto& siblings = parent->GetChildren();
    std::size_t self = 0;
    while (self < siblings.size() && siblings[self] != this) ++self;
    // Walks back to the window that opens the group. For children A (WB_GROUP), r1, r2, B
    // (WB_GROUP), r3, starting at r2 stops at A, and the loop below ends at B, giving r1 and r2.
    std::size_t start = self;
    while (start > 0 && !(siblings[start]->GetStyle() & WB_GROUP)) --start;
    for (std::size_t i = start; i < siblings.size(); ++i) {
        // The opening window may carry WB_GROUP itself, so only later ones end the group. Windows
        // of other kinds in between are skipped.
        if (i > start && (siblings[i]->GetStyle() & WB_GROUP)) break;
        if (auto* r = dynamic_cast<RadioButton*>(siblings[i])) group.push_back(r);
    }
    return group;
}

void RadioButton::Check(bool checked) {
    if (checked) {
        // The others are cleared before this one is set, so their notifications never see two
        // checked buttons in the group. Check(false) skips this and can leave none checked.
        for (RadioButton* other : GetRadioGroup())
            if (other != this && other->m_checked) {
                other->m_checked = false;
                other->StateChanged(StateChangedType::State);
                other->NotifyChange(WindowChange::Check);
            }
    }
    if (checked == m_checked) return;
    m_checked = checked;
    StateChanged(StateChangedType::State);
    NotifyChange(WindowChange::Check);
}
