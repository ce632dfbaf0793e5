#include "export/PreviewPicture.h"

#include <QLabel>
#include <QPixmap>
#include <QStyle>
#include <cmath>

PreviewPicture::PreviewPicture(const QImage &image, QWidget *parent)
    : QWidget(parent), m_image(image), m_label(new QLabel(this))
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

    // Scaled only when it has to be: at its own size the picture is shown
    // pixel for pixel.
    const QPixmap current = m_label->pixmap();
    if (current.size() != pixels || current.devicePixelRatio() != screenRatio) {
        QPixmap pixmap = QPixmap::fromImage(
            pixels == m_image.size()
                ? m_image
                : m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(screenRatio);
        m_label->setPixmap(pixmap);
    }
    const QSize box(int(std::ceil(pixels.width() / screenRatio - 1e-6)),
                    int(std::ceil(pixels.height() / screenRatio - 1e-6)));
    m_label->setGeometry(QStyle::alignedRect(layoutDirection(), Qt::AlignCenter, box, rect()));
}
