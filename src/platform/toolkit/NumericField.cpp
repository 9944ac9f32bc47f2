/*
 * Gives edit and combo controls a numeric value with limits, decimals and spinning. The control's
 * text is the working store: GetValue parses it on each call, and SetValue clamps a number,
 * remembers it and writes it back as text. The remembered number only serves when the text cannot
 * be parsed. NumericFormatter reaches the text through virtual hooks, so the controls call
 * ImplLoad from their own constructor bodies, once those hooks can be dispatched.
 */
#include "platform/toolkit/NumericField.hpp"

#include "platform/toolkit/ResourceFile.hpp"

#include <cstdlib>
#include <limits>

FieldUnit FieldUnitFromName(const String& name) {
    static const std::pair<const char*, FieldUnit> units[] = {
        {"percent", FieldUnit::Percent}, {"mm", FieldUnit::MM}, {"cm", FieldUnit::CM},
        {"inch", FieldUnit::Inch}, {"point", FieldUnit::Point}, {"100thmm", FieldUnit::MM100th}};
    // Case is ignored, so "MM" matches "mm". The names must stay in step with FieldUnitName for a
    // unit to survive the round trip.
    for (const auto& [n, u] : units)
        if (name.EqualsIgnoreCase(n)) return u;
    return FieldUnit::None;
}

const char* FieldUnitName(FieldUnit unit) {
    switch (unit) {
    case FieldUnit::None: return "";
    case FieldUnit::Percent: return "percent";
    case FieldUnit::MM: return "mm";
    case FieldUnit::CM: return "cm";
    case FieldUnit::Inch: return "inch";
    case FieldUnit::Point: return "point";
    case FieldUnit::MM100th: return "100thmm";
    }
    return "";
}

void NumericFormatter::SetMin(long min) {
    m_min = min;
    // The limit set last wins and drags the other along: with max 10, SetMin(20) makes both 20.
    if (m_max < m_min) m_max = m_min;
    // GetValue already clamps to the new limits, so this rewrites the shown text to fit them. An
    // empty field is left empty.
    if (!IsEmptyFieldValue()) SetValue(GetValue());
    ImplFormatChanged();
}

void NumericFormatter::SetMax(long max) {
    m_max = max;
    if (m_min > m_max) m_min = m_max;
    if (!IsEmptyFieldValue()) SetValue(GetValue());
    ImplFormatChanged();
}

void NumericFormatter::SetDecimalDigits(std::uint16_t digits) {
    // Read before m_decimals changes, because parsing depends on it. The count of steps is kept,
    // not the number shown: 123 reads "1.23" with 2 decimals and "12.3" with 1.
    long v = GetValue();
    bool empty = IsEmptyFieldValue();
    m_decimals = digits > 9 ? 9 : digits;
    if (!empty) SetValue(v);
    ImplFormatChanged();
}

String NumericFormatter::FormatValue(long value) const {
    bool negative = value < 0;
    std::string digits = std::to_string(negative ? -value : value);
    if (m_decimals > 0) {
        // Pads so that a digit stands before the point: 5 with 2 decimals becomes "005", then
        // "0.05".
        if (digits.size() <= m_decimals) digits.insert(0, m_decimals + 1 - digits.size(), '0');
        digits.insert(digits.size() - m_decimals, 1, '.');
    }
    return String(negative ? "-" + digits : digits);
}

long NumericFormatter::GetValue() const {
    String text = ImplGetText();
    text.EraseLeadingAndTrailingChars(' ');
    // This 0 is not clamped, so it can lie below the minimum.
    if (text.IsEmpty()) return 0;
    // Parse "[-]digits[.digits]" in units of the smallest step.
    const std::string& s = text.str();
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    long whole = 0, frac = 0;
    std::uint16_t fracDigits = 0;
    bool any = false, point = false;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            any = true;
            if (!point) {
                // Bounds whole before the next multiplication; a longer digit string answers the
                // last value set.
                if (whole > 100000000000L) return m_lastValue;
                whole = whole * 10 + (c - '0');
            } else if (fracDigits < m_decimals) {
                frac = frac * 10 + (c - '0');
                ++fracDigits;
            }
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return m_lastValue;
        }
    }
    // A lone sign or point holds no digit and counts as not a number.
    if (!any) return m_lastValue;
    // Brings short fractions to full steps: "1.5" with 2 decimals turns frac 5 into 50, and 1 *
    // 100 + 50 gives 150.
    while (fracDigits < m_decimals) {
        frac *= 10;
        ++fracDigits;
    }
    long scale = 1;
    for (std::uint16_t d = 0; d < m_decimals; ++d) scale *= 10;
    // A number beyond what a long holds is beyond every limit: the limit.
    long v = whole > (std::numeric_limits<long>::max() - frac) / scale ? std::numeric_limits<long>::max()
                                                                       : whole * scale + frac;
    return Clamp(negative ? -v : v);
}

