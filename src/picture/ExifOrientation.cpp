/*
 * Finds the orientation number in a TIFF-structured Exif block and applies such a number to an
 * image. fromTiff() checks each range before reading from it and yields 1 to 8 or a failure;
 * isTurned() and upright() then take that number. Both go through transformationOf(), so the
 * swapped sides one announces match the turn the other makes.
 */
#include "picture/ExifOrientation.h"

#include <QImageIOHandler>
#include <QTransform>
#include <QtEndian>

namespace ExifOrientation {

namespace {

constexpr quint16 orientationTag = 0x0112;
constexpr quint16 shortType = 3;

// TIFF numbers in the block's own byte order.
struct Numbers
{
    // Only a view: the block's bytes must outlive this object.
    QByteArrayView bytes;
    bool bigEndian;

    // Compares the length with what is left instead of adding it to the offset, which could
    // overflow. u16() and u32() check nothing themselves, so their range has to be covered by this
    // or by a size check first.
    bool has(qsizetype at, qsizetype length) const
    {
        return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
    }
    quint16 u16(qsizetype at) const
    {
        return bigEndian ? qFromBigEndian<quint16>(bytes.data() + at)
                         : qFromLittleEndian<quint16>(bytes.data() + at);
    }
    quint32 u32(qsizetype at) const
    {
        return bigEndian ? qFromBigEndian<quint32>(bytes.data() + at)
                         : qFromLittleEndian<quint32>(bytes.data() + at);
    }
};

Failure broken(const QString &why)
{
    return Failure(QStringLiteral("its Exif block %1").arg(why));
}

// As Qt reads the orientation of a JPEG's Exif.
QImageIOHandler::Transformations transformationOf(int orientation)
{
    // The values are bit sets: a half turn is mirror plus flip, and 270 degrees is those two plus
    // the quarter turn. 1 and numbers out of range fall to the default.
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

} // namespace

Result<int> fromTiff(QByteArrayView tiff)
{
    if (tiff.size() < 8)
        return broken(QStringLiteral("is too short for a TIFF header"));
    // The lengths are given explicitly because both marks contain a zero byte, which would
    // otherwise end the literal early.
    const QByteArrayView order = tiff.first(4);
    if (order != QByteArrayView("II*\0", 4) && order != QByteArrayView("MM\0*", 4))
        return broken(QStringLiteral("has no TIFF header"));
    const Numbers numbers{tiff, tiff[0] == 'M'};
    const qsizetype directory = numbers.u32(4);
    if (!numbers.has(directory, 2))
        return broken(QStringLiteral("points beyond its end"));
    const int entries = numbers.u16(directory);
    // Covers all the 12-byte entries at once, so the loop below reads without further checks.
    if (!numbers.has(directory + 2, qsizetype(entries) * 12))
        return broken(QStringLiteral("ends inside its first directory"));
    for (int i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + qsizetype(i) * 12;
        if (numbers.u16(entry) != orientationTag)
            continue;
        // A single short fills the first two bytes of the four-byte value field in either byte
        // order: 00 06 00 00 in an MM block and 06 00 00 00 in an II block both give 6.
        const int value = numbers.u16(entry + 8);
        if (numbers.u16(entry + 2) != shortType || numbers.u32(entry + 4) != 1 || value < 1 ||
            value > 8) {
            return broken(QStringLiteral("gives an orientation that is none of 1 to 8"));
        }
        // The first orientation entry decides; later ones are not looked at.
        return value;
    }
    return 1;
}

bool isTurned(int orientation)
{
    // 5 to 8 contain the quarter-turn bit; 3, a half turn, does not.
    return transformationOf(orientation) & QImageIOHandler::TransformationRotate90;
}

QImage upright(const QImage &stored, int orientation)
{
    // First mirrored, then turned a quarter clockwise, as Qt does for JPEG.
    const QImageIOHandler::Transformations turn = transformationOf(orientation);
    QImage image = stored;
    const bool mirror = turn & QImageIOHandler::TransformationMirror;
    const bool flip = turn & QImageIOHandler::TransformationFlip;
    if (mirror || flip)
        image = image.mirrored(mirror, flip);
    // For 8, both mirrorings above have already made a half turn, so this quarter completes 270
    // degrees clockwise; a stored 4000x3000 image becomes 3000x4000.
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace ExifOrientation
