#include "card/CardArea.h"

#include "card/CardBackground.h"
#include "card/SlotRow.h"
#include "export/CardPageLayout.h"
#include "platform/memory/LargeImage.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QVBoxLayout>
#include <QtConcurrent>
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

// Where the kept rows of the template are drawn, when the whole template
// covers target.
QRectF partRect(const QRectF &target, const CardBackground::Part &part, QSize kept)
{
    const qreal row = rowHeight(target, part);
    return QRectF(target.left(), target.top() + part.firstRow * row, target.width(),
                  kept.height() * row);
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
    connect(&m_packing, &QFutureWatcherBase::finished, this, [this] {
        const QFuture<PackedImage> packing = m_packing.future();
        if (packing.isCanceled() || packing.resultCount() == 0)
            return;
        PackedImage packed = packing.result();
        // Only the template kept now: a later paint may have taken another.
        if (packed.isNull() || m_template.isNull() || m_packingOf != m_template.cacheKey())
            return;
        m_packed = std::move(packed);
        m_template = {};
    });
}

void CardArea::keepTemplate(const QImage &image)
{
    m_template = image;
    m_packed = {};
    m_packingOf = image.cacheKey();
    m_packing.setFuture(image.isNull() ? QFuture<PackedImage>()
                                       : QtConcurrent::run(PackedImage::pack, image));
}

QSize CardArea::keptSize() const
{
    return m_template.isNull() ? m_packed.size() : m_template.size();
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
        keepTemplate(CardBackground::take(part));
    }
    if (m_templateDrawn)
        return;
    painter.setClipRect(event->rect());
    const QSize kept = keptSize();
    if (kept.isEmpty()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    const QRectF drawn = partRect(target, m_part, kept);
    if (!m_template.isNull()) {
        painter.drawImage(drawn, m_template, QRectF(QPointF(), kept));
        return;
    }
    // Only the packed rows that meet the painted area, and one more on each
    // side for the pixels at its edges.
    const qreal row = drawn.height() / kept.height();
    const QRectF painted(event->rect());
    const int first = qMax(0, qFloor((painted.top() - drawn.top()) / row) - 1);
    const int end = qMin(kept.height(), qCeil((painted.bottom() - drawn.top()) / row) + 1);
    if (end <= first)
        return;
    const QImage rows = m_packed.rows(first, end);
    if (rows.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(
        QRectF(drawn.left(), drawn.top() + first * row, drawn.width(), rows.height() * row), rows,
        QRectF(QPointF(), rows.size()));
}

void CardArea::prepareCapture(QSize pixels, qreal ratio)
{
    m_canvas = {};
    // Only the way the last paint drew the template at this ratio, over
    // every pixel of the image (no partly covered edge pixels to fill).
    const QSize kept = keptSize();
    if (kept.isEmpty() || !(m_part == backgroundPart(size(), ratio)) ||
        QSizeF(size()) * ratio != QSizeF(pixels))
        return;
    const QRectF area(rect());
    const QRectF drawn =
        partRect(backgroundRect(CardBackground::templateSize(), size()), m_part, kept);
    // What paintEvent does to a fresh image, painted with the same calls.
    m_canvas = {
        pixels, ratio,
        QtConcurrent::run([pixels, ratio, area, drawn, decoded = m_template, packed = m_packed] {
            const QImage image =
                decoded.isNull() ? packed.rows(0, packed.size().height()) : decoded;
            QImage canvas = LargeImage::make(pixels, QImage::Format_ARGB32_Premultiplied);
            if (canvas.isNull() || image.isNull())
                return QImage();
            canvas.setDevicePixelRatio(ratio);
            QPainter painter(&canvas);
            painter.setClipRect(area);
            painter.drawImage(drawn, image, QRectF(QPointF(), image.size()));
            return canvas;
        })};
}

QImage CardArea::renderPrepared(QSize pixels, qreal ratio)
{
    Canvas canvas = std::exchange(m_canvas, {});
    // One that a worker has not even started is not waited for (Qt would
    // make it right here, on the UI thread): the plain render costs less.
    if (canvas.pixels != pixels || canvas.ratio != ratio || !canvas.image.isValid() ||
        !canvas.image.isStarted() || !(m_part == backgroundPart(size(), ratio)))
        return {};
    QImage image;
    try {
        // Taken, not copied: a shared image would be copied whole when
        // painted on.
        image = canvas.image.takeResult();
    } catch (const std::exception &) {
        return {}; // the plain render tries again, and says why it cannot
    }
    if (image.isNull())
        return image;
    const QScopedValueRollback<bool> templateDrawn(m_templateDrawn, true);
    render(&image);
    return image;
}
