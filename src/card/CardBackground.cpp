/*
 * Supplies the card's background at the size it is drawn, decoded either ahead of time or on
 * demand. prepare() leaves one decode running in a slot shared by the whole process, and take()
 * empties that slot and hands over its image, or decodes on the calling thread when the slot holds
 * another part or nothing.
 */
#include "card/CardBackground.h"

#include "picture/PngAreaShrink.h"

#include <QImageReader>
#include <QMutex>
#include <QResource>
#include <QtConcurrent>

namespace CardBackground {

namespace {

const QString templatePath = QStringLiteral(":/template/Veltra_menu_A4_template.png");

// The template as it is stored in the program: no copy is made.
QByteArray templateBytes()
{
    return QResource(templatePath).uncompressedData();
}

struct Prepared
{
    QMutex mutex;
    Part part;
    QFuture<QImage> image;
};

Prepared &prepared()
{
    static Prepared instance;
    return instance;
}

} // namespace

QSize templateSize()
{
    static const QSize size = [] {
        const QSize stored = PngAreaShrink::sizeOf(templateBytes());
        return stored.isEmpty() ? QImageReader(templatePath).size() : stored;
    }();
    return size;
}

QImage decode(const Part &part)
{
    const QSize pixels = part.pixels;
    // Rows outside the picture are cut off: of rows 900 to 1200 at a height of 1000, rows 900 to
    // 1000 remain. An end before the start gives no rows, hence a null image.
    const int first = qBound(0, part.firstRow, pixels.height());
    const int end = qBound(first, part.endRow, pixels.height());
    if (pixels.isEmpty() || end == first)
        return {};
    const QByteArray png = templateBytes();
    const QSize stored = PngAreaShrink::sizeOf(png);
    if (!stored.isEmpty() && pixels.width() <= stored.width() &&
        pixels.height() <= stored.height()) {
        if (QImage shrunk = PngAreaShrink::shrink(png, pixels, first, end); !shrunk.isNull())
            return shrunk;
    }
    const QImage whole(templatePath);
    if (whole.isNull())
        return {};
    const QImage scaled = whole.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The whole picture is scaled before the rows are cut out, so row numbers mean the same here
    // as in the shrinking path.
    return first == 0 && end == pixels.height()
               ? scaled
               : scaled.copy(0, first, pixels.width(), end - first);
}

void prepare(const Part &part)
{
    Prepared &p = prepared();
    QMutexLocker lock(&p.mutex);
    if (p.image.isValid() && p.part == part)
        return;
    p.part = part;
    // A decode already running for another part is not stopped; its result is simply no longer
    // reachable from here.
    p.image = QtConcurrent::run(decode, part);
}

QImage take(const Part &part)
{
    Prepared &p = prepared();
    QFuture<QImage> image;
    {
        QMutexLocker lock(&p.mutex);
        // Taken once, whatever the part: an unused one is not kept.
        if (p.part == part)
            image = p.image;
        p.image = {};
        p.part = {};
    }
    // Waits outside the lock, so that a prepare() on another thread is not held up by a long
    // decode.
    return image.isValid() ? image.result() : decode(part);
}

} // namespace CardBackground
