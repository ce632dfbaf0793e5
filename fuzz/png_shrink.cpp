// Fuzz target: the row-by-row PNG reader (PngShrinkingReader) at several
// target sizes, checked against Qt's own PNG decoder; and the reading of
// the orientation in an eXIf chunk (PngOrientation), which must give 1 to 8
// or one line saying why not.
//
// The input is one byte of options, then the file:
//   bits 0-1  the target size: the picture's own, 1x1, about a half by a
//             third of it, or at most 189x142 (a slot at ratio 1); at most a
//             megapixel
//   bit 2     keep the chunks' CRCs as they are; without it they are made
//             right first, so that mutations get past the CRC checks
//
// Where both the reader and Qt decode the file, the reader's result must be
// what the same averaging (exact areas for opaque 8-bit colour rows in
// order, whole pixels otherwise) makes of Qt's pixels, compared premultiplied,
// within 1 for the rounding of 16-bit samples. Skipped where Qt 6.4 is
// wrong: a 16-bit RGB picture with a tRNS key, whose pixels Qt gives
// garbled and shifted along the row (grey 16-bit pictures with a key it
// reads right). Also skipped, only to keep each run short: pictures over a
// megapixel.
//
// Found to make no difference (Qt keeps them as the image's colour space
// and leaves the samples as they are, as the reader does): gAMA, cHRM, sRGB,
// iCCP and sBIT, broken ones too. Nor do wrong CRCs: both drop an ancillary
// chunk whose CRC is wrong and refuse a critical one.
#include "FuzzSupport.h"
#include "PngFixtures.h"
#include "picture/AreaShrinker.h"
#include "picture/AveragingShrinker.h"
#include "picture/PngOrientation.h"
#include "picture/PngShrinkingReader.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <zlib.h>

namespace {

struct Chunk
{
    QByteArray type;
    qsizetype at; // of its length field
    quint32 length;
};

// The chunks as far as they are whole.
QList<Chunk> chunksOf(const QByteArray &png)
{
    QList<Chunk> chunks;
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        if (length > quint32(png.size() - at - 12))
            break;
        chunks.append({png.mid(at + 4, 4), at, length});
        at += 12 + qsizetype(length);
    }
    return chunks;
}

quint32 crcOf(const QByteArray &png, const Chunk &chunk)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + chunk.at + 4),
                         uInt(chunk.length + 4)));
}

void makeCrcsRight(QByteArray &png, const QList<Chunk> &chunks)
{
    for (const Chunk &chunk : chunks)
        qToBigEndian(crcOf(png, chunk), png.data() + chunk.at + 8 + chunk.length);
}

QSize targetFor(QSize size, int choice)
{
    // The reader keeps sums for every target pixel: a target of a picture's
    // own size only where that is small, as the slots' targets are.
    constexpr qint64 ownSizeAtMost = 1 << 20;
    switch (choice) {
    case 0:
        if (qint64(size.width()) * size.height() <= ownSizeAtMost)
            return size;
        return size.boundedTo(QSize(189, 142));
    case 1:
        return QSize(1, 1);
    case 2:
        return QSize((size.width() + 1) / 2, (size.height() + 2) / 3).boundedTo(QSize(1024, 1024));
    default:
        return size.boundedTo(QSize(189, 142));
    }
}

bool qtIsWrong(const QByteArray &png, const QList<Chunk> &chunks)
{
    const bool rgb16 = png.size() > 25 && uchar(png[24]) == 16 && uchar(png[25]) == 2;
    for (const Chunk &chunk : chunks) {
        if (rgb16 && chunk.type == "tRNS")
            return true;
    }
    return false;
}

// Whether the reader shrinks it by exact areas: 8-bit colour without
// transparency, not interlaced. A colour picture's tRNS of any other length
// than 6 is dropped by libpng and libspng alike: the picture stays opaque.
bool opaqueRows(const QByteArray &png, const QList<Chunk> &chunks)
{
    if (png.size() < 29 || uchar(png[24]) != 8 || uchar(png[25]) != 2 || uchar(png[28]) != 0)
        return false;
    for (const Chunk &chunk : chunks) {
        if (chunk.type == "tRNS" && chunk.length == 6)
            return false;
    }
    return true;
}

// What the reader would make of Qt's pixels.
QImage shrunk(const QImage &image, QSize target, bool exactAreas)
{
    if (exactAreas) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        AreaShrinker shrinker(rgb.size(), target);
        for (int y = 0; y < rgb.height(); ++y)
            shrinker.addRgbRow(rgb.constScanLine(y));
        return shrinker.result();
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    AveragingShrinker shrinker(argb.size(), target);
    for (int y = 0; y < argb.height(); ++y)
        shrinker.add(y, 0, 1, reinterpret_cast<const QRgb *>(argb.constScanLine(y)), argb.width());
    return shrinker.result();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::quietImageWarnings();
    if (size < 1)
        return 0;
    const int options = data[0];
    QByteArray png(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QList<Chunk> chunks = chunksOf(png);
    if (!(options & 4))
        makeCrcsRight(png, chunks);

    QSize declared(1, 1);
    if (png.size() >= 24) {
        const quint32 w = qFromBigEndian<quint32>(png.constData() + 16);
        const quint32 h = qFromBigEndian<quint32>(png.constData() + 20);
        if (w >= 1 && h >= 1 && w <= quint32(PngShrinkingReader::maxSide) &&
            h <= quint32(PngShrinkingReader::maxSide))
            declared = QSize(int(w), int(h));
    }
    const QSize target = targetFor(declared, options & 3);

    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    const Result<int> orientation = PngOrientation::read(buffer);
    if (orientation ? orientation.value() < 1 || orientation.value() > 8
                    : orientation.failure().diagnostic().contains(QLatin1Char('\n')))
        abort();
    buffer.seek(0);
    const Result<QImage> read = PngShrinkingReader::read(buffer, target);
    // A picture, or one line saying why not.
    if (read ? read.value().isNull()
             : read.failure().diagnostic().isEmpty() ||
                   read.failure().diagnostic().contains(QLatin1Char('\n')))
        abort();
    if (!read)
        return 0;
    const QImage &ours = read.value();
    if (ours.size() != target)
        abort();

    if (qint64(declared.width()) * declared.height() > (1 << 20) || qtIsWrong(png, chunks))
        return 0;
    QImage qt;
    if (!qt.loadFromData(png, "PNG") || qt.size() != declared)
        return 0;
    const int worst = PngFixtures::difference(ours, shrunk(qt, target, opaqueRows(png, chunks)));
    if (worst > 1) {
        qWarning("The reader's %dx%d picture differs from Qt's by %d", target.width(),
                 target.height(), worst);
        abort();
    }
    return 0;
}
