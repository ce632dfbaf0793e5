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
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        logical = fittedSize(upright, box);
        QSize target(qCeil(logical.width() * devicePixelRatio),
                     qCeil(logical.height() * devicePixelRatio));
        target = target.boundedTo(upright);
        // The reader scales before it turns the picture upright.
        if (target != upright)
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (!stored.isValid())
        logical = fittedSize(image.size(), box);
    return {image, logical};
}

} // namespace PictureLoader
