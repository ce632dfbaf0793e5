#include "card/PictureLoader.h"

#include <QImageReader>
#include <QtMath>

namespace PictureLoader {

QSizeF fittedSize(QSize pictureSize, QSizeF box)
{
    const QSizeF own(pictureSize);
    if (own.width() <= box.width() && own.height() <= box.height())
        return own;
    return own.scaled(box, Qt::KeepAspectRatio);
}

Picture load(const QString &path, QSizeF box, qreal devicePixelRatio)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;

    QSizeF logical;
    QSize target;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        logical = fittedSize(upright, box);
        target = QSize(qCeil(logical.width() * devicePixelRatio),
                       qCeil(logical.height() * devicePixelRatio))
                     .boundedTo(upright);
        // JPEG decodes at a reduced scale, costing a fraction of the full
        // picture. Other formats are decoded whole anyway, and the reader's
        // own scaling loses the colours of pictures with a colour table.
        // The reader scales before it turns the picture upright.
        if (target != upright && reader.format() == "jpeg")
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (!stored.isValid()) {
        logical = fittedSize(image.size(), box);
        target = QSize(qCeil(logical.width() * devicePixelRatio),
                       qCeil(logical.height() * devicePixelRatio))
                     .boundedTo(image.size());
    }
    if (image.size() != target) {
        const QImage::Format smoothable =
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        image = image.convertToFormat(smoothable)
                    .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return {image, logical};
}

} // namespace PictureLoader
