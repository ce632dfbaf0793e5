#include "picture/PngEncoder.h"

#include "platform/diagnostics/Failure.h"

#include <QImage>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <vector>
#include <zlib.h>

// A PNG of 8 bits per channel: RGB when every pixel is opaque (the card
// always is), RGBA otherwise. Every row uses the Sub filter, which turns the
// card's large flat areas into runs of zeros and costs one subtraction a
// byte; zlib's run-length strategy at level 1 then compresses those runs
// nearly as well as the default settings compress the whole picture, at a
// fraction of the time. Large pictures are split into bands of rows that are
// filtered and compressed on all cores at once and joined into one zlib
// stream the way parallel gzip tools join theirs: every band but the last
// ends on a byte boundary with a sync flush, and the checksums are combined.

namespace {

// Bands smaller than this are not worth a thread.
constexpr qsizetype minimumBandBytes = 512 * 1024;

struct Band
{
    int firstRow = 0;
    int endRow = 0;
    bool last = false;
    QByteArray deflated;
    uLong adler = 1;
    uLong length = 0;
    bool opaque = true;
};

// Writes the filter byte and the Sub-filtered row. The source rows are
// QRgb words (ARGB32, not premultiplied, or any format when opaque).
void filterRow(const QRgb *pixels, int width, bool withAlpha, uchar *out, uint &alphaAnd)
{
    *out++ = 1; // Sub: each byte minus the same channel of the pixel to its left
    uchar pr = 0, pg = 0, pb = 0, pa = 0;
    uint alphas = 0xff;
    for (int x = 0; x < width; ++x) {
        const QRgb p = pixels[x];
        const uchar r = uchar(p >> 16), g = uchar(p >> 8), b = uchar(p), a = uchar(p >> 24);
        alphas &= a;
        *out++ = uchar(r - pr);
        *out++ = uchar(g - pg);
        *out++ = uchar(b - pb);
        if (withAlpha) {
            *out++ = uchar(a - pa);
            pa = a;
        }
        pr = r;
        pg = g;
        pb = b;
    }
    alphaAnd &= alphas;
}

void deflateBand(const QImage &image, bool withAlpha, Band &band)
{
    const int width = image.width();
    const qsizetype rowBytes = 1 + qsizetype(width) * (withAlpha ? 4 : 3);
    std::vector<uchar> filtered(size_t(rowBytes) * size_t(band.endRow - band.firstRow));
    uint alphaAnd = 0xff;
    uchar *out = filtered.data();
    for (int y = band.firstRow; y < band.endRow; ++y, out += rowBytes)
        filterRow(reinterpret_cast<const QRgb *>(image.constScanLine(y)), width, withAlpha, out,
                  alphaAnd);
    // The filler byte of RGB32 is no alpha, whatever it holds.
    band.opaque = alphaAnd == 0xff || image.format() == QImage::Format_RGB32;
    if (!withAlpha && !band.opaque)
        return; // the caller starts again with an alpha channel

    band.length = uLong(filtered.size());
    band.adler = adler32_z(1, filtered.data(), filtered.size());

    z_stream stream{};
    // Raw deflate: the zlib header and checksum are written once for all bands.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK)
        throw Failure(QStringLiteral("PNG encoding failed: cannot start the compression"));
    // The bound leaves no room for the sync flush's marker: add a little.
    band.deflated.resize(qsizetype(deflateBound(&stream, uLong(filtered.size()))) + 64);
    stream.next_in = filtered.data();
    stream.avail_in = uInt(filtered.size());
    stream.next_out = reinterpret_cast<Bytef *>(band.deflated.data());
    stream.avail_out = uInt(band.deflated.size());
    const int result = deflate(&stream, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool complete = band.last
                              ? result == Z_STREAM_END
                              : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    band.deflated.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    if (!complete)
        throw Failure(QStringLiteral("PNG encoding failed: compression error %1").arg(result));
}

// Every band compressed, on the calling thread and on at most threads - 1
// threads of the pool, each taking the next band that nobody has taken.
// How many bands there are does not depend on threads: the bytes do not either.
std::vector<Band> deflateBands(const QImage &image, bool withAlpha, int threads)
{
    const qsizetype rowBytes = 1 + qsizetype(image.width()) * (withAlpha ? 4 : 3);
    const qsizetype total = rowBytes * image.height();
    int count =
        int(qBound(qsizetype(1), total / minimumBandBytes, qsizetype(QThread::idealThreadCount())));
    count = qMin(count, image.height());

    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[size_t(i)].firstRow = int(qint64(image.height()) * i / count);
        bands[size_t(i)].endRow = int(qint64(image.height()) * (i + 1) / count);
    }
    bands.back().last = true;

    std::atomic<size_t> next{0};
    auto work = [&image, withAlpha, &bands, &next] {
        for (size_t i = next++; i < bands.size(); i = next++)
            deflateBand(image, withAlpha, bands[i]);
    };
    QList<QFuture<void>> others;
    for (int i = 1; i < qMin(threads, count); ++i)
        others.append(QtConcurrent::run(work));
    // Waiting for a helper that has not started runs it here (and finds nothing left).
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
        next = bands.size(); // the others stop after their current band
    }
    for (QFuture<void> &other : others) {
        try {
            other.waitForFinished();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return bands;
}

void appendBigEndian(QByteArray &out, quint32 value)
{
    const quint32 big = qToBigEndian(value);
    out.append(reinterpret_cast<const char *>(&big), 4);
}

void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    const auto *covered = reinterpret_cast<const Bytef *>(out.constData() + start);
    appendBigEndian(out, quint32(crc32_z(0, covered, size_t(out.size() - start))));
}

} // namespace

QByteArray encodePng(const QImage &image, int threads)
{
    if (threads <= 0)
        threads = QThread::idealThreadCount();
    if (image.isNull())
        throw Failure(QStringLiteral("Cannot encode an empty picture as PNG"));

    // 32-bit words whose colour bytes are the pixel's own (not premultiplied);
    // an opaque premultiplied pixel already is.
    QImage pixels = image;
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        pixels = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                               : QImage::Format_RGB32);
    }
    bool withAlpha = false;
    std::vector<Band> bands = deflateBands(pixels, withAlpha, threads);
    const bool opaque =
        std::all_of(bands.begin(), bands.end(), [](const Band &b) { return b.opaque; });
    if (!opaque) {
        withAlpha = true;
        if (pixels.format() == QImage::Format_ARGB32_Premultiplied)
            pixels = pixels.convertToFormat(QImage::Format_ARGB32);
        bands = deflateBands(pixels, withAlpha, threads);
    }

    QByteArray header;
    appendBigEndian(header, quint32(image.width()));
    appendBigEndian(header, quint32(image.height()));
    header.append(char(8));                 // bits per channel
    header.append(char(withAlpha ? 6 : 2)); // RGBA or RGB
    header.append(3, char(0));              // deflate, adaptive filters, no interlace

    QByteArray stream;
    qsizetype size = 6;
    for (const Band &band : bands)
        size += band.deflated.size();
    stream.reserve(size);
    stream.append(char(0x78)); // deflate, 32 KiB window
    stream.append(char(0x01)); // fastest level; check bits make 0x7801 a multiple of 31
    uLong adler = 1;
    for (const Band &band : bands) {
        stream.append(band.deflated);
        adler = adler32_combine(adler, band.adler, z_off_t(band.length));
    }
    appendBigEndian(stream, quint32(adler));

    QByteArray png;
    png.reserve(stream.size() + 64);
    png.append("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", stream);
    appendChunk(png, "IEND", QByteArray());
    return png;
}
