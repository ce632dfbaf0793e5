#include "picture/PackedImage.h"

#include "platform/memory/LargeImage.h"

#include <cstring>

namespace {

constexpr int maxRun = 0xffff;

// Writes one row as runs against the row above (none: all new) to out,
// unless it is null; returns the number of words.
qsizetype packRow(const quint32 *row, const quint32 *above, int width, quint32 *out)
{
    qsizetype words = 0;
    int x = 0;
    while (x < width) {
        int same = 0;
        if (above) {
            while (x + same < width && same < maxRun && row[x + same] == above[x + same])
                ++same;
        }
        int fresh = 0;
        while (x + same + fresh < width && fresh < maxRun &&
               !(above && row[x + same + fresh] == above[x + same + fresh]))
            ++fresh;
        if (out) {
            out[words] = quint32(same) << 16 | quint32(fresh);
            std::memcpy(out + words + 1, row + x + same, size_t(fresh) * sizeof(quint32));
        }
        words += 1 + fresh;
        x += same + fresh;
    }
    return words;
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
    // Counted first, so that the words are one block of their final size:
    // a growing list would leave its earlier blocks in the allocator.
    qsizetype words = 0;
    for (int y = 0; y < height; ++y)
        words += packRow(row(y), above(y), width, nullptr);
    packed.m_words.resize(words);
    packed.m_bands.reserve((height + bandRows - 1) / bandRows);
    quint32 *out = packed.m_words.data();
    for (int y = 0; y < height; ++y) {
        if (y % bandRows == 0)
            packed.m_bands.append(out - packed.m_words.constData());
        out += packRow(row(y), above(y), width, out);
    }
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
    const quint32 *words = m_words.constData();
    const int band = first / bandRows;
    qsizetype at = m_bands[band];
    quint32 *above = nullptr;
    for (int y = band * bandRows; y < end; ++y) {
        // Rows of the band before `first` are unpacked into the first row
        // of the result, each over the one before.
        const bool wanted = y >= first;
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(wanted ? y - first : 0));
        for (int x = 0; x < width;) {
            const int same = int(words[at] >> 16);
            const int fresh = int(words[at] & 0xffff);
            ++at;
            if (same > 0 && row != above)
                std::memcpy(row + x, above + x, size_t(same) * sizeof(quint32));
            x += same;
            std::memcpy(row + x, words + at, size_t(fresh) * sizeof(quint32));
            at += fresh;
            x += fresh;
        }
        above = row;
    }
    return image;
}
