#pragma once

#include "export/CardContent.h"

#include <QImage>
#include <QRectF>

class QPainter;

// Paints the card laid out at A4 proportions onto a page, straight from its
// content rather than by rendering the widgets: text stays text, each slot
// picture is decoded anew from its source file at the page's resolution
// (at most 300 dpi of its printed size, never more than the file has) while
// that is still the file the card showed, and no caret or focus frame can
// slip in. Call it on any thread.
class CardPainter
{
public:
    static constexpr qreal maxPictureDpi = 300;

    CardPainter(const CardContent &content, const QImage &background);

    // page: the paper in the painter's device units; dpi: the device's
    // resolution, which caps the pictures' resolution below 300 dpi.
    void paint(QPainter &painter, const QRectF &page, qreal dpi) const;

    // The template picture of the card.
    static QImage loadBackground();

private:
    void paintRow(QPainter &painter, const CardContent::Row &row, qreal pictureRatio) const;
    static void paintField(QPainter &painter, const CardContent::TextField &field);

    CardContent m_content;
    QImage m_background;
};
