#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

// A 32-bit image held in a fraction of its size, for pictures with large
// plain or smoothly changing areas such as the card's template (a twentieth
// of it). Each row is kept as runs of pixels as in the row above, as the
// pixel to their left, or new; rows come in bands of 64 whose first row has
// no row above, so that any rows unpack without those of the bands before.
// Unpacking costs little more than a copy. Copies share the packed data.
class PackedImage
{
public:
    PackedImage() = default;

    // A null result for a null image or one that is not 32 bits a pixel.
    static PackedImage pack(const QImage &image);

    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    qsizetype packedBytes() const { return m_bytes.size(); }

    // The rows [first, end), bounded to the image, as an image of their own in
    // the packed image's format; the whole image for (0, height). Null when
    // the range is empty or there is not enough memory.
    QImage rows(int first, int end) const;

private:
    static constexpr int bandRows = 64;

    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    // Bytes a new pixel takes: 3 when the image is opaque.
    int m_pixelBytes = 4;
    // Where each band starts in m_bytes.
    QList<qsizetype> m_bands;
    QByteArray m_bytes;
};