void NumericFormatter::SetValue(long value) {
    m_lastValue = Clamp(value);
    ImplSetText(FormatValue(m_lastValue));
}

void NumericFormatter::SetEmptyFieldValue() { ImplSetText(String()); }

bool NumericFormatter::IsEmptyFieldValue() const {
    String t = ImplGetText();
    t.EraseLeadingAndTrailingChars(' ');
    return t.IsEmpty();
}

void NumericFormatter::ImplLoad(const ResItem* item) {
    if (!item) {
        SetValue(0);
        return;
    }
    // Decimals and limits must be in place before SetValue below, which clamps and formats with
    // them.
    m_decimals = static_cast<std::uint16_t>(item->GetNumber("decimals", 0));
    if (m_decimals > 9) m_decimals = 9;
    m_min = item->GetNumber("min", m_min);
    m_max = item->GetNumber("max", m_max);
    if (m_max < m_min) m_max = m_min;
    // The spin range defaults to the limits just loaded.
    m_first = item->GetNumber("first", m_min);
    m_last = item->GetNumber("last", m_max);
    m_spin = item->GetNumber("spinsize", m_spin);
    SetValue(item->GetNumber("value", 0));
    // Comes last because SetValue has just written text into the field.
    if (item->HasFlag("empty")) SetEmptyFieldValue();
}

NumericField::NumericField(Window* parent, WinBits style) : Edit(WindowType::NumericField, parent, style) {
    ImplLoad(nullptr);
}
NumericField::NumericField(Window* parent, const ResId& id) : Edit(WindowType::NumericField, parent, id) {
    ImplLoad(GetResItem());
}
NumericField::NumericField(WindowType type, Window* parent, WinBits style) : Edit(type, parent, style) {
    ImplLoad(nullptr);
}
NumericField::NumericField(WindowType type, Window* parent, const ResId& id) : Edit(type, parent, id) {
    ImplLoad(GetResItem());
}

void NumericField::ImplSetText(const String& text) { SetText(text); }

void NumericField::Up() {
    if (!IsEnabled() || IsReadOnly()) return;
    // Starts from the shown text, so typed input counts. At 95 with step 10 and last 100, 105 is
    // cut to 100; SetValue then applies min and max as well.
    long v = GetValue() + GetSpinSize();
    if (v > GetLast()) v = GetLast();
    SetValue(v);
    Modify();
}

void NumericField::Down() {
    if (!IsEnabled() || IsReadOnly()) return;
    long v = GetValue() - GetSpinSize();
    if (v < GetFirst()) v = GetFirst();
    SetValue(v);
    // The handler runs after the new value is stored, so it reads the stepped value.
    Modify();
}

NumericBox::NumericBox(Window* parent, WinBits style) : ComboBox(WindowType::NumericBox, parent, style) {
    ImplLoad(nullptr);
}
NumericBox::NumericBox(Window* parent, const ResId& id) : ComboBox(WindowType::NumericBox, parent, id) {
    ImplLoad(GetResItem());
}

void NumericBox::ImplSetText(const String& text) { SetText(text); }

// The value is not clamped, and the entry's text uses the decimals in force at this moment.
void NumericBox::InsertValue(long value, std::uint16_t pos) { InsertEntry(FormatValue(value), pos); }

MetricField::MetricField(Window* parent, WinBits style) : NumericField(WindowType::MetricField, parent, style) {}
MetricField::MetricField(Window* parent, const ResId& id) : NumericField(WindowType::MetricField, parent, id) {
    // The base constructor has already loaded the number; only the unit remains. Without an item
    // it stays None.
    if (const ResItem* item = GetResItem()) m_unit = FieldUnitFromName(item->GetText("unit"));
}

void MetricField::SetUnit(FieldUnit unit) {
    // The number is not converted: 10 shown as mm becomes 10 cm.
    m_unit = unit;
    NotifyChange(WindowChange::Value);
}
