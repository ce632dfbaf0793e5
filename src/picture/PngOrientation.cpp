/*
 * Walks a PNG chunk by chunk from its signature to the first eXIf chunk, whose checked body goes
 * to ExifOrientation. Where no such chunk turns up the answer is 1, and the device stays wherever
 * reading stopped.
 */
#include "picture/PngOrientation.h"

#include "picture/ExifOrientation.h"

#include <QIODevice>
#include <QtEndian>

#include <zlib.h>

namespace PngOrientation {

namespace {

// As the row-by-row reader allows ancillary chunks: 16 MB at most.
constexpr quint32 chunkLimit = quint32(16) << 20;

} // namespace

Result<int> read(QIODevice &device)
{
    // The chunks are followed by hand rather than through libspng, which
    // drops a broken eXIf chunk without a word.
    if (device.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return 1;
    for (;;) {
        const QByteArray head = device.read(8);
        if (head.size() < 8)
            return 1;
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        const QByteArray type = head.mid(4);
        if (length > quint32(0x7fffffff) || type == "IDAT" || type == "IEND")
            return 1;
        if (type != "eXIf") {
            // The length counts the data alone, so 4 more bytes pass over the checksum: an IHDR of
            // 13 bytes skips 17.
            if (device.skip(qint64(length) + 4) != qint64(length) + 4)
                return 1;
            continue;
        }
        // Tested before the read, so that a huge declared length is never allocated.
        if (length > chunkLimit)
            return Failure(
                QStringLiteral("its eXIf chunk is larger than %1 MB").arg(chunkLimit >> 20));
        const QByteArray body = device.read(qint64(length) + 4);
        if (body.size() < qint64(length) + 4)
            return Failure(QStringLiteral("its eXIf chunk ends early"));
        // The checksum covers the chunk's type and data but not its length; the stored one is the
        // last 4 bytes of body.
        uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.constData()), 4);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(body.constData()), uInt(length));
        if (quint32(crc) != qFromBigEndian<quint32>(body.constData() + length))
            return Failure(QStringLiteral("its eXIf chunk has a wrong checksum"));
        return ExifOrientation::fromTiff(QByteArrayView(body.constData(), length));
    }
}

} // namespace PngOrientation
