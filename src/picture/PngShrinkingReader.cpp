#include "picture/PngShrinkingReader.h"

#include "picture/AreaShrinker.h"
#include "picture/AveragingShrinker.h"
#include "picture/PngChunkOrder.h"

#include <QIODevice>

#include <cstring>
#include <memory>
#include <spng.h>
#include <vector>

namespace {

// Where the columns of each Adam7 pass begin, and their step.
constexpr int adam7X0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int adam7DX[7] = {8, 8, 4, 4, 2, 2, 1};

// Ancillary chunks libspng keeps (text, colour profile, Exif): at most this
// much each, and all together.
constexpr size_t chunkLimit = size_t(16) << 20;
constexpr size_t chunkCacheLimit = size_t(64) << 20;

// The file as libspng reads it: every byte passes the chunk order check.
struct Source
{
    QIODevice &device;
    PngChunkOrder order;
    bool readError = false;
};

int readSource(spng_ctx *, void *user, void *destination, size_t length)
{
    auto *source = static_cast<Source *>(user);
    char *out = static_cast<char *>(destination);
    for (size_t done = 0; done < length;) {
        const qint64 got = source->device.read(out + done, qint64(length - done));
        if (got < 0)
            source->readError = true;
        if (got <= 0)
            return got < 0 ? SPNG_IO_ERROR : SPNG_IO_EOF;
        done += size_t(got);
    }
    return source->order.take(reinterpret_cast<const uchar *>(out), qint64(length)) ? 0
                                                                                    : SPNG_IO_ERROR;
}

QString reason(int code, const Source &source)
{
    if (!source.order.error().isEmpty())
        return source.order.error();
    if (source.readError)
        return source.device.errorString();
    switch (code) {
    case SPNG_IO_EOF:
        return QStringLiteral("the PNG data ends early");
    case SPNG_EIDAT_TOO_SHORT:
        return QStringLiteral("the PNG picture data ends early");
    case SPNG_ESIGNATURE:
        return QStringLiteral("not a PNG file");
    case SPNG_EMEM:
        return QStringLiteral("not enough memory to read the PNG");
    case SPNG_EUSER_WIDTH:
    case SPNG_EUSER_HEIGHT:
        return QStringLiteral("the PNG is more than %1 pixels wide or high")
            .arg(PngShrinkingReader::maxSide);
    default:
        return QStringLiteral("damaged PNG file (%1)").arg(QString::fromUtf8(spng_strerror(code)));
    }
}

// How libspng hands over the rows: 8-bit RGB, 8-bit or 16-bit RGBA with the
// transparency applied, or, for colour table pictures, the indices as stored.
enum class Layout { Rgb8, Rgba8, Rgba16, Indices };

Layout layoutOf(spng_ctx *ctx, const spng_ihdr &header)
{
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED)
        return Layout::Indices;
    if (header.bit_depth == 16)
        return Layout::Rgba16;
    spng_trns transparency;
    if (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR &&
        spng_get_trns(ctx, &transparency) != SPNG_OK)
        return Layout::Rgb8;
    return Layout::Rgba8;
}

int formatOf(Layout layout)
{
    switch (layout) {
    case Layout::Rgb8:
        return SPNG_FMT_RGB8;
    case Layout::Rgba8:
        return SPNG_FMT_RGBA8;
    case Layout::Rgba16:
        return SPNG_FMT_RGBA16;
    case Layout::Indices:
        return SPNG_FMT_PNG;
    }
    return SPNG_FMT_RGBA8;
}

// The colour table with its transparency, as pixels.
std::vector<QRgb> colourTable(spng_ctx *ctx)
{
    std::vector<QRgb> table;
    spng_plte palette;
    if (spng_get_plte(ctx, &palette) != SPNG_OK)
        return table;
    spng_trns transparency{};
    if (spng_get_trns(ctx, &transparency) != SPNG_OK)
        transparency.n_type3_entries = 0;
    for (uint32_t i = 0; i < palette.n_entries && i < 256; ++i) {
        const spng_plte_entry &e = palette.entries[i];
        const int alpha = i < transparency.n_type3_entries ? transparency.type3_alpha[i] : 255;
        table.push_back(qRgba(e.red, e.green, e.blue, alpha));
    }
    return table;
}

