#include "export/CardPageLayout.h"

#include "card/CardArea.h"

#include <QtMath>

CardPageLayout::CardPageLayout(qreal cardWidth) : m_size(cardWidth, cardWidth * M_SQRT2) {}

qreal CardPageLayout::columnTop() const
{
    return (m_size.height() - CardArea::columnHeight) / 2;
}

QRectF CardPageLayout::templateRect(QSizeF templateSize) const
{
    return CardArea::backgroundRect(templateSize, m_size);
}

qreal CardPageLayout::scaleOnto(const QRectF &page) const
{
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
    transform.scale(scale, scale);
    return transform;
}
