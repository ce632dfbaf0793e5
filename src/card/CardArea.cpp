#include "card/CardArea.h"

#include "card/CardBackground.h"
#include "card/SlotRow.h"
#include "export/CardPageLayout.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The logical height of one pixel row of the template drawn into target.
qreal rowHeight(const QRectF &target, const CardBackground::Part &part)
{
    return target.height() / part.pixels.height();
}

// What an area of the given logical size shows of the template at a device
// pixel ratio: the template in pixels to cover it, and the rows of those
// that fall inside it (and one more on each side, for the pixels at its edges).
CardBackground::Part backgroundPart(QSizeF area, qreal ratio)
{
    const QRectF target = CardArea::backgroundRect(CardBackground::templateSize(), area);
    CardBackground::Part part;
    part.pixels = QSize(qCeil(target.width() * ratio), qCeil(target.height() * ratio));
    if (part.pixels.isEmpty())
        return part;
    const qreal row = rowHeight(target, part);
    part.firstRow = qMax(0, qFloor(-target.top() / row) - 1);
    part.endRow = qMin(part.pixels.height(), qCeil((area.height() - target.top()) / row) + 1);
    return part;
}

} // namespace

void CardArea::prepareBackground(QSizeF area)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    CardBackground::prepare(backgroundPart(area, screen ? screen->devicePixelRatio() : 1.0));
}

CardArea::CardArea(QWidget *parent)
    : QWidget(parent), m_column(new QWidget(this)), m_rows(new QVBoxLayout(m_column))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->addSpacing(topSpace);
    m_rows->addStretch(1);
}

void CardArea::addRow(SlotRow *row)
{
    // Keep the stretch last; each row brings the gap below it.
    const int stretchIndex = m_rows->count() - 1;
    m_rows->insertWidget(stretchIndex, row);
    m_rows->insertSpacing(stretchIndex + 1, rowGap);
}

QRectF CardArea::backgroundRect(QSizeF picture, QSizeF area)
{
    // The same rule as on the PDF page.
    return CardPageLayout::coveringRect(picture, area);
}

void CardArea::resizeEvent(QResizeEvent *event)
{
    // Integer geometry: an odd leftover height puts the half pixel below.
    m_column->setGeometry(0, (height() - columnHeight) / 2, width(), columnHeight);
    QWidget::resizeEvent(event);
}

void CardArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF target = backgroundRect(CardBackground::templateSize(), size());
    // The device, not the widget: a render into an image has its own ratio.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const CardBackground::Part part = backgroundPart(size(), ratio);
    if (!(m_part == part) && !CardBackground::templateSize().isEmpty()) {
        // Only the part of the template that shows, at the size it is drawn
        // at, is kept: decoded once per size.
        m_part = part;
        m_scaled = QPixmap::fromImage(CardBackground::take(part));
    }
    painter.setClipRect(event->rect());
    if (m_scaled.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        // Where those rows are when the whole template covers target.
        const qreal row = rowHeight(target, m_part);
        painter.drawPixmap(QRectF(target.left(), target.top() + m_part.firstRow * row,
                                  target.width(), m_scaled.height() * row),
                           m_scaled, QRectF(QPointF(), m_scaled.size()));
    }
}