// Turns a decoded row of count pixels into QRgb; false on a colour index
// beyond the table.
bool toPixels(Layout layout, int depth, const std::vector<QRgb> &table, const uchar *row, int count,
              QRgb *pixels)
{
    switch (layout) {
    case Layout::Rgb8:
        for (int i = 0; i < count; ++i, row += 3)
            pixels[i] = qRgb(row[0], row[1], row[2]);
        return true;
    case Layout::Rgba8:
        for (int i = 0; i < count; ++i, row += 4)
            pixels[i] = qRgba(row[0], row[1], row[2], row[3]);
        return true;
    case Layout::Rgba16: {
        const auto to8 = [](quint16 v) { return int((v * 255u + 32767u) / 65535u); };
        quint16 s[4];
        for (int i = 0; i < count; ++i, row += 8) {
            memcpy(s, row, sizeof s);
            pixels[i] = qRgba(to8(s[0]), to8(s[1]), to8(s[2]), to8(s[3]));
        }
        return true;
    }
    case Layout::Indices:
        for (int i = 0; i < count; ++i) {
            const int bit = i * depth;
            const uint index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
            if (index >= table.size())
                return false;
            pixels[i] = table[index];
        }
        return true;
    }
    return false;
}

// Opaque 8-bit colour rows in order, the usual photo: each pixel of the
// result is the exact average of the area it covers, as Qt's smooth scaling
// gives and the card's template gets.
Result<QImage> shrinkOpaqueRows(spng_ctx *ctx, const Source &source, QSize size, QSize target)
{
    AreaShrinker shrinker(size, target);
    std::vector<uchar> row(size_t(size.width()) * 3);
    for (int code = SPNG_OK; code != SPNG_EOI;) {
        code = spng_decode_row(ctx, row.data(), row.size());
        if (code != SPNG_OK && code != SPNG_EOI)
            return Failure(reason(code, source));
        shrinker.addRgbRow(row.data());
    }
    if (const int code = spng_decode_chunks(ctx))
        return Failure(reason(code, source));
    const QImage shrunk = shrinker.result();
    if (shrunk.isNull())
        return Failure(reason(SPNG_EMEM, source));
    return shrunk;
}

} // namespace

namespace PngShrinkingReader {

Result<QImage> read(QIODevice &device, QSize target)
{
    Source source{device, {}};
    const std::unique_ptr<spng_ctx, void (*)(spng_ctx *)> owner(spng_ctx_new(0), spng_ctx_free);
    spng_ctx *ctx = owner.get();
    const auto fail = [&](int code) { return Failure(reason(code, source)); };
    if (!ctx)
        return fail(SPNG_EMEM);
    spng_set_png_stream(ctx, readSource, &source);
    spng_set_image_limits(ctx, maxSide, maxSide);
    spng_set_chunk_limits(ctx, chunkLimit, chunkCacheLimit);

    spng_ihdr header;
    if (const int code = spng_get_ihdr(ctx, &header))
        return fail(code);
    const QSize size(int(header.width), int(header.height));
    if (target.isEmpty() || target.width() > size.width() || target.height() > size.height())
        return Failure(QStringLiteral("bad target size"));
    const Layout layout = layoutOf(ctx, header);
    if (const int code = spng_decode_image(ctx, nullptr, 0, formatOf(layout),
                                           SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE))
        return fail(code);
    if (layout == Layout::Rgb8 && header.interlace_method == 0)
        return shrinkOpaqueRows(ctx, source, size, target);
    // The chunks before the data are read now: the table is complete.
    const std::vector<QRgb> table =
        layout == Layout::Indices ? colourTable(ctx) : std::vector<QRgb>();

    AveragingShrinker shrinker(size, target);
    std::vector<uchar> row(size_t(header.width) * 8);
    std::vector<QRgb> pixels(header.width);
    for (int code = SPNG_OK; code != SPNG_EOI;) {
        spng_row_info info;
        if (const int found = spng_get_row_info(ctx, &info))
            return fail(found);
        // A picture without interlacing is read as Adam7's last pass: every column.
        const int pass = header.interlace_method ? info.pass : 6;
        const int x0 = adam7X0[pass], dx = adam7DX[pass];
        const int count = int((qint64(header.width) - x0 + dx - 1) / dx);
        code = spng_decode_scanline(ctx, row.data(), row.size());
        if (code != SPNG_OK && code != SPNG_EOI)
            return fail(code);
        if (!toPixels(layout, header.bit_depth, table, row.data(), count, pixels.data()))
            return Failure(QStringLiteral("the PNG's pixels name colours beyond its colour table "
                                          "of %1")
                               .arg(table.size()));
        shrinker.add(int(info.row_num), x0, dx, pixels.data(), count);
    }
    // The chunks after the data, up to IEND, are checked too.
    if (const int code = spng_decode_chunks(ctx))
        return fail(code);
    const QImage shrunk = shrinker.result();
    if (shrunk.isNull())
        return Failure(reason(SPNG_EMEM, source));
    return shrunk;
}

} // namespace PngShrinkingReader
