/*
 * Turns drawing calls into a list of records instead of painting. Each Draw method fills a record
 * through make() and hands it to add(), which stamps it with the line and fill colours in force
 * and appends it, so the list keeps the order of the calls. The colour setters record nothing
 * themselves and affect later operations only. Tests read the list back through Operations() or,
 * for one kind, through Of().
 */
#pragma once

// A page that records what is drawn on it, for the test page's geometry
// and colours.

#include "platform/printer/PageOutput.hpp"

#include <vector>

class RecordingPage : public PageOutput {
public:
    // One record type serves all kinds; fields that do not belong to its kind keep their defaults.
    struct Operation {
        enum class Kind { Rect, Text, Bitmap, Gradient, Line };
        Kind kind = Kind::Rect;
        Rectangle rect;     // Rect, Text, Bitmap, Gradient
        Point from, to;     // Line
        long width = 0;     // Line
        std::optional<Color> line, fill;
        String text;        // Text; the picture's path of Bitmap
        Gradient gradient;  // Gradient
    };

    explicit RecordingPage(Size size) : m_size(size) {}

    Size GetOutputSize() const override { return m_size; }
    void SetLineColor(std::optional<Color> color) override { m_line = color; }
    void SetFillColor(std::optional<Color> color) override { m_fill = color; }
    void DrawRect(const Rectangle& rect) override { add(make(Operation::Kind::Rect, rect)); }
    void DrawText(const Rectangle& rect, const String& text) override {
        Operation op = make(Operation::Kind::Text, rect);
        op.text = text;
        add(op);
    }
    void DrawBitmap(const Rectangle& rect, const String& path) override {
        Operation op = make(Operation::Kind::Bitmap, rect);
        op.text = path;
        add(op);
    }
    void DrawGradient(const Rectangle& rect, const Gradient& gradient) override {
        Operation op = make(Operation::Kind::Gradient, rect);
        op.gradient = gradient;
        add(op);
    }
    void DrawLine(Point from, Point to, const LineInfo& info) override {
        Operation op = make(Operation::Kind::Line, Rectangle());
        op.from = from;
        op.to = to;
        op.width = info.width;
        add(op);
    }

    const std::vector<Operation>& Operations() const { return m_ops; }
    // Returns copies in drawing order, which stay valid when more is drawn.
    std::vector<Operation> Of(Operation::Kind kind) const {
        std::vector<Operation> out;
        for (const Operation& op : m_ops)
            if (op.kind == kind) out.push_back(op);
        return out;
    }

private:
    static Operation make(Operation::Kind kind, const Rectangle& rect) {
        Operation op;
        op.kind = kind;
        op.rect = rect;
        return op;
    }
    void add(Operation op) {
        op.line = m_line;
        op.fill = m_fill;
        m_ops.push_back(op);
    }
    Size m_size;
    // Until a setter is called lines are black and nothing is filled, so a recorded line colour
    // has a value by default.
    std::optional<Color> m_line = COL_BLACK;
    std::optional<Color> m_fill;
    std::vector<Operation> m_ops;
};
