/*
 * Works out where the card's parts go in card pixels, and the single transform that carries them
 * onto a page. Width and column height fix everything, so the object holds no state that changes
 * between calls.
 */
#include "export/CardPageLayout.h"

#include <QtMath>

CardPageLayout::CardPageLayout(qreal cardWidth, qreal columnHeight)
    : m_size(cardWidth, cardWidth * M_SQRT2), m_columnHeight(columnHeight)
{}

qreal CardPageLayout::columnTop() const
{
    // Negative when the column is taller than the card, which then overflows equally above and
    // below.
    return (m_size.height() - m_columnHeight) / 2;
}

QRectF CardPageLayout::templateRect(QSizeF templateSize) const
{
    return coveringRect(templateSize, m_size);
}

QRectF CardPageLayout::coveringRect(QSizeF picture, QSizeF area)
{
    if (picture.isEmpty())
        return QRectF(QPointF(), area);
    // A 100 x 100 picture on a 200 x 300 area becomes 300 x 300 at (-50, 0).
    const QSizeF covering = picture.scaled(area, Qt::KeepAspectRatioByExpanding);
    return QRectF(
        QPointF((area.width() - covering.width()) / 2, (area.height() - covering.height()) / 2),
        covering);
}

qreal CardPageLayout::scaleOnto(const QRectF &page) const
{
    // Avoids dividing by zero for a card without width.
    if (m_size.isEmpty())
        return 1;
    return qMin(page.width() / m_size.width(), page.height() / m_size.height());
}

QTransform CardPageLayout::toPage(const QRectF &page) const
{
    const qreal scale = scaleOnto(page);
    const QSizeF scaled = m_size * scale;
    QTransform transform;
    transform.translate(page.left() + (page.width() - scaled.width()) / 2,
                        page.top() + (page.height() - scaled.height()) / 2);
    // Points are scaled first and then moved, so the offset above stays in page units.
    transform.scale(scale, scale);
    return transform;
}
