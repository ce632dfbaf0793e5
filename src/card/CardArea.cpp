#include "card/CardArea.h"

#include "card/SlotRow.h"

#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <QtMath>

namespace {

const QString templatePath = QStringLiteral(":/template/Veltra_menu_A4_template.png");

} // namespace

CardArea::CardArea(QWidget *parent)
    : QWidget(parent), m_templateSize(QImageReader(templatePath).size()),
      m_decoding(QtConcurrent::run([] { return QImage(templatePath); })),
      m_column(new QWidget(this)), m_rows(new QVBoxLayout(m_column))
{
    // Decoded, the template takes 15 MB; only the scaled copy stays once the
    // size has settled.
    m_release.setSingleShot(true);
    m_release.setInterval(500);
    connect(&m_release, &QTimer::timeout, this, [this] { m_template = QImage(); });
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

const QImage &CardArea::templateImage()
{
    if (m_template.isNull()) {
        // At the first paint the decode started with the area is (nearly)
        // done: taking its result costs less than decoding here.
        m_template = m_decoding.isValid() ? m_decoding.result() : QImage(templatePath);
        m_decoding = {};
    }
    return m_template;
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
    const QRectF target = backgroundRect(m_templateSize, size());
    // The device, not the widget: a render into an image has its own ratio.
    const qreal ratio = painter.device()->devicePixelRatioF();
    const QSize pixels(qCeil(target.width() * ratio), qCeil(target.height() * ratio));
    if (m_scaled.size() != pixels && !m_templateSize.isEmpty()) {
        // Scaling the large template is slow; do it once per size.
        m_scaled = QPixmap::fromImage(
            templateImage().scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
        m_release.start();
    }
    painter.setClipRect(event->rect());
    if (m_scaled.isNull())
        painter.fillRect(rect(), Qt::white);
    else
        painter.drawPixmap(target, m_scaled, QRectF(QPointF(), m_scaled.size()));
}
