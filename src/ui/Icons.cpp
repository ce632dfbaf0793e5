#include "ui/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// All shapes are drawn on a 24 x 24 grid; the engine maps that grid onto the
// largest centred square of the target rectangle.
constexpr qreal kGrid = 24.0;
constexpr qreal kStroke = 2.0;

using DrawFunction = void (*)(QPainter &, const QColor &);

QPen strokePen(const QColor &color)
{
    QPen pen(color, kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void strokePath(QPainter &p, const QColor &color, const QPainterPath &path)
{
    p.setPen(strokePen(color));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// A rectangle with quarter-circle corners, traced clockwise, with a notch cut
// out of its bottom edge between notchLeft and notchRight up to notchTop.
QPainterPath notchedBody(const QRectF &r, qreal radius, qreal notchLeft, qreal notchRight,
                         qreal notchTop)
{
    const qreal d = 2 * radius;
    QPainterPath path;
    path.moveTo(r.left() + radius, r.top());
    path.lineTo(r.right() - radius, r.top());
    path.arcTo(QRectF(r.right() - d, r.top(), d, d), 90, -90);
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - d, r.bottom() - d, d, d), 0, -90);
    path.lineTo(notchRight, r.bottom());
    path.lineTo(notchRight, notchTop);
    path.lineTo(notchLeft, notchTop);
    path.lineTo(notchLeft, r.bottom());
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - d, d, d), 270, -90);
    path.lineTo(r.left(), r.top() + radius);
    path.arcTo(QRectF(r.left(), r.top(), d, d), 180, -90);
    path.closeSubpath();
    return path;
}

// Filled printer: paper tray on top, body with a status light, and a sheet
// coming out at the bottom. Odd-even filling turns the inner outlines into holes.
void drawPrinter(QPainter &p, const QColor &color)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);

    // Tray: a U of paper standing on the body.
    path.addPolygon(
        QPolygonF({{6, 8}, {6, 3}, {18, 3}, {18, 8}, {16, 8}, {16, 5}, {8, 5}, {8, 8}}));
    path.closeSubpath();

    path.addPath(notchedBody(QRectF(2, 8, 20, 9), 2, 6, 18, 13));
    path.addEllipse(QPointF(18.5, 10.75), 1, 1);

    // The sheet: an outlined rectangle that fills the notch and hangs below.
    path.addRect(QRectF(6, 13, 12, 8));
    path.addRect(QRectF(8, 15, 8, 4));

    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
}

void drawBackArrow(QPainter &p, const QColor &color)
{
    QPainterPath path;
    path.moveTo(19.5, 12);
    path.lineTo(5, 12);
    path.moveTo(11.5, 5.5);
    path.lineTo(5, 12);
    path.lineTo(11.5, 18.5);
    strokePath(p, color, path);
}

void drawMinimize(QPainter &p, const QColor &color)
{
    QPainterPath path;
    path.moveTo(6, 12);
    path.lineTo(18, 12);
    strokePath(p, color, path);
}

void drawMaximize(QPainter &p, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(6, 6, 12, 12), 1, 1);
    strokePath(p, color, path);
}

void drawRestore(QPainter &p, const QColor &color)
{
    QPainterPath path;
    // Back window: only the edges that the front window leaves visible.
    path.moveTo(9, 7);
    path.lineTo(9, 5);
    path.lineTo(19, 5);
    path.lineTo(19, 15);
    path.lineTo(17, 15);
    // Front window.
    path.addRoundedRect(QRectF(5, 9, 10, 10), 1, 1);
    strokePath(p, color, path);
}

void drawClose(QPainter &p, const QColor &color)
{
    QPainterPath path;
    path.moveTo(6.5, 6.5);
    path.lineTo(17.5, 17.5);
    path.moveTo(17.5, 6.5);
    path.lineTo(6.5, 17.5);
    strokePath(p, color, path);
}

// Paints one shape in one colour at whatever size and pixel density is asked,
// so the icon never comes from a scaled bitmap.
class PaintedIconEngine : public QIconEngine
{
public:
    PaintedIconEngine(DrawFunction draw, const QColor &color) : m_draw(draw), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        const qreal side = qMin(rect.width(), rect.height());
        if (side <= 0)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(rect.x() + (rect.width() - side) / 2.0,
                           rect.y() + (rect.height() - side) / 2.0);
        painter->scale(side / kGrid, side / kGrid);
        m_draw(*painter, m_color);
        painter->restore();
    }

    // QIcon asks for the size in device pixels, so the pixmap is drawn at full density.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        if (size.isEmpty())
            return pixmap;
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    QIconEngine *clone() const override { return new PaintedIconEngine(*this); }
    QString key() const override { return QStringLiteral("menukaart.painted"); }

private:
    PaintedIconEngine(const PaintedIconEngine &other) = default;

    DrawFunction m_draw;
    QColor m_color;
};

QIcon makeIcon(DrawFunction draw, const QColor &color)
{
    return QIcon(new PaintedIconEngine(draw, color));
}

} // namespace

namespace Icons {

QIcon printer(const QColor &color)
{
    return makeIcon(drawPrinter, color);
}
QIcon backArrow(const QColor &color)
{
    return makeIcon(drawBackArrow, color);
}
QIcon minimize(const QColor &color)
{
    return makeIcon(drawMinimize, color);
}
QIcon maximize(const QColor &color)
{
    return makeIcon(drawMaximize, color);
}
QIcon restore(const QColor &color)
{
    return makeIcon(drawRestore, color);
}
QIcon close(const QColor &color)
{
    return makeIcon(drawClose, color);
}

} // namespace Icons
