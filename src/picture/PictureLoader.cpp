#include "picture/PictureLoader.h"

#include "picture/DecodeBudget.h"
#include "picture/PngShrinkingReader.h"
#include "platform/files/RegularFile.h"
#include "platform/work/DetachedThreadPool.h"

#include <QFile>
#include <QImageReader>
#include <QThreadPool>
#include <QtMath>

namespace PictureLoader {

namespace {

Picture failed(const QString &error)
{
    Picture picture;
    picture.error = error;
    return picture;
}

QSize pixelsFor(QSizeF logical, qreal ratio, QSize bound)
{
    return QSize(qCeil(logical.width() * ratio), qCeil(logical.height() * ratio)).boundedTo(bound);
}

bool openPicture(QFile &file, const QString &path, QString *error)
{
    // Assets shipped inside the program are no files on disk.
    if (path.startsWith(QLatin1Char(':'))) {
        file.setFileName(path);
        if (file.open(QIODevice::ReadOnly))
            return true;
        *error = file.errorString();
        return false;
    }
    return RegularFile::openForReading(file, path, error);
}

FileStamp stampOf(const QFile &file)
{
    return {file.size(), file.fileTime(QFileDevice::FileModificationTime)};
}

// The header of the open file, or why it may not be decoded.
Result<DecodeBudget::Header> headerOf(QFile &file, QImageReader &reader)
{
    Result<DecodeBudget::Header> header = DecodeBudget::read(file);
    if (header && header.value().format.isEmpty())
        header = DecodeBudget::forOtherFormat(reader.format(), reader.size());
    if (!header)
        return header;
    if (const Result<void> allowed = DecodeBudget::allows(header.value()); !allowed)
        return allowed.failure();
    return header;
}

Picture decodeOpened(QFile &file, const FileStamp &stamp, QSizeF box, qreal devicePixelRatio)
{
    QString error;
    if (stamp.size == 0) {
        Picture empty = failed(QStringLiteral("the file is empty"));
        empty.stamp = stamp;
        return empty;
    }

    Picture picture;
    picture.stamp = stamp;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const Result<DecodeBudget::Header> header = headerOf(file, reader);
    if (!header) {
        picture.error = header.failure().diagnostic();
        return picture;
    }
    const QSize stored = reader.size();
    const QByteArray format = reader.format();
    picture.format = format;

    if (format == "png" && stored.isValid() &&
        qint64(stored.width()) * stored.height() > DecodeBudget::wholePngPixels) {
        // Too large to decode whole: shrunk row by row as it is read.
        picture.size = fittedSize(stored, box);
        const QSize target = pixelsFor(picture.size, devicePixelRatio, stored);
        file.seek(0);
        picture.image = PngShrinkingReader::read(file, target, &error);
        if (picture.image.isNull())
            picture.error = error;
        return picture;
    }

    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    QSize target;
    if (stored.isValid()) {
        const QSize upright = turned ? stored.transposed() : stored;
        picture.size = fittedSize(upright, box);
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
            picture.error = QStringLiteral("it is not a picture (%1)").arg(reader.errorString());
        } else if (header.value().size.isValid()) {
            // The header was read and allowed: what follows it does not hold that picture.
            picture.error = QStringLiteral("its header declares %1x%2 pixels, but its data "
                                           "does not hold them (%3)")
                                .arg(header.value().size.width())
                                .arg(header.value().size.height())
                                .arg(reader.errorString());
        } else {
            picture.error = reader.errorString();
        }
        return picture;
    }
    if (!stored.isValid()) {
        picture.size = fittedSize(image.size(), box);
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
    QString error;
    if (!openPicture(file, path, &error))
        return failed(error);
    const FileStamp stamp = stampOf(file);
    if (known.size >= 0 && stamp == known) {
        Picture same;
        same.stamp = stamp;
        same.unchanged = true;
        return same;
    }
    return decodeOpened(file, stamp, box, devicePixelRatio);
}

Picture loadIfSame(const QString &path, QSizeF box, qreal devicePixelRatio,
                   const FileStamp &expected)
{
    QFile file;
    QString error;
    if (!openPicture(file, path, &error))
        return failed(error);
    // Looked at on the open file, so that what is decoded is what was looked at.
    const FileStamp stamp = stampOf(file);
    if (stamp != expected) {
        Picture changed =
            failed(QStringLiteral("it has changed since it was shown (another size or time)"));
        changed.stamp = stamp;
        return changed;
    }
    return decodeOpened(file, stamp, box, devicePixelRatio);
}

QThreadPool *readerPool()
{
    static QThreadPool *const pool = newDetachedThreadPool();
    return pool;
}

} // namespace PictureLoader
