#pragma once

#include "platform/toolkit/ComboBox.hpp"
#include "platform/toolkit/Edit.hpp"

// Units a MetricField shows.
enum class FieldUnit { None, Percent, MM, CM, Inch, Point, MM100th };
KESTREL_EXPORT FieldUnit FieldUnitFromName(const String& name);  // "percent", "mm", ...
KESTREL_EXPORT const char* FieldUnitName(FieldUnit unit);

// The number logic shared by the numeric controls: value, limits, spin
// limits and step, decimals, and the empty state. The value is a long in
// the smallest step (123 with 2 decimals reads "1.23"); it is kept within
// [min, max].
class KESTREL_EXPORT NumericFormatter {
public:
    virtual ~NumericFormatter() = default;
    void SetMin(long min);
    long GetMin() const { return m_min; }
    void SetMax(long max);
    long GetMax() const { return m_max; }
    void SetFirst(long first) { m_first = first; ImplFormatChanged(); }
    long GetFirst() const { return m_first; }
    void SetLast(long last) { m_last = last; ImplFormatChanged(); }
    long GetLast() const { return m_last; }
    void SetSpinSize(long step) { m_spin = step; ImplFormatChanged(); }
    long GetSpinSize() const { return m_spin; }
    void SetDecimalDigits(std::uint16_t digits);
    std::uint16_t GetDecimalDigits() const { return m_decimals; }
    // The value shown by the field's text, clamped; the last value set when
    // the text is not a number; 0 for an empty field.
    long GetValue() const;
    void SetValue(long value);
    // Empties the field; IsEmptyFieldValue then answers true until a value
    // is set or typed.
    void SetEmptyFieldValue();
    bool IsEmptyFieldValue() const;
    String FormatValue(long value) const;

protected:
    virtual String ImplGetText() const = 0;
    virtual void ImplSetText(const String& text) = 0;
    // Limits, spin settings or decimals changed (the shown text may not).
    virtual void ImplFormatChanged() {}
    void ImplLoad(const ResItem* item);

private:
    long Clamp(long v) const { return v < m_min ? m_min : (v > m_max ? m_max : v); }
    long m_min = 0;
    long m_max = 0x7FFFFFFF;
    long m_first = 0;
    long m_last = 0x7FFFFFFF;
    long m_spin = 1;
    std::uint16_t m_decimals = 0;
    long m_lastValue = 0;
};

// An edit field that holds a number.
class KESTREL_EXPORT NumericField : public Edit, public NumericFormatter {
public:
    NumericField(Window* parent, WinBits style = 0);
    NumericField(Window* parent, const ResId& id);
    // User action: spin up / down by the spin size (runs the modify handler).
    void Up();
    void Down();

protected:
    NumericField(WindowType type, Window* parent, WinBits style);
    NumericField(WindowType type, Window* parent, const ResId& id);
    String ImplGetText() const override { return GetText(); }
    void ImplSetText(const String& text) override;
    void ImplFormatChanged() override { NotifyChange(WindowChange::Value); }
};

// A numeric field with a list of proposed values.
class KESTREL_EXPORT NumericBox : public ComboBox, public NumericFormatter {
public:
    NumericBox(Window* parent, WinBits style = 0);
    NumericBox(Window* parent, const ResId& id);
    void InsertValue(long value, std::uint16_t pos = COMBOBOX_APPEND);

protected:
    String ImplGetText() const override { return GetText(); }
    void ImplSetText(const String& text) override;
    void ImplFormatChanged() override { NotifyChange(WindowChange::Value); }
};

// A numeric field with a unit.
class KESTREL_EXPORT MetricField : public NumericField {
public:
    MetricField(Window* parent, WinBits style = 0);
    MetricField(Window* parent, const ResId& id);
    void SetUnit(FieldUnit unit);
    FieldUnit GetUnit() const { return m_unit; }

private:
    FieldUnit m_unit = FieldUnit::None;
};
