#include "picture/PictureLoader.h"

#include "picture/DecodeBudget.h"
#include "picture/ExifOrientation.h"
#include "picture/PngOrientation.h"
#include "picture/PngShrinkingReader.h"
#include "platform/files/RegularFile.h"
#include "platform/work/DetachedThreadPool.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtMath>

namespace PictureLoader {

namespace {

Picture failed(const QString &error)
{
    Picture picture;
    picture.failure = Failure(error);
    return picture;
}

// Fitted into the box, yet at least one device pixel each way: a picture
// far thinner than its slot shows as a line rather than vanish.
QSizeF shownSize(QSize pictureSize, QSizeF box, qreal ratio)
{
    const qreal pixel = 1 / ratio;
    return fittedSize(pictureSize, box).expandedTo(QSizeF(pixel, pixel));
}

QSize pixelsFor(QSizeF logical, qreal ratio, QSize bound)
{
    return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)).boundedTo(bound);
}

Result<void> openPicture(QFile &file, const QString &path)
{
    // Assets shipped inside the program are no files on disk.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly))
            return {};
        return Failure(file.errorString());
    }
    return RegularFile::openForReading(file, path);
}

// The orientation of the PNG in file, read from its start; the file is left
// where it was. A broken eXIf chunk leaves the picture as stored, with one
// line.
int orientationOfPng(QFile &file, const QString &path)
{
    const qint64 at = file.pos();
    file.seek(0);
    const Result<int> orientation = PngOrientation::read(file);
    file.seek(at);
    if (orientation)
        return orientation.value();
    orientation.failure()
        .within(
            QStringLiteral("The picture %1 is shown as stored").arg(QDir::toNativeSeparators(path)))
        .report();
    return 1;
}

FileStamp stampOf(const QFile &file)
{
    return {file.size(), file.fileTime(QFileDevice::FileModificationTime)};
}

// The header of the open file, or why it may not be decoded.
Picture decodeOpened(QFile &file, const QString &path, const FileStamp &stamp, QSizeF box,
                     qreal devicePixelRatio)
{
    if (stamp.size == 0) {
        Picture empty = failed(QStringLiteral("the file is empty"));
        empty.stamp = stamp;
        return empty;
    }

    Picture picture;
    picture.stamp = stamp;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const Result<DecodeBudget::Header> header = DecodeBudget::checked(file, reader);
    if (!header) {
        picture.failure = header.failure();
        return picture;
    }
    const QSize stored = reader.size();
    const QByteArray format = reader.format();
    picture.format = format;
    // Qt turns JPEGs upright from their Exif, but not PNGs.
    const int pngOrientation =
        format == "png" && reader.transformation() == QImageIOHandler::TransformationNone
            ? orientationOfPng(file, path)
            : 1;

    if (format == "png" && stored.isValid() &&
        qint64(stored.width()) * stored.height() > DecodeBudget::wholePngPixels) {
        // Too large to decode whole: shrunk row by row as it is read, then
        // turned upright.
        const bool turned = ExifOrientation::isTurned(pngOrientation);
        const QSize upright = turned ? stored.transposed() : stored;
        picture.size = shownSize(upright, box, devicePixelRatio);
        const QSize target = pixelsFor(picture.size, devicePixelRatio, upright);
        file.seek(0);
        Result<QImage> shrunk =
            PngShrinkingReader::read(file, turned ? target.transposed() : target);
        if (!shrunk)
            picture.failure = shrunk.failure();
        else if (pngOrientation != 1)
            picture.image = ExifOrientation::upright(shrunk.value(), pngOrientation);
        else
            picture.image = std::move(shrunk).value();
        return picture;
    }

    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90 ||
                        ExifOrientation::isTurned(pngOrientation);
    QSize target;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        picture.size = shownSize(upright, box, devicePixelRatio);
        target = pixelsFor(picture.size, devicePixelRatio, upright);
        // JPEG decodes at a reduced scale, costing a fraction of the full
        // picture. Other formats are decoded whole anyway, and the reader's
        // own scaling loses the colours of pictures with a colour table.
        // The reader scales before it turns the picture upright.
        if (target != upright && format == "jpeg")
            reader.setScaledSize(turned ? target.transposed() : target);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (format.isEmpty()) {
            picture.failure =
                Failure(QStringLiteral("it is not a picture (%1)").arg(reader.errorString()));
        } else if (header.value().size.isValid()) {
            // The header was read and allowed: what follows it does not hold that picture.
            picture.failure =
                Failure(QStringLiteral("its header declares %1x%2 pixels, but its data "
                                       "does not hold them (%3)")
                            .arg(header.value().size.width())
                            .arg(header.value().size.height())
                            .arg(reader.errorString()));
        } else {
            picture.failure = Failure(reader.errorString());
        }
        return picture;
    }
    if (pngOrientation != 1)
        image = ExifOrientation::upright(image, pngOrientation);
    if (!stored.isValid()) {
        picture.size = shownSize(image.size(), box, devicePixelRatio);
        target = pixelsFor(picture.size, devicePixelRatio, image.size());
    }
    if (image.size() != target) {
        const QImage::Format smoothable =
            image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        image = image.convertToFormat(smoothable)
                    .scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    picture.image = image;
    return picture;
}

} // namespace

QSizeF fittedSize(QSize pictureSize, QSizeF box)
{
    const QSizeF own(pictureSize);
    if (own.width() <= box.width() && own.height() <= box.height())
        return own;
    return own.scaled(box, Qt::KeepAspectRatio);
}

Picture load(const QString &path, QSizeF box, qreal devicePixelRatio, const FileStamp &known)
{
    QFile file;
    if (const Result<void> opened = openPicture(file, path); !opened)
        return failed(opened.failure().diagnostic());
    const FileStamp stamp = stampOf(file);
    if (known.size >= 0 && stamp == known) {
        Picture same;
        same.stamp = stamp;
        same.unchanged = true;
        return same;
    }
    return decodeOpened(file, path, stamp, box, devicePixelRatio);
}

Picture loadIfSame(const QString &path, QSizeF box, qreal devicePixelRatio,
                   const FileStamp &expected)
{
    QFile file;
    if (const Result<void> opened = openPicture(file, path); !opened)
        return failed(opened.failure().diagnostic());
    // Looked at on the open file, so that what is decoded is what was looked at.
    const FileStamp stamp = stampOf(file);
    if (stamp != expected) {
        Picture changed =
            failed(QStringLiteral("it has changed since it was shown (another size or time)"));
        changed.stamp = stamp;
        return changed;
    }
    return decodeOpened(file, path, stamp, box, devicePixelRatio);
}

QThreadPool *readerPool()
{
    static QThreadPool *const pool = newDetachedThreadPool();
    return pool;
}

} // namespace PictureLoader
