/*
 * Carries a window's drawing calls to its attached target, and offers a target that keeps them as
 * a list. OutputDevice adds its current colours to each call that needs them, so a later colour
 * change does not affect what was already sent. RecordingDrawTarget appends one Operation per
 * call, in call order. DrawProgress builds on the same path, drawing its blocks through the
 * window.
 */
#include "platform/toolkit/OutputDevice.hpp"

#include "platform/toolkit/Window.hpp"

void Color::DecreaseLuminance(std::uint8_t n) {
    // Stops at 0 instead of wrapping: 10 less 20 gives 0, not 246.
    auto dec = [n](std::uint8_t c) { return static_cast<std::uint8_t>(c > n ? c - n : 0); };
    m_r = dec(m_r);
    m_g = dec(m_g);
    m_b = dec(m_b);
}

void Color::IncreaseLuminance(std::uint8_t n) {
    // The sum is computed as int, so 250 + 10 is seen as 260 and capped at 255.
    auto inc = [n](std::uint8_t c) { return static_cast<std::uint8_t>(c + n > 255 ? 255 : c + n); };
    m_r = inc(m_r);
    m_g = inc(m_g);
    m_b = inc(m_b);
}

void RecordingDrawTarget::DrawRect(const Rectangle& rect, std::optional<Color> line, std::optional<Color> fill) {
    Operation op;
    op.kind = Operation::Kind::Rect;
    op.rect = rect;
    op.line = line;
    op.fill = fill;
    m_ops.push_back(op);
}

void RecordingDrawTarget::DrawLine(Point from, Point to, Color line) {
    Operation op;
    op.kind = Operation::Kind::Line;
    op.from = from;
    op.to = to;
    op.line = line;
    m_ops.push_back(op);
}

void RecordingDrawTarget::DrawText(Point origin, const String& text, Color color) {
    Operation op;
    op.kind = Operation::Kind::Text;
    op.from = origin;
    op.text = text;
    op.fill = color;
    m_ops.push_back(op);
}

void RecordingDrawTarget::DrawBitmap(Point origin, const String& path) {
    Operation op;
    op.kind = Operation::Kind::Bitmap;
    op.from = origin;
    op.text = path;
    m_ops.push_back(op);
}

void RecordingDrawTarget::Erase(const Rectangle& rect, Color background) {
    Operation op;
    op.kind = Operation::Kind::Erase;
    op.rect = rect;
    op.fill = background;
    m_ops.push_back(op);
}

// Returns copies in drawing order, which stay valid after Clear.
std::vector<RecordingDrawTarget::Operation> RecordingDrawTarget::Rects() const {
    std::vector<Operation> out;
    for (const Operation& op : m_ops)
        if (op.kind == Operation::Kind::Rect) out.push_back(op);
    return out;
}

void OutputDevice::DrawRect(const Rectangle& rect) {
    if (m_target) m_target->DrawRect(rect, m_line, m_fill);
}
void OutputDevice::DrawLine(Point from, Point to) {
    // A line without a colour would be invisible, so nothing is sent; DrawRect still passes its
    // fill on.
    if (m_target && m_line) m_target->DrawLine(from, to, *m_line);
}
void OutputDevice::DrawText(Point origin, const String& text) {
    if (m_target) m_target->DrawText(origin, text, m_textColor);
}
void OutputDevice::DrawBitmap(Point origin, const String& path) {
    if (m_target) m_target->DrawBitmap(origin, path);
}
void OutputDevice::Erase(const Rectangle& rect) {
    if (m_target) m_target->Erase(rect, m_background);
}

void DrawProgress(Window* window, const Point& origin, long gap, long blockWidth, long blockHeight,
                  std::uint16_t from, std::uint16_t to, std::uint16_t perBlock) {
    // A zero perBlock must leave here, before the divisions below.
    if (!window || perBlock == 0 || from >= to) return;
    const long limit = to > 10000 ? 10000 : to;
    // With perBlock 300 this gives 33 blocks, covering the hundredths up to 9900.
    const long blocks = 10000 / perBlock;  // the last share may fall short of a block
    const std::optional<Color> line = window->GetLineColor();
    // Clears the outline for the blocks; the saved colour is put back at the end.
    window->SetLineColor();
    // With perBlock 1000, from 2500 and to 4200, k runs over 2, 3 and 4: block 2 is drawn whole
    // again, and block 5 would start at 5000, past the limit.
    for (long k = from / perBlock; k < blocks && k * perBlock < limit; ++k) {
        Point p{origin.X + k * (blockWidth + gap), origin.Y};
        window->DrawRect(Rectangle(p, Size{blockWidth, blockHeight}));
    }
    if (line) window->SetLineColor(*line);
}
