#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>

// JPEG files for the tests: written by Qt, with their frame header changed
// afterwards, or put together marker by marker (headers only, not meant to
// decode).
namespace JpegFixtures {

inline QByteArray be16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xff)) + char(v & 0xff);
}

// A marker segment: FF, the marker, the length, the payload.
inline QByteArray segment(uchar marker, const QByteArray &payload)
{
    return QByteArray(1, char(0xff)) + char(marker) + be16(int(payload.size()) + 2) + payload;
}

// A frame header of marker (C0 baseline, C2 progressive, ...) with one
// component per sampling pair ("hv", e.g. 0x22 for 2x2).
inline QByteArray frameHeader(uchar marker, QSize size, const QList<uchar> &sampling)
{
    QByteArray payload(1, char(8));
    payload += be16(size.height()) + be16(size.width()) + char(sampling.size());
    for (int i = 0; i < sampling.size(); ++i)
        payload += QByteArray(1, char(i + 1)) + char(sampling[i]) + char(0);
    return segment(marker, payload);
}

// A scan header for count components, followed by coded bytes.
inline QByteArray scan(int count, const QByteArray &coded)
{
    QByteArray payload(1, char(count));
    for (int i = 0; i < count; ++i)
        payload += QByteArray(1, char(i + 1)) + char(0);
    payload += QByteArray("\x00\x3f\x00", 3);
    return segment(0xda, payload) + coded;
}

inline QByteArray soi()
{
    return QByteArray("\xff\xd8", 2);
}

inline QByteArray eoi()
{
    return QByteArray("\xff\xd9", 2);
}

// The picture as Qt writes it, baseline or progressive.
inline QByteArray written(const QImage &image, bool progressive, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(image) ? bytes : QByteArray();
}

// The same file, its frame header declaring another size.
inline QByteArray declaring(QByteArray jpeg, QSize size)
{
    for (int at = 2; at + 9 < jpeg.size();) {
        const uchar marker = uchar(jpeg[at + 1]);
        if (marker == 0xc0 || marker == 0xc1 || marker == 0xc2) {
            jpeg.replace(at + 5, 2, be16(size.height()));
            jpeg.replace(at + 7, 2, be16(size.width()));
            return jpeg;
        }
        at += 2 + ((uchar(jpeg[at + 2]) << 8) | uchar(jpeg[at + 3]));
    }
    return {};
}

// A bomb: a tiny progressive picture (grey, or colour at 4:2:0) whose
// header declares size; a few hundred bytes.
inline QByteArray bomb(QSize size, bool grey)
{
    QImage tiny(16, 16, grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    tiny.fill(grey ? QColor(128, 128, 128) : QColor(200, 60, 30));
    return declaring(written(tiny, true, 50), size);
}

} // namespace JpegFixtures
