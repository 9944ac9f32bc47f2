#include "platform/toolkit/qt/PainterDrawTarget.hpp"

#include "platform/toolkit/qt/QtText.hpp"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace kestrel::qt {

namespace {

QColor toQColor(Color c) { return QColor(c.GetRed(), c.GetGreen(), c.GetBlue()); }

// The model's inclusive rectangle as Qt's (whose right and bottom are
// inclusive too when built from two corners).
QRect toQRect(const Rectangle& r) { return QRect(QPoint(int(r.Left), int(r.Top)), QPoint(int(r.Right), int(r.Bottom))); }

}  // namespace

void PainterDrawTarget::DrawRect(const Rectangle& rect, std::optional<Color> line, std::optional<Color> fill) {
    if (rect.IsEmpty())
        return;
    const QRect r = toQRect(rect);
    if (fill)
        m_painter.fillRect(r, toQColor(*fill));
    if (line) {
        m_painter.save();
        QPen pen(toQColor(*line));
        pen.setWidth(0);  // cosmetic: one pixel whatever the transformation
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        // A pen of one pixel draws the outline on the pixels from Left to
        // Left + width - 1, which is Right.
        m_painter.drawRect(QRect(r.topLeft(), QSize(r.width() - 1, r.height() - 1)));
        m_painter.restore();
    }
}

void PainterDrawTarget::DrawLine(Point from, Point to, Color line) {
    m_painter.save();
    QPen pen(toQColor(line));
    pen.setWidth(0);
    m_painter.setPen(pen);
    m_painter.drawLine(QPoint(int(from.X), int(from.Y)), QPoint(int(to.X), int(to.Y)));
    m_painter.restore();
}

void PainterDrawTarget::DrawText(Point origin, const String& text, Color color) {
    m_painter.save();
    m_painter.setPen(toQColor(color));
    const QFontMetrics metrics(m_painter.font());
    m_painter.drawText(QPoint(int(origin.X), int(origin.Y) + metrics.ascent()), ToQString(text));
    m_painter.restore();
}

void PainterDrawTarget::DrawBitmap(Point origin, const String& path) {
    QPixmap pixmap;
    const QString file = ToQString(path);
    if (!QPixmapCache::find(file, &pixmap)) {
        if (!pixmap.load(file))
            return;  // a missing picture leaves its place empty
        QPixmapCache::insert(file, pixmap);
    }
    m_painter.drawPixmap(QPoint(int(origin.X), int(origin.Y)), pixmap);
}

void PainterDrawTarget::Erase(const Rectangle& rect, Color background) {
    if (!rect.IsEmpty())
        m_painter.fillRect(toQRect(rect), toQColor(background));
}

}  // namespace kestrel::qt
