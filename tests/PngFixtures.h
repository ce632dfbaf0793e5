/*
 * Builds PNG files from raw samples, and takes finished ones apart so that a test can change their
 * chunks. write() asks a callback for each pixel, packs the samples into a row, filters it against
 * the row above and feeds it to one zlib stream, whose output leaves as IDAT chunks whenever
 * enough has gathered. Chunks pass through appendChunk(), which supplies length and CRC.
 * difference() compares two decoded pictures.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <zlib.h>

// PNG files written byte by byte for the tests: any colour type and depth,
// interlaced or not, every row with another filter, and pictures far larger
// than memory would hold whole (rows are made and compressed one by one).
namespace PngFixtures {

struct Format
{
    int colourType = 2; // 0 grey, 2 RGB, 3 colour table, 4 grey+alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
};

inline void appendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    // The length counts the data alone, while the CRC below covers type and data but not the
    // length. Both are stored big-endian.
    const quint32 length = qToBigEndian(quint32(data.size()));
    out.append(reinterpret_cast<const char *>(&length), 4);
    QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    const quint32 crc = qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    out.append(reinterpret_cast<const char *>(&crc), 4);
}

using Chunks = QList<QPair<QByteArray, QByteArray>>; // type and data, in file order

// The chunks of a PNG file (of a well-formed one: no checks).
inline Chunks chunksOf(const QByteArray &png)
{
    Chunks chunks;
    // Starts after the 8-byte signature. A chunk takes 12 bytes besides its data (length, type,
    // CRC), so an IHDR with 13 bytes of data at 8 puts the next chunk at 33. An empty IEND of
    // exactly 12 bytes is still read.
    for (qsizetype at = 8; at + 12 <= png.size();) {
        const qsizetype length = qFromBigEndian<quint32>(png.constData() + at);
        chunks.append({png.mid(at + 4, 4), png.mid(at + 8, length)});
        at += 12 + length;
    }
    return chunks;
}

// A PNG file of these chunks, each with its right CRC.
inline QByteArray assembled(const Chunks &chunks)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    for (const auto &[type, data] : chunks)
        appendChunk(png, type.constData(), data);
    return png;
}

inline QByteArray header(quint32 width, quint32 height, const Format &f)
{
    QByteArray ihdr;
    const quint32 w = qToBigEndian(width), h = qToBigEndian(height);
    ihdr.append(reinterpret_cast<const char *>(&w), 4);
    ihdr.append(reinterpret_cast<const char *>(&h), 4);
    ihdr.append(char(f.depth));
    ihdr.append(char(f.colourType));
    // Compression and filter method, for both of which PNG defines only 0.
    ihdr.append(char(0));
    ihdr.append(char(0));
    ihdr.append(char(f.interlaced ? 1 : 0));
    return ihdr;
}

inline int channels(int colourType)
{
    return colourType == 2 ? 3 : colourType == 4 ? 2 : colourType == 6 ? 4 : 1;
}

// The raw samples of a pixel, each 0..(2^depth - 1); for a colour table the index.
using Samples = std::function<void(int x, int y, quint16 *samples)>;

// Applies a PNG filter to one raw row (filter byte first) against the row above.
inline QByteArray filtered(int type, const QByteArray &raw, const QByteArray &above, int step)
{
    QByteArray out(raw.size() + 1, '\0');
    out[0] = char(type);
    for (int i = 0; i < raw.size(); ++i) {
        // a is the byte one pixel to the left, b the one above, c the one above left. Left of the
        // first pixel they count as 0.
        const int a = i >= step ? uchar(raw[i - step]) : 0;
        const int b = uchar(above[i]);
        const int c = i >= step ? uchar(above[i - step]) : 0;
        int predictor = 0;
        switch (type) {
        case 1:
            predictor = a;
            break;
        case 2:
            predictor = b;
            break;
        case 3:
            predictor = (a + b) / 2;
            break;
        case 4: {
            // Paeth: takes whichever neighbour is nearest to a + b - c, ties going to a, then b.
            // For a 50, b 60, c 50 the estimate is 60, so b is chosen.
            const int p = a + b - c, pa = qAbs(p - a), pb = qAbs(p - b), pc = qAbs(p - c);
            predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            break;
        }
        default:
            break;
        }
        // Wraps modulo 256: raw 3 with predictor 5 is stored as 254, and a decoder adding 5 gets 3
        // again.
        out[i + 1] = char(uchar(raw[i]) - predictor);
    }
    return out;
}

// The largest difference of any channel between two pictures of the same
// size, compared premultiplied.
inline int difference(const QImage &a, const QImage &b)
{
    // Premultiplied, fully transparent pixels are equal whatever colour they carried.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)),
                              qAbs(qBlue(p) - qBlue(q)), qAbs(qAlpha(p) - qAlpha(q))});
        }
    }
    return worst;
}

// Writes the PNG to path; extra chunks (PLTE, tRNS) go before the data.
inline bool write(const QString &path, quint32 width, quint32 height, const Format &f,
                  const Samples &samples, const QList<QPair<QByteArray, QByteArray>> &extra = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray head("\x89PNG\r\n\x1a\n", 8);
    appendChunk(head, "IHDR", header(width, height, f));
    for (const auto &[type, data] : extra)
        appendChunk(head, type.constData(), data);
    file.write(head);

    z_stream z{};
    deflateInit(&z, 1);
    QByteArray compressed;
    auto flush = [&](const QByteArray &in, bool last) {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        char buffer[65536];
        // A completely filled buffer may mean that deflate has more to give, so it is called again
        // until some room is left. By then all the input is used, and the caller's row may go.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(buffer, int(sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        // The zlib stream may be cut between IDAT chunks at any byte, so a chunk is written once
        // more than 1 MiB has gathered, and at the end.
        if (compressed.size() > (1 << 20) || last) {
            QByteArray chunk;
            appendChunk(chunk, "IDAT", compressed);
            file.write(chunk);
            compressed.clear();
        }
    };

    const int bits = channels(f.colourType) * f.depth;
    // Filters work on whole bytes: RGB at depth 8 gives a step of 3, and 1-bit grey, with eight
    // pixels to a byte, still gives 1.
    const int step = qMax(1, bits / 8);
    struct Pass
    {
        int x0, y0, dx, dy;
    };
    // The seven Adam7 passes as first column, first row and the steps between them. Without
    // interlacing, one pass covers every pixel.
    const QList<Pass> passes =
        f.interlaced ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                     : QList<Pass>{{0, 0, 1, 1}};
    quint16 s[4];
    int rowNumber = 0;
    for (const Pass &p : passes) {
        // Rounds up to count the columns x0, x0 + dx, ... below the width. In the second pass a
        // width of 5 gives 1 and a width of 4 gives 0; such an empty pass adds no rows to the
        // stream.
        const qint64 columns = (qint64(width) - p.x0 + p.dx - 1) / p.dx;
        const qint64 rows = (qint64(height) - p.y0 + p.dy - 1) / p.dy;
        if (columns <= 0 || rows <= 0)
            continue;
        const int rowBytes = int((columns * bits + 7) / 8);
        // Each pass is filtered as a picture of its own, so its first row has zeros above it.
        QByteArray above(rowBytes, '\0');
        for (qint64 r = 0; r < rows; ++r) {
            QByteArray raw(rowBytes, '\0');
            for (qint64 c = 0; c < columns; ++c) {
                // The callback gets coordinates in the full picture, out of raster order when
                // interlaced. It must set every channel, as s keeps the values of the pixel
                // before.
                samples(int(p.x0 + c * p.dx), int(p.y0 + r * p.dy), s);
                for (int k = 0; k < channels(f.colourType); ++k) {
                    const qint64 index = c * channels(f.colourType) + k;
                    if (f.depth == 16) {
                        raw[int(2 * index)] = char(s[k] >> 8);
                        raw[int(2 * index + 1)] = char(s[k] & 0xff);
                    } else if (f.depth == 8) {
                        raw[int(index)] = char(s[k]);
                    } else {
                        // The leftmost sample takes the highest bits: at depth 2, sample 1 starts
                        // at bit 2 and is shifted left by 4. A sample too large for the depth
                        // would spill into its neighbours.
                        const qint64 bit = index * f.depth;
                        raw[int(bit / 8)] =
                            char(uchar(raw[int(bit / 8)]) | (s[k] << (8 - f.depth - bit % 8)));
                    }
                }
            }
            // The row number runs on across passes, so the five filter types keep taking turns.
            // The next row is filtered against the raw row, not the filtered one.
            flush(filtered(rowNumber++ % 5, raw, above, step), false);
            above = raw;
        }
    }
    // Empty input with the last flag ends the zlib stream and writes out what is left, however
    // small.
    flush(QByteArray(), true);
    deflateEnd(&z);
    QByteArray end;
    appendChunk(end, "IEND", QByteArray());
    file.write(end);
    return file.error() == QFile::NoError;
}

} // namespace PngFixtures
