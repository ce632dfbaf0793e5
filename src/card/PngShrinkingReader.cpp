/*
 * Decodes a PNG straight to a smaller size, holding two rows and the running sums rather than the
 * whole picture. read() walks the chunks: IHDR sets up the Shrinker, PLTE and tRNS fill the colour
 * table and transparency, and the first IDAT builds the RowDecoder from them. IDAT bytes are
 * inflated right into the decoder's row buffer; each full row is unfiltered, turned into 8-bit
 * ARGB pixels and added to the Shrinker's sums. Once the last row is in, result() divides the sums
 * into an image.
 */
#include "card/PngShrinkingReader.h"

#include <QIODevice>
#include <QtEndian>

#include <array>
#include <memory>
#include <vector>
#include <zlib.h>

namespace {

struct Header
{
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colourType = 0;
    bool interlaced = false;
};

// A pass's first column and row, and the steps between its columns and between its rows.
struct Pass
{
    int x0, y0, dx, dy;
};

// The Adam7 passes in file order; together they meet each pixel once.
constexpr std::array<Pass, 7> adam7{{{0, 0, 8, 8},
                                     {4, 0, 8, 8},
                                     {0, 4, 4, 8},
                                     {2, 0, 4, 4},
                                     {0, 2, 2, 4},
                                     {1, 0, 2, 2},
                                     {0, 1, 1, 2}}};

int channels(int colourType)
{
    switch (colourType) {
    case 0:
        return 1; // grey
    case 2:
        return 3; // RGB
    case 3:
        return 1; // colour table
    case 4:
        return 2; // grey and alpha
    case 6:
        return 4; // RGBA
    default:
        return 0;
    }
}

// read() turns down a header that fails here, so sample() and to8() can rely on a depth of 1, 2,
// 4, 8 or 16, and channels() on a known colour type.
bool validDepth(int colourType, int depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Averages the picture's pixels into the target's: per target pixel the sums
// of alpha-weighted colour, of alpha, and the count.
class Shrinker
{
public:
    // The target must be no larger than the source in either direction, or some target pixels
    // would receive nothing.
    Shrinker(QSize source, QSize target)
        : m_source(source), m_target(target), m_column(size_t(source.width())),
          m_sums(size_t(target.width()) * size_t(target.height()) * 5, 0)
    {
        // Worked out once, as each row needs it: 10 source columns onto 4 send 0 to 2 to column 0,
        // 3 and 4 to 1, 5 to 7 to 2, 8 and 9 to 3.
        for (int x = 0; x < source.width(); ++x)
            m_column[size_t(x)] = int(qint64(x) * target.width() / source.width());
    }

    // Adds count pixels of source row y, at columns x0, x0 + dx and so on. The sums do not depend
    // on the order of calls, so interlaced passes can add their scattered pixels as they come.
    void add(int y, int x0, int dx, const QRgb *pixels, int count)
    {
        const int ty = int(qint64(y) * m_target.height() / m_source.height());
        quint64 *row = m_sums.data() + size_t(ty) * size_t(m_target.width()) * 5;
        for (int i = 0, x = x0; i < count; ++i, x += dx) {
            const QRgb p = pixels[i];
            const quint64 a = qAlpha(p);
            quint64 *sum = row + size_t(m_column[size_t(x)]) * 5;
            // Weighting by alpha keeps the hidden colour of clear pixels out of the average. A
            // term is at most 255 * 255, and read() keeps both sides below 2^23, so a sum stays
            // below 2^62.
            sum[0] += qRed(p) * a;
            sum[1] += qGreen(p) * a;
            sum[2] += qBlue(p) * a;
            sum[3] += a;
            sum[4] += 1;
        }
    }

    QImage result() const
    {
        QImage image(m_target, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        bool opaque = true;
        const quint64 *sum = m_sums.data();
        for (int y = 0; y < m_target.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < m_target.width(); ++x, sum += 5) {
                const quint64 n = qMax<quint64>(sum[4], 1);
                const auto round = [](quint64 value, quint64 by) {
                    return uint((value + by / 2) / by);
                };
                const uint a = round(sum[3], n);
                opaque = opaque && a == 255;
                // The colour sums carry alpha as a factor of up to 255, so dividing by 255 * n
                // gives the premultiplied colour. One opaque red and one clear pixel sum to 65025
                // and 255: red is (65025 + 255) / 510 = 128, alpha (255 + 1) / 2 = 128. qMin()
                // holds colour at or below alpha, as the premultiplied format demands.
                line[x] = qRgba(qMin(round(sum[0], 255 * n), a), qMin(round(sum[1], 255 * n), a),
                                qMin(round(sum[2], 255 * n), a), a);
            }
        }
        return opaque ? image.convertToFormat(QImage::Format_RGB32) : image;
    }

private:
    QSize m_source;
    QSize m_target;
    std::vector<int> m_column;
    std::vector<quint64> m_sums;
};

// Turns filtered rows of one pass after another into pixels for the shrinker.
class RowDecoder
{
public:
    RowDecoder(const Header &header, const std::vector<QRgb> &palette,
               const QByteArray &transparency, Shrinker &shrinker)
        : m_header(header), m_palette(palette), m_shrinker(shrinker),
          m_bitsPerPixel(channels(header.colourType) * header.depth),
          m_filterStep(qMax(1, m_bitsPerPixel / 8))
    {
        // The key takes two bytes a sample whatever the depth. A colour table picture has no key:
        // read() has put its tRNS into the palette's alpha.
        if (header.colourType == 0 && transparency.size() >= 2) {
            m_hasKey = true;
            m_key[0] = qFromBigEndian<quint16>(transparency.constData());
        } else if (header.colourType == 2 && transparency.size() >= 6) {
            m_hasKey = true;
            for (int i = 0; i < 3; ++i)
                m_key[i] = qFromBigEndian<quint16>(transparency.constData() + 2 * i);
        }
        if (header.interlaced) {
            m_passes.assign(adam7.begin(), adam7.end());
        } else {
            m_passes.push_back({0, 0, 1, 1});
        }
        // nextPass() steps on before it looks, so -1 makes it begin at pass 0. m_passes must be
        // filled by then.
        m_pass = -1;
        nextPass();
    }

    bool done() const { return m_pass >= int(m_passes.size()); }

    // Where the next inflated bytes go, and how many the current row still wants.
    uchar *space() { return m_current.data() + m_filled; }
    size_t wanted() const { return m_current.size() - m_filled; }

    // Takes n more bytes of the current row; returns false on a bad filter.
    bool took(size_t n)
    {
        m_filled += n;
        if (m_filled < m_current.size())
            return true;
        if (!unfilter())
            return false;
        emitRow();
        // The unfiltered row becomes the row above for the next one. This must follow emitRow(),
        // which reads m_current; the old buffer is then overwritten from its start.
        std::swap(m_current, m_previous);
        m_filled = 0;
        if (++m_row >= m_rows)
            nextPass();
        return true;
    }

private:
    void nextPass()
    {
        for (++m_pass; m_pass < int(m_passes.size()); ++m_pass) {
            const Pass &p = m_passes[size_t(m_pass)];
            // Rounded up, so that a partial step still counts: for pass {4, 0, 8, 8} a width of 5
            // gives (5 - 4 + 7) / 8 = 1 column, a width of 4 gives 7 / 8 = 0.
            m_columns = int((qint64(m_header.width) - p.x0 + p.dx - 1) / p.dx);
            m_rows = int((qint64(m_header.height) - p.y0 + p.dy - 1) / p.dy);
            if (m_columns <= 0 || m_rows <= 0)
                continue; // passes without pixels have no rows at all
            // The filter byte, then pixels packed into whole bytes: 10 pixels of 1 bit take 1 + 17
            // / 8 = 3.
            const size_t rowBytes = 1 + (size_t(m_columns) * size_t(m_bitsPerPixel) + 7) / 8;
            m_current.assign(rowBytes, 0);
            // The filters count the row above a pass's first row as zeros.
            m_previous.assign(rowBytes, 0);
            m_pixels.resize(size_t(m_columns));
            m_row = 0;
            m_filled = 0;
            return;
        }
    }

    // Undoes the row's filter in place, from left to right: row[i - step] must hold its final
    // value before row[i] is worked out. Sums wrap at 256 through uchar. False for a filter type
    // above 4.
    bool unfilter()
    {
        uchar *row = m_current.data() + 1;
        const uchar *up = m_previous.data() + 1;
        const size_t n = m_current.size() - 1;
        const size_t step = size_t(m_filterStep);
        switch (m_current[0]) {
        case 0:
            break;
        case 1:
            for (size_t i = step; i < n; ++i)
                row[i] = uchar(row[i] + row[i - step]);
            break;
        case 2:
            for (size_t i = 0; i < n; ++i)
                row[i] = uchar(row[i] + up[i]);
            break;
        case 3:
            // The two neighbours are added as int, so nothing wraps before the halving: 200 and
            // 100 give 150.
            for (size_t i = 0; i < n; ++i)
                row[i] = uchar(row[i] + ((i >= step ? row[i - step] : 0) + up[i]) / 2);
            break;
        case 4:
            for (size_t i = 0; i < n; ++i) {
                const int a = i >= step ? row[i - step] : 0;
                const int b = up[i];
                const int c = i >= step ? up[i - step] : 0;
                // The Paeth filter adds the neighbour nearest to a + b - c, ties going to a, then
                // b. With a = 10, b = 20 and c = 12, p is 18, the distances are 8, 2 and 6, and b
                // is added.
                const int p = a + b - c;
                const int pa = qAbs(p - a), pb = qAbs(p - b), pc = qAbs(p - c);
                row[i] = uchar(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            break;
        default:
            return false;
        }
        return true;
    }

    quint16 sample(const uchar *row, int index) const
    {
        const int depth = m_header.depth;
        if (depth == 8)
            return row[index];
        if (depth == 16)
            return quint16(row[2 * index] << 8 | row[2 * index + 1]);
        // Small samples fill a byte from its high bits. At depth 2, index 5 begins at bit 10, so
        // byte 1 is shifted right by 8 - 2 - 2 = 4 and masked with 3.
        const int bit = index * depth;
        return quint16((row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1));
    }

    uint to8(quint16 value) const
    {
        switch (m_header.depth) {
        case 16:
            return (value * 255u + 32767u) / 65535u;
        case 8:
            return value;
        default:
            // Stretches the range so that the highest value becomes 255: depth 2 gives 0, 85, 170
            // and 255.
            return value * 255u / ((1u << m_header.depth) - 1);
        }
    }

    void emitRow()
    {
        const uchar *row = m_current.data() + 1;
        const int ct = m_header.colourType;
        for (int x = 0; x < m_columns; ++x) {
            QRgb p = 0;
            switch (ct) {
            case 0: {
                const quint16 v = sample(row, x);
                const uint g = to8(v);
                // The key is compared with the raw sample, since 16-bit values 4660 and 4661 both
                // become 18 while just one of them can be the key.
                p = qRgba(int(g), int(g), int(g), m_hasKey && v == m_key[0] ? 0 : 255);
                break;
            }
            case 2: {
                const quint16 r = sample(row, 3 * x), g = sample(row, 3 * x + 1),
                              b = sample(row, 3 * x + 2);
                const bool clear = m_hasKey && r == m_key[0] && g == m_key[1] && b == m_key[2];
                p = qRgba(int(to8(r)), int(to8(g)), int(to8(b)), clear ? 0 : 255);
                break;
            }
            case 3: {
                const quint16 i = sample(row, x);
                p = i < m_palette.size() ? m_palette[i] : qRgba(0, 0, 0, 255);
                break;
            }
            case 4: {
                const uint g = to8(sample(row, 2 * x));
                p = qRgba(int(g), int(g), int(g), int(to8(sample(row, 2 * x + 1))));
                break;
            }
            case 6:
                p = qRgba(int(to8(sample(row, 4 * x))), int(to8(sample(row, 4 * x + 1))),
                          int(to8(sample(row, 4 * x + 2))), int(to8(sample(row, 4 * x + 3))));
                break;
            }
            m_pixels[size_t(x)] = p;
        }
        const Pass &pass = m_passes[size_t(m_pass)];
        m_shrinker.add(pass.y0 + m_row * pass.dy, pass.x0, pass.dx, m_pixels.data(), m_columns);
    }

    // Held by reference: header, palette and shrinker must outlive the decoder.
    const Header &m_header;
    const std::vector<QRgb> &m_palette;
    Shrinker &m_shrinker;
    const int m_bitsPerPixel;
    // Bytes back to the same byte of the pixel on the left: 6 for 16-bit RGB, and 1 for pixels
    // smaller than a byte.
    const int m_filterStep;
    bool m_hasKey = false;
    quint16 m_key[3] = {0, 0, 0};
    std::vector<Pass> m_passes;
    int m_pass = 0;
    int m_columns = 0;
    int m_rows = 0;
    int m_row = 0;
    size_t m_filled = 0;
    std::vector<uchar> m_current;
    std::vector<uchar> m_previous;
    std::vector<QRgb> m_pixels;
};

// A device may hand over less than asked, so this goes on until size bytes are in. A read of 0
// bytes counts as the end, even on a sequential device that is merely waiting for data.
bool readExactly(QIODevice &device, char *data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const qint64 got = device.read(data + done, size - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// Owns the zlib state for one read() and frees it on every way out. Not copyable, as two owners
// would end the same state twice.
class Inflater
{
public:
    Inflater() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~Inflater()
    {
        if (m_ok)
            inflateEnd(&m_stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;
    z_stream *operator->() { return &m_stream; }
    z_stream *get() { return &m_stream; }
    bool ok() const { return m_ok; }

private:
    z_stream m_stream{};
    bool m_ok = false;
};

} // namespace

namespace PngShrinkingReader {

// The target need not keep the aspect ratio. error must not be null; fail() writes to it.
QImage read(QIODevice &device, QSize target, QString *error)
{
    auto fail = [error](const QString &text) {
        *error = text;
        return QImage();
    };
    char signature[8];
    if (!readExactly(device, signature, 8) || QByteArray(signature, 8) != "\x89PNG\r\n\x1a\n")
        return fail(QStringLiteral("not a PNG file"));

    Header header;
    std::vector<QRgb> palette;
    QByteArray transparency;
    std::unique_ptr<Shrinker> shrinker;
    std::unique_ptr<RowDecoder> rows;
    Inflater inflater;
    if (!inflater.ok())
        return fail(QStringLiteral("cannot start decompressing"));
    std::vector<char> input(64 * 1024);
    bool ended = false;

    for (;;) {
        char head[8];
        if (!readExactly(device, head, 8))
            return fail(QStringLiteral("the PNG data ends early"));
        const quint32 length = qFromBigEndian<quint32>(head);
        const QByteArray type(head + 4, 4);
        if (length > 0x7fffffffu)
            return fail(QStringLiteral("damaged PNG chunk"));

        if (type == "IDAT") {
            if (!shrinker)
                return fail(QStringLiteral("PNG picture data before its header"));
            // The colour table and transparency, if any, come before the data.
            if (!rows)
                rows = std::make_unique<RowDecoder>(header, palette, transparency, *shrinker);
            // The IDAT chunks carry one zlib stream cut at arbitrary places, so the inflater and
            // the row position live on from chunk to chunk, and a row may span two.
            for (quint32 left = length; left > 0;) {
                const qint64 part = qMin<qint64>(left, qint64(input.size()));
                if (!readExactly(device, input.data(), part))
                    return fail(QStringLiteral("the PNG data ends early"));
                left -= quint32(part);
                inflater->next_in = reinterpret_cast<Bytef *>(input.data());
                inflater->avail_in = uInt(part);
                while (inflater->avail_in > 0 && !ended) {
                    if (rows->done()) {
                        ended = true; // trailing bytes after the last row are ignored
                        break;
                    }
                    inflater->next_out = rows->space();
                    // Output stops at the end of the current row, so the next row's filter byte
                    // lands at the start of its buffer.
                    inflater->avail_out = uInt(rows->wanted());
                    const int result = inflate(inflater.get(), Z_NO_FLUSH);
                    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                        return fail(QStringLiteral("damaged PNG picture data"));
                    const size_t produced = rows->wanted() - inflater->avail_out;
                    if (!rows->took(produced))
                        return fail(QStringLiteral("damaged PNG row filter"));
                    // Z_OK without output is normal while zlib still gathers input. Z_BUF_ERROR
                    // without output means no progress, and another round would only repeat it.
                    if (result == Z_STREAM_END)
                        ended = true;
                    else if (produced == 0 && result == Z_BUF_ERROR)
                        break;
                }
            }
            if (device.skip(4) != 4) // CRC
                return fail(QStringLiteral("the PNG data ends early"));
            continue;
        }
        if (type == "IEND")
            break;

        // Small chunks are read whole; large ones that are not needed are skipped.
        const bool wanted = type == "IHDR" || type == "PLTE" || type == "tRNS";
        QByteArray data;
        if (wanted) {
            // The largest valid one, a full PLTE, has 768 bytes; the limit keeps a false length
            // from causing a huge allocation.
            if (length > 4096)
                return fail(QStringLiteral("damaged PNG chunk"));
            data.resize(length);
            if (!readExactly(device, data.data(), length))
                return fail(QStringLiteral("the PNG data ends early"));
        } else if (device.skip(length) != length) {
            return fail(QStringLiteral("the PNG data ends early"));
        }
        if (device.skip(4) != 4)
            return fail(QStringLiteral("the PNG data ends early"));

        if (type == "IHDR") {
            if (data.size() != 13)
                return fail(QStringLiteral("damaged PNG header"));
            const auto *d = reinterpret_cast<const uchar *>(data.constData());
            header.width = qFromBigEndian<quint32>(d);
            header.height = qFromBigEndian<quint32>(d + 4);
            header.depth = d[8];
            header.colourType = d[9];
            header.interlaced = d[12] == 1;
            // Sides of at most 8388607 keep a row of 8-byte pixels near 67 MB, within zlib's uInt.
            // Bytes 10 to 12 are the compression, filter and interlace methods.
            if (header.width == 0 || header.height == 0 || header.width > 0x7fffffu ||
                header.height > 0x7fffffu || !validDepth(header.colourType, header.depth) ||
                d[10] != 0 || d[11] != 0 || d[12] > 1)
                return fail(QStringLiteral("unsupported PNG header"));
            const QSize source(int(header.width), int(header.height));
            if (target.isEmpty() || target.width() > source.width() ||
                target.height() > source.height())
                return fail(QStringLiteral("bad target size"));
        } else if (type == "PLTE") {
            palette.clear();
            for (int i = 0; i + 2 < data.size(); i += 3)
                palette.push_back(qRgb(uchar(data[i]), uchar(data[i + 1]), uchar(data[i + 2])));
        } else if (type == "tRNS") {
            transparency = data;
            // Entries past the end of tRNS keep the alpha of 255 that qRgb() gave them. This
            // changes the table as it is now, so PLTE must have come first.
            for (int i = 0; i < data.size() && i < int(palette.size()); ++i)
                palette[size_t(i)] = qRgba(qRed(palette[size_t(i)]), qGreen(palette[size_t(i)]),
                                           qBlue(palette[size_t(i)]), uchar(data[i]));
        }
        if (type == "IHDR")
            shrinker =
                std::make_unique<Shrinker>(QSize(int(header.width), int(header.height)), target);
    }
    // Either no IDAT came or the stream stopped before the last row, and the sums would lack
    // pixels.
    if (!rows || !rows->done())
        return fail(QStringLiteral("the PNG picture data ends early"));
    return shrinker->result();
}

} // namespace PngShrinkingReader
