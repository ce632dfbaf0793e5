#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

// The card laid out at A4 proportions: as wide as the card area on screen
// and width x sqrt(2) tall, so the whole A4 template shows. The template
// covers it and the slot column is centred vertically by the same rules as
// on screen. All in the card's logical pixels.
class CardPageLayout
{
public:
    CardPageLayout(qreal cardWidth, qreal columnHeight);

    QSizeF cardSize() const { return m_size; }
    // Top of the slot column: (height - columnHeight) / 2.
    qreal columnTop() const;
    // Where the template picture of the given size is drawn.
    QRectF templateRect(QSizeF templateSize) const;

    // The rule of the template on the card, on screen and on paper: its
    // smallest size that covers the area, centred.
    static QRectF coveringRect(QSizeF picture, QSizeF area);

    // Maps the card onto a page so that it fills the page's width, centred
    // vertically (A4 paper is sqrt(2) tall within rounding).
    QTransform toPage(const QRectF &page) const;
    // Device units per card pixel on that page.
    qreal scaleOnto(const QRectF &page) const;

private:
    QSizeF m_size;
    qreal m_columnHeight;
};
