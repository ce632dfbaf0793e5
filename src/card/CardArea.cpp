#include "card/CardArea.h"

#include "card/CardBackground.h"
#include "card/SlotRow.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// The pixels of the template drawn to cover an area of the given logical size.
QSize backgroundPixels(QSizeF area, qreal ratio)
{
    const QRectF target = CardArea::backgroundRect(CardBackground::templateSize(), area);
    return QSize(qCeil(target.width() * ratio), qCeil(target.height() * ratio));
}

} // namespace

void CardArea::prepareBackground(QSizeF area)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    CardBackground::prepare(backgroundPixels(area, screen ? screen->devicePixelRatio() : 1.0));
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
    if (picture.isEmpty())
        return QRectF(QPointF(), area);
    const QSizeF covering = picture.scaled(area, Qt::KeepAspectRatioByExpanding);
    return QRectF(QPointF((area.width() - covering.width()) / 2,
                          (area.height() - covering.height()) / 2),
                  covering);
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
    const QSize pixels = backgroundPixels(size(), ratio);
    if (m_scaled.size() != pixels && !CardBackground::templateSize().isEmpty()) {
        // Only the template at the size it is drawn at is kept, decoded once per size.
        m_scaled = QPixmap::fromImage(CardBackground::take(pixels));
        m_scaled.setDevicePixelRatio(ratio);
    }
    painter.setClipRect(event->rect());
    if (m_scaled.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawPixmap(target, m_scaled, QRectF(QPointF(), m_scaled.size()));
}
