#include "export/PreviewPicture.h"

#include "platform/work/HandOff.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <cmath>

namespace {

// A label whose picture, when it fills the label at the ratio painted at,
// is copied to the screen in device pixels: the same pixels QLabel paints,
// but without going through the ratio's scaling, which makes Qt copy them
// one by one (three times slower at ratio 3).
class DevicePixelLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        // The device's: a render into an image has its own.
        const qreal ratio = painter.device()->devicePixelRatioF();
        const QPixmap shown = pixmap();
        const QSizeF covered = QSizeF(size()) * ratio;
        if (shown.isNull() || frameWidth() != 0 || shown.devicePixelRatio() != ratio ||
            covered != QSizeF(shown.size())) {
            painter.end();
            QLabel::paintEvent(event);
            return;
        }
        painter.scale(1 / ratio, 1 / ratio);
        const QRectF pixels(QPointF(), covered);
        painter.drawPixmap(pixels, shown, pixels);
    }
};

} // namespace

PreviewPicture::PreviewPicture(const QImage &image, QWidget *parent)
    : QWidget(parent), m_image(image), m_label(new DevicePixelLabel(this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    m_label->setAlignment(Qt::AlignCenter);
}

void PreviewPicture::resizeEvent(QResizeEvent *event)
{
    fit();
    QWidget::resizeEvent(event);
}

void PreviewPicture::fit()
{
    const qreal screenRatio = devicePixelRatioF();
    const QSizeF natural = m_image.deviceIndependentSize();
    QSizeF shown = natural;
    if (natural.width() > width() || natural.height() > height())
        shown = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QSize pixels(qMax(1, qRound(shown.width() * screenRatio)),
                       qMax(1, qRound(shown.height() * screenRatio)));

    const QPixmap current = m_label->pixmap();
    if (current.size() != pixels || current.devicePixelRatio() != screenRatio) {
        if (pixels == m_image.size()) {
            // At its own size the picture is shown pixel for pixel: the
            // pixmap takes over its pixels as they are, without a copy or a
            // look for transparent ones.
            showPixmap(QPixmap::fromImage(QImage(m_image), Qt::NoOpaqueDetection), screenRatio);
        } else {
            scale(pixels, screenRatio);
        }
    }
    const QSize box(int(std::ceil(pixels.width() / screenRatio - 1e-6)),
                    int(std::ceil(pixels.height() / screenRatio - 1e-6)));
    m_label->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, box, rect()));
    updateOpaqueness();
}

void PreviewPicture::updateOpaqueness()
{
    // An opaque picture that fills the label exactly covers everything
    // behind it: the window's background is then not painted there first.
    const QPixmap shown = m_label->pixmap();
    const QSizeF covered = QSizeF(m_label->size()) * shown.devicePixelRatio();
    const bool fills = !shown.isNull() && !shown.hasAlphaChannel() &&
                       std::abs(covered.width() - shown.width()) < 1e-6 &&
                       std::abs(covered.height() - shown.height()) < 1e-6;
    m_label->setAttribute(Qt::WA_OpaquePaintEvent, fills);
}

void PreviewPicture::showPixmap(QPixmap pixmap, qreal screenRatio)
{
    m_scaling = {};
    pixmap.setDevicePixelRatio(screenRatio);
    m_label->setPixmap(pixmap);
    updateOpaqueness();
}

void PreviewPicture::scale(QSize pixels, qreal screenRatio)
{
    if (m_scaling == qMakePair(pixels, screenRatio))
        return;
    m_scaling = qMakePair(pixels, screenRatio);
    // Smooth scaling of a large picture takes longer than a frame: a worker
    // does it, and the picture is shown once it is done (the newest size
    // asked for only).
    HandOff::run(
        nullptr, this,
        [image = m_image, pixels] {
            return image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        },
        [this, pixels, screenRatio](QFuture<QImage> scaled) {
            if (m_scaling == qMakePair(pixels, screenRatio))
                showPixmap(QPixmap::fromImage(scaled.result()), screenRatio);
        });
}
