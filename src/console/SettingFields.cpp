/*
 * Moves single settings between text and dialog fields, in both directions. The typing functions
 * check a text, put it into the field as a user would, and return false with a message in why when
 * it is refused. The showing functions fill a ShownSetting, and the two functions at the end turn
 * a list of those into lines of text or a JSON array, choosing between range, choices or neither
 * by the same members.
 */
#include "console/SettingFields.hpp"

#include "console/Json.hpp"

#include <cctype>

std::string JoinSettingWords(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ", ") + (item.empty() ? "\"\"" : item);
    return out;
}

std::string ControlLabel(const Window& text) {
    String label = text.GetText();
    label.EraseAllChars('~');
    label.EraseTrailingChars(':');
    return label.str();
}

bool TypeText(Edit& field, const std::string& key, const std::string& text, std::string& why) {
    // The cast makes bytes from 128 up, as in UTF-8 letters, compare as large numbers; as a signed
    // char they would count as below 32 and be refused.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            why = key + " is one line of text without control characters";
            return false;
        }
    field.UserSetText(String(text));
    // The text is read back because the field may not keep all of it. A refused text stays in the
    // field, so the caller must not press OK after false.
    if (field.GetText().str() != text) {
        why = key + " cannot be \"" + text + "\": the dialog's field keeps \"" + field.GetText().str() + "\"";
        return false;
    }
    return true;
}

bool ReadWholeNumber(const std::string& text, long& out) {
    // Nine digits give at most 999999999, which fits a 32-bit long, so std::stol cannot overflow.
    // A sign is no digit: "-1" is refused, while "007" gives 7.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::stol(text);
    return true;
}

bool ReadSettingFlag(const std::string& text, bool& out) {
    if (text != "TRUE" && text != "FALSE") return false;
    out = text == "TRUE";
    return true;
}

void ShowFlag(bool set, ShownSetting& s) {
    s.value = set ? "TRUE" : "FALSE";
    s.offered = {"TRUE", "FALSE"};
}

bool TypeFlag(CheckBox& box, const std::string& key, const std::string& text, std::string& why) {
    bool set = false;
    if (!ReadSettingFlag(text, set)) {
        why = key + " is TRUE or FALSE, not \"" + text + "\"";
        return false;
    }
    // A click toggles the box, so one that already shows the wanted state is left alone.
    if (box.IsChecked() != set) box.Click();
    return true;
}

void PrintShownSettings(std::FILE* out, const std::vector<ShownSetting>& all) {
    for (const ShownSetting& s : all) {
        std::string line = s.key + "=" + s.value;
        if (!s.label.empty() && s.label != s.key) line += "  (" + s.label + ")";
        std::fprintf(out, "%s\n", line.c_str());
        // The default range, 0 to -1, is empty and means that the setting is no number.
        if (s.min <= s.max)
            std::fprintf(out, "    offered: %s%ld to %ld\n", s.mayBeEmpty ? "\"\", " : "", s.min, s.max);
        else if (!s.freeText)
            std::fprintf(out, "    offered: %s\n", JoinSettingWords(s.offered).c_str());
        for (const std::string& why : s.notOffered) std::fprintf(out, "    %s\n", why.c_str());
    }
}

std::string ShownSettingsJson(const std::vector<ShownSetting>& all) {
    std::string text = "[";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const ShownSetting& s = all[i];
        text += std::string(i ? "," : "") + "{\"key\":" + JsonString(s.key) + ",\"label\":" + JsonString(s.label) +
                ",\"value\":" + JsonString(s.value);
        if (s.min <= s.max) {
            text += ",\"min\":" + std::to_string(s.min) + ",\"max\":" + std::to_string(s.max);
            if (s.mayBeEmpty) text += ",\"empty\":true";
        } else if (!s.freeText) {
            text += ",\"offered\":[";
            for (std::size_t j = 0; j < s.offered.size(); ++j) text += (j ? "," : "") + JsonString(s.offered[j]);
            text += "]";
        }
        text += ",\"notOffered\":[";
        for (std::size_t j = 0; j < s.notOffered.size(); ++j) text += (j ? "," : "") + JsonString(s.notOffered[j]);
        text += "]}";
    }
    return text + "]";
}
