#pragma once

#include "platform/toolkit/OutputDevice.hpp"

class QPainter;

namespace kestrel::qt {

// Draws the model's output-device operations with a QPainter: what a
// self-painted control (the progress bar, for one) paints through its
// OutputDevice ends up on the real widget. Coordinates are pixels of the
// widget; rectangles are inclusive at both ends, as in the model. Texts
// are placed by the top left corner of their line.
class PainterDrawTarget : public DrawTarget {
public:
    // The painter must outlive this object and stay active while it is used.
    explicit PainterDrawTarget(QPainter& painter) : m_painter(painter) {}

    void DrawRect(const Rectangle& rect, std::optional<Color> line, std::optional<Color> fill) override;
    void DrawLine(Point from, Point to, Color line) override;
    void DrawText(Point origin, const String& text, Color color) override;
    void DrawBitmap(Point origin, const String& path) override;
    void Erase(const Rectangle& rect, Color background) override;

private:
    QPainter& m_painter;
};

}  // namespace kestrel::qt
