#pragma once

#include "platform/toolkit/Button.hpp"
#include "platform/toolkit/Edit.hpp"
#include "platform/toolkit/Window.hpp"

#include <cstdio>
#include <string>
#include <vector>

// What the settings commands (setup, queue-settings, fax-settings) share:
// a setting shown as its dialog shows it, and values typed into a dialog's
// fields within the limits the fields keep.

// One setting as its dialog shows it.
struct ShownSetting {
    std::string key;
    std::string label;                    // the dialog's (or driver's) text for it
    std::string value;                    // the current choice or text
    std::vector<std::string> offered;     // the choices the dialog offers
    long min = 0, max = -1;               // a number's range (when min <= max)
    bool mayBeEmpty = false;              // a number's field may also be empty
    bool freeText = false;                // any text: no choices, no range
    std::vector<std::string> notOffered;  // why others are kept out
};

// The items separated by ", ", an empty one shown as "".
std::string JoinSettingWords(const std::vector<std::string>& items);

// A control's label without its mnemonic mark '~' and a closing ':'.
std::string ControlLabel(const Window& text);

// Digits only (at most nine): the number; false otherwise.
bool ReadWholeNumber(const std::string& text, long& out);
// "TRUE" or "FALSE": the flag; false otherwise.
bool ReadSettingFlag(const std::string& text, bool& out);

// A text typed into a one-line field as the user types it; false, the
// reason in why, for a text the field cannot hold as it is: a control
// character (a line end the user cannot type, and the profile cannot
// keep), or more than the field keeps.
bool TypeText(Edit& field, const std::string& key, const std::string& text, std::string& why);

// A flag as a check box or colour list shows it: TRUE or FALSE.
void ShowFlag(bool set, ShownSetting& s);
// TRUE or FALSE set in the box as a click does (when it is not already
// so); false, the reason in why, for another text.
bool TypeFlag(CheckBox& box, const std::string& key, const std::string& text, std::string& why);

// A number typed into a field of a dialog, within the field's limits
// (an empty text empties a field that may be empty); false, the reason in
// why, for a text the field would not keep as it is.
template <class Field>
bool TypeNumber(Field& field, const std::string& key, const std::string& text, std::string& why,
                bool mayBeEmpty = false) {
    if (mayBeEmpty && text.empty()) {
        field.SetEmptyFieldValue();
        return true;
    }
    long n = 0;
    if (!ReadWholeNumber(text, n) || n < field.GetMin() || n > field.GetMax()) {
        why = key + " takes a whole number from " + std::to_string(field.GetMin()) + " to " +
              std::to_string(field.GetMax()) + (mayBeEmpty ? " or nothing" : "") + ", not \"" + text + "\"";
        return false;
    }
    field.SetValue(n);
    return true;
}

// A number field as it shows: its value (empty when the field is, for one
// that may be) and its limits.
template <class Field>
void ShowNumber(const Field& field, ShownSetting& s, bool mayBeEmpty = false) {
    s.mayBeEmpty = mayBeEmpty;
    s.value = mayBeEmpty && field.IsEmptyFieldValue() ? std::string() : std::to_string(field.GetValue());
    s.min = field.GetMin();
    s.max = field.GetMax();
}

// Each setting on a line "KEY=VALUE  (label)", then what is offered and why
// other choices are not.
void PrintShownSettings(std::FILE* out, const std::vector<ShownSetting>& all);
// The settings as a JSON array of objects: key, label, value, then min and
// max (and "empty": true when the field may be empty) or offered (none for
// free text), and notOffered.
std::string ShownSettingsJson(const std::vector<ShownSetting>& all);
