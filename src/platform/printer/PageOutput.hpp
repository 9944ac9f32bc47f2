#pragma once

#include "platform/toolkit/Types.hpp"
#include "platform/tools/Export.hpp"
#include "platform/tools/String.hpp"

#include <optional>

// A linear gradient: the start colour at one side of a rectangle blending
// into the end colour at the opposite side. At angle 0 it runs from the top
// down; the angle (tenths of a degree) turns that axis counter-clockwise,
// so at 900 it runs from the left to the right.
struct Gradient {
    Color start;
    Color end;
    int angle = 0;
};

// How lines are drawn: solid, of a width in the page's unit (0 is the
// thinnest line the device can draw).
struct LineInfo {
    long width = 0;
};

// A page to draw on, in hundredths of a millimetre with (0, 0) at the
// top-left corner of the printable area, x growing to the right and y
// downwards. The printer draws into PostScript; tests record.
class KESTREL_EXPORT PageOutput {
public:
    virtual ~PageOutput() = default;

    // The printable area of the page in hundredths of a millimetre.
    virtual Size GetOutputSize() const = 0;

    // Outline (no line colour: none) and fill (no fill colour: none) of the
    // following rectangles; lines always take the line colour.
    virtual void SetLineColor(std::optional<Color> color) = 0;
    virtual void SetFillColor(std::optional<Color> color) = 0;

    virtual void DrawRect(const Rectangle& rect) = 0;
    // Text in the default font inside rect: a line feed starts a new line,
    // a tab moves to the next tab stop.
    virtual void DrawText(const Rectangle& rect, const String& text) = 0;
    // The picture file (PNG) scaled into rect.
    virtual void DrawBitmap(const Rectangle& rect, const String& picturePath) = 0;
    virtual void DrawGradient(const Rectangle& rect, const Gradient& gradient) = 0;
    // A solid line in the line colour (black when none is set).
    virtual void DrawLine(Point from, Point to, const LineInfo& info) = 0;
};
