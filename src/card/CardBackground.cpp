#include "card/CardBackground.h"

#include "picture/AreaShrinker.h"

#include <QImageReader>
#include <QMutex>
#include <QResource>
#include <QtConcurrent>
#include <QtEndian>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace CardBackground {

namespace {

const QString templatePath = QStringLiteral(":/template/Veltra_menu_A4_template.png");

// The template as it is stored in the program: no copy is made.
QByteArray templateBytes()
{
    return QResource(templatePath).uncompressedData();
}

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

// The PNG's width and height from its header chunk; an empty size when the
// bytes are not a PNG.
QSize pngSize(const QByteArray &png)
{
    if (png.size() < 33 || !png.startsWith(QByteArray::fromRawData(pngSignature, 8)) ||
        png.mid(12, 4) != "IHDR")
        return {};
    const auto *header = reinterpret_cast<const uchar *>(png.constData()) + 16;
    const quint32 width = qFromBigEndian<quint32>(header);
    const quint32 height = qFromBigEndian<quint32>(header + 4);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return {};
    return QSize(int(width), int(height));
}

quint8 paeth(int left, int up, int upLeft)
{
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    return quint8(pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
}

// Undoes a row's PNG filter in place; previous is the row above, already
// undone (zeros above the first row). False for an unknown filter.
bool unfilter(uchar filter, uchar *row, const uchar *previous, size_t length, int step)
{
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (size_t i = size_t(step); i < length; ++i)
            row[i] = uchar(row[i] + row[i - size_t(step)]);
        return true;
    case 2:
        for (size_t i = 0; i < length; ++i)
            row[i] = uchar(row[i] + previous[i]);
        return true;
    case 3:
        for (size_t i = 0; i < length; ++i) {
            const int left = i >= size_t(step) ? row[i - size_t(step)] : 0;
            row[i] = uchar(row[i] + ((left + previous[i]) >> 1));
        }
        return true;
    case 4:
        for (size_t i = 0; i < length; ++i) {
            const bool first = i < size_t(step);
            row[i] = uchar(row[i] + paeth(first ? 0 : row[i - size_t(step)], previous[i],
                                          first ? 0 : previous[i - size_t(step)]));
        }
        return true;
    default:
        return false;
    }
}

// Decodes an 8-bit RGB, non-interlaced PNG row by row into the shrinker.
// False when the PNG is of another kind or damaged; the caller then takes
// the general way.
bool shrinkRgbPng(const QByteArray &png, AreaShrinker &shrinker)
{
    const auto *bytes = reinterpret_cast<const uchar *>(png.constData());
    const qsizetype size = png.size();
    const uchar *ihdr = bytes + 16;
    if (ihdr[8] != 8 || ihdr[9] != 2 || ihdr[12] != 0)
        return false;
    const size_t rowBytes = size_t(qFromBigEndian<quint32>(ihdr)) * 3;

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // The template is part of the program: its checksum need not be verified.
    inflateValidate(&stream, 0);
    std::vector<uchar> rows[2] = {std::vector<uchar>(rowBytes + 1),
                                  std::vector<uchar>(rowBytes + 1, 0)};
    size_t filled = 0;
    bool damaged = false;
    for (qsizetype at = 8; at + 12 <= size && !shrinker.isComplete() && !damaged;) {
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        if (length > quint32(size - at - 12))
            break;
        const uchar *data = bytes + at + 8;
        if (std::memcmp(bytes + at + 4, "IDAT", 4) == 0) {
            stream.next_in = const_cast<uchar *>(data);
            stream.avail_in = length;
            while (stream.avail_in > 0 && !shrinker.isComplete()) {
                std::vector<uchar> &row = rows[0];
                stream.next_out = row.data() + filled;
                stream.avail_out = uInt(row.size() - filled);
                const int result = inflate(&stream, Z_NO_FLUSH);
                filled = row.size() - stream.avail_out;
                if (filled == row.size()) {
                    if (!unfilter(row[0], row.data() + 1, rows[1].data() + 1, rowBytes, 3)) {
                        damaged = true;
                        break;
                    }
                    shrinker.addRgbRow(row.data() + 1);
                    std::swap(rows[0], rows[1]);
                    filled = 0;
                }
                if (result != Z_OK) {
                    damaged = result != Z_STREAM_END || !shrinker.isComplete();
                    break;
                }
            }
        }
        at += qsizetype(length) + 12;
    }
    inflateEnd(&stream);
    return !damaged && shrinker.isComplete();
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
        const QSize stored = pngSize(templateBytes());
        return stored.isEmpty() ? QImageReader(templatePath).size() : stored;
    }();
    return size;
}

QImage decode(const Part &part)
{
    const QSize pixels = part.pixels;
    const int first = qBound(0, part.firstRow, pixels.height());
    const int end = qBound(first, part.endRow, pixels.height());
    if (pixels.isEmpty() || end == first)
        return {};
    const QByteArray png = templateBytes();
    const QSize stored = pngSize(png);
    if (!stored.isEmpty() && pixels.width() <= stored.width() &&
        pixels.height() <= stored.height()) {
        AreaShrinker shrinker(stored, pixels, first, end);
        if (shrinkRgbPng(png, shrinker))
            return shrinker.result();
    }
    const QImage whole(templatePath);
    if (whole.isNull())
        return {};
    const QImage scaled = whole.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    return image.isValid() ? image.result() : decode(part);
}

} // namespace CardBackground
