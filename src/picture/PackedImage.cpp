#include "picture/PackedImage.h"

#include "platform/memory/LargeImage.h"

#include <algorithm>
#include <cstring>

// A row is a sequence of runs, each one byte: its kind in the top two bits
// and its length less one in the low six (runs of more than 64 pixels are
// split). A run repeats the pixels of the row above, or the pixel to its
// left, or brings new pixels, which follow it: three bytes each (blue,
// green, red) in an opaque image, four (the whole pixel) otherwise.
namespace {

enum Run : quint8 { AsAbove = 0, AsLeft = 1, New = 2 };
constexpr int maxRun = 64;

struct RowPacker
{
    int pixelBytes;
    // Null: only counts the bytes.
    uchar *out = nullptr;
    qsizetype bytes = 0;

    void put(uchar byte)
    {
        if (out)
            out[bytes] = byte;
        ++bytes;
    }

    void run(Run kind, int length)
    {
        for (; length > 0; length -= maxRun)
            put(uchar(kind << 6 | (std::min(length, maxRun) - 1)));
    }

    void pixels(const quint32 *from, int count)
    {
        while (count > 0) {
            const int length = std::min(count, maxRun);
            put(uchar(New << 6 | (length - 1)));
            for (int i = 0; i < length; ++i) {
                for (int b = 0; b < pixelBytes; ++b)
                    put(uchar(from[i] >> (8 * b)));
            }
            from += length;
            count -= length;
        }
    }

    // One row against the row above (none: the first row of a band).
    void row(const quint32 *row, const quint32 *above, int width)
    {
        int x = 0;
        while (x < width) {
            int n = 0;
            if (above && row[x] == above[x]) {
                while (x + n < width && row[x + n] == above[x + n])
                    ++n;
                run(AsAbove, n);
            } else if (x > 0 && row[x] == row[x - 1]) {
                while (x + n < width && row[x + n] == row[x - 1] &&
                       !(above && row[x + n] == above[x + n]))
                    ++n;
                run(AsLeft, n);
            } else {
                // New until a pixel repeats the one above or the one to its left.
                n = 1;
                while (x + n < width && !(above && row[x + n] == above[x + n]) &&
                       row[x + n] != row[x + n - 1])
                    ++n;
                pixels(row + x, n);
            }
            x += n;
        }
    }
};

bool allOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        if (!std::all_of(row, row + image.width(), [](quint32 p) { return p >> 24 == 0xff; }))
            return false;
    }
    return true;
}

} // namespace

PackedImage PackedImage::pack(const QImage &image)
{
    PackedImage packed;
    if (image.isNull() || image.depth() != 32)
        return packed;
    const int width = image.width();
    const int height = image.height();
    const auto row = [&image](int y) {
        return reinterpret_cast<const quint32 *>(image.constScanLine(y));
    };
    const auto above = [&row](int y) { return y % bandRows ? row(y - 1) : nullptr; };
    RowPacker counter{allOpaque(image) ? 3 : 4};
    // Counted first, so that the bytes are one block of their final size:
    // a growing array would leave its earlier blocks in the allocator.
    for (int y = 0; y < height; ++y)
        counter.row(row(y), above(y), width);
    packed.m_bytes.resize(counter.bytes);
    packed.m_bands.reserve((height + bandRows - 1) / bandRows);
    RowPacker packer{counter.pixelBytes, reinterpret_cast<uchar *>(packed.m_bytes.data())};
    for (int y = 0; y < height; ++y) {
        if (y % bandRows == 0)
            packed.m_bands.append(packer.bytes);
        packer.row(row(y), above(y), width);
    }
    packed.m_pixelBytes = packer.pixelBytes;
    packed.m_size = image.size();
    packed.m_format = image.format();
    return packed;
}

QImage PackedImage::rows(int first, int end) const
{
    first = qBound(0, first, m_size.height());
    end = qBound(first, end, m_size.height());
    if (end == first)
        return {};
    QImage image = LargeImage::make(QSize(m_size.width(), end - first), m_format);
    if (image.isNull())
        return image;
    const int width = m_size.width();
    const quint32 opaque = m_pixelBytes == 3 ? 0xff000000u : 0;
    const auto *in = reinterpret_cast<const uchar *>(m_bytes.constData());
    const int band = first / bandRows;
    qsizetype at = m_bands[band];
    const quint32 *above = nullptr;
    for (int y = band * bandRows; y < end; ++y) {
        // The band's rows before `first` are unpacked into the result's
        // first row, each over the one before.
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y >= first ? y - first : 0));
        for (int x = 0; x < width;) {
            const int kind = in[at] >> 6;
            const int length = (in[at] & (maxRun - 1)) + 1;
            ++at;
            if (kind == AsAbove) {
                if (row != above)
                    std::memcpy(row + x, above + x, size_t(length) * sizeof(quint32));
            } else if (kind == AsLeft) {
                std::fill(row + x, row + x + length, row[x - 1]);
            } else {
                for (int i = 0; i < length; ++i) {
                    quint32 pixel = opaque;
                    for (int b = 0; b < m_pixelBytes; ++b)
                        pixel |= quint32(in[at + b]) << (8 * b);
                    row[x + i] = pixel;
                    at += m_pixelBytes;
                }
            }
            x += length;
        }
        above = row;
    }
    return image;
}
