/*
 * Encodes an image to PNG bytes in memory, first dropping an alpha channel when every pixel is
 * fully opaque. A null image or a failed write throws a Failure, so partial bytes are never
 * returned.
 */
#include "export/PngEncoder.h"

#include "platform/Failure.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    // Whatever the source format, each row can then be read as 32-bit QRgb; a single alpha of 254
    // ends the search with false.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

QByteArray encodePng(const QImage &image)
{
    if (image.isNull())
        throw Failure(QStringLiteral("Cannot encode an empty picture as PNG"));

    // An opaque picture (the card is) is written without an alpha channel:
    // smaller and faster, the same pixels.
    const QImage pixels = isOpaque(image) ? image.convertToFormat(QImage::Format_RGB32) : image;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(pixels))
        throw Failure(QStringLiteral("PNG encoding failed: %1").arg(writer.errorString()));
    return bytes;
}
