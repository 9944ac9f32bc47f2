#pragma once

#include "platform/toolkit/Types.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <optional>
#include <vector>

// Where drawing ends up: the presenter's painter on a screen, or a recording
// in tests. Colours are resolved by the OutputDevice before they get here.
class KESTREL_EXPORT DrawTarget {
public:
    virtual ~DrawTarget() = default;
    // A rectangle outlined in line (if any) and filled with fill (if any).
    virtual void DrawRect(const Rectangle& rect, std::optional<Color> line, std::optional<Color> fill) = 0;
    virtual void DrawLine(Point from, Point to, Color line) = 0;
    virtual void DrawText(Point origin, const String& text, Color color) = 0;
    virtual void DrawBitmap(Point origin, const String& path) = 0;
    // Paints the area in the background colour.
    virtual void Erase(const Rectangle& rect, Color background) = 0;
};

// Records every drawing operation, for tests (which link the toolkit
// itself: the shared library does not export it).
class RecordingDrawTarget : public DrawTarget {
public:
    struct Operation {
        enum class Kind { Rect, Line, Text, Bitmap, Erase };
        Kind kind = Kind::Rect;
        Rectangle rect;         // Rect, Erase
        Point from, to;         // Line; from is the origin of Text and Bitmap
        std::optional<Color> line;
        std::optional<Color> fill;  // also the colour of Text and Erase
        String text;            // Text; path of Bitmap
    };

    void DrawRect(const Rectangle& rect, std::optional<Color> line, std::optional<Color> fill) override;
    void DrawLine(Point from, Point to, Color line) override;
    void DrawText(Point origin, const String& text, Color color) override;
    void DrawBitmap(Point origin, const String& path) override;
    void Erase(const Rectangle& rect, Color background) override;

    const std::vector<Operation>& Operations() const { return m_ops; }
    // The Rect operations only.
    std::vector<Operation> Rects() const;
    void Clear() { m_ops.clear(); }

private:
    std::vector<Operation> m_ops;
};

// Drawing state (line, fill and background colours) and primitives of a
// window. Primitives go to the attached DrawTarget; without one they are
// dropped (headless, nothing to paint on).
class KESTREL_EXPORT OutputDevice {
public:
    virtual ~OutputDevice() = default;

    void SetLineColor() { m_line.reset(); }
    void SetLineColor(Color c) { m_line = c; }
    std::optional<Color> GetLineColor() const { return m_line; }
    bool IsLineColor() const { return m_line.has_value(); }
    void SetFillColor() { m_fill.reset(); }
    void SetFillColor(Color c) { m_fill = c; }
    std::optional<Color> GetFillColor() const { return m_fill; }
    bool IsFillColor() const { return m_fill.has_value(); }
    void SetTextColor(Color c) { m_textColor = c; }
    Color GetTextColor() const { return m_textColor; }
    virtual void SetBackground(Color c) { m_background = c; }
    Color GetBackground() const { return m_background; }

    void DrawRect(const Rectangle& rect);
    void DrawLine(Point from, Point to);
    void DrawText(Point origin, const String& text);
    void DrawBitmap(Point origin, const String& path);
    void Erase(const Rectangle& rect);

    void SetDrawTarget(DrawTarget* target) { m_target = target; }
    DrawTarget* GetDrawTarget() const { return m_target; }

private:
    std::optional<Color> m_line = COL_BLACK;
    std::optional<Color> m_fill = COL_WHITE;
    Color m_textColor = COL_BLACK;
    Color m_background = COL_LIGHTGRAY;
    DrawTarget* m_target = nullptr;
};

class Window;

// Draws progress blocks in the window's fill colour, without outline
// whatever the window's line colour. Block k, counted from 0, stands for
// the hundredths k*perBlock up to (k+1)*perBlock and lies at
// x = origin.X + k*(blockWidth+gap), y = origin.Y. The blocks whose share
// meets [from, to) are drawn; a block is drawn as soon as its share is
// entered, so a partly reached block shows whole. There are
// 10000 / perBlock blocks; the hundredths left over after the last one
// belong to no block.
KESTREL_EXPORT void DrawProgress(Window* window, const Point& origin, long gap,
                                 long blockWidth, long blockHeight,
                                 std::uint16_t from, std::uint16_t to, std::uint16_t perBlock);
