#pragma once

#include <QImage>
#include <QList>
#include <QSize>

// A 32-bit image held in a fraction of its size, for pictures with large
// plain or smoothly changing areas such as the card's template. Each row is
// kept as the runs in which it differs from the row above; rows come in
// bands of 64 whose first row is kept whole, so that any rows unpack
// without those of the bands before. Unpacking costs little more than a
// copy. Copies share the packed data.
class PackedImage
{
public:
    PackedImage() = default;

    // A null result for a null image or one that is not 32 bits a pixel.
    static PackedImage pack(const QImage &image);

    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    qsizetype packedBytes() const { return m_words.size() * qsizetype(sizeof(quint32)); }

    // The rows [first, end), bounded to the image, as an image of their own in
    // the packed image's format; the whole image for (0, height). Null when
    // the range is empty or there is not enough memory.
    QImage rows(int first, int end) const;

private:
    static constexpr int bandRows = 64;

    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
    // Where each band starts in m_words.
    QList<qsizetype> m_bands;
    // Per row, runs of a header (pixels as above << 16 | new pixels) and
    // the new pixels; the first row of a band has no row above.
    QList<quint32> m_words;
};
