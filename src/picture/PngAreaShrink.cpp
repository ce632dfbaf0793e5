/*
 * Runs libspng over a PNG held in memory and hands each decoded row straight to an AreaShrinker,
 * so the source picture is never held decoded as a whole; a PNG that cannot be used gives an empty
 * result, with no reason attached.
 */
#include "picture/PngAreaShrink.h"

#include "picture/AreaShrinker.h"

#include <memory>
#include <spng.h>
#include <vector>

namespace PngAreaShrink {

namespace {

using Context = std::unique_ptr<spng_ctx, void (*)(spng_ctx *)>;

// A decoder of the PNG with its header read, or null when it is not the kind
// this shrinks.
Context opaqueDecoder(const QByteArray &png, spng_ihdr *header)
{
    Context ctx(spng_ctx_new(0), spng_ctx_free);
    if (!ctx)
        return ctx;
    // The program's own pictures: no need to verify their checksums.
    spng_set_crc_action(ctx.get(), SPNG_CRC_USE, SPNG_CRC_USE);
    // libspng reads from this memory without copying it, so png has to outlive the context.
    spng_set_png_buffer(ctx.get(), png.constData(), size_t(png.size()));
    spng_trns transparency;
    const bool opaqueKind = spng_get_ihdr(ctx.get(), header) == SPNG_OK && header->bit_depth == 8 &&
                            header->interlace_method == 0 &&
                            header->color_type == SPNG_COLOR_TYPE_TRUECOLOR &&
                            spng_get_trns(ctx.get(), &transparency) != SPNG_OK;
    if (!opaqueKind)
        ctx.reset();
    return ctx;
}

} // namespace

QSize sizeOf(const QByteArray &png)
{
    const Context ctx(spng_ctx_new(0), spng_ctx_free);
    spng_ihdr header{};
    if (!ctx || spng_set_png_buffer(ctx.get(), png.constData(), size_t(png.size())) != SPNG_OK ||
        spng_get_ihdr(ctx.get(), &header) != SPNG_OK)
        return {};
    return QSize(int(header.width), int(header.height));
}

QImage shrink(const QByteArray &png, QSize target, int firstRow, int endRow)
{
    // Zeroed because source is computed before ctx is checked: without a context, nothing fills
    // the header in.
    spng_ihdr header{};
    const Context ctx = opaqueDecoder(png, &header);
    const QSize source(int(header.width), int(header.height));
    if (!ctx || target.isEmpty() || target.width() > source.width() ||
        target.height() > source.height())
        return {};
    // Only sets up decoding row by row, hence no output buffer; the pixels come from
    // spng_decode_row() below.
    if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE) != SPNG_OK)
        return {};
    AreaShrinker shrinker(source, target, firstRow, endRow);
    std::vector<uchar> row(size_t(source.width()) * 3);
    while (!shrinker.isComplete()) {
        const int code = spng_decode_row(ctx.get(), row.data(), row.size());
        if (code != SPNG_OK && code != SPNG_EOI)
            return {};
        // SPNG_EOI comes with the last row, whose pixels are valid, so they are added before the
        // loop ends.
        shrinker.addRgbRow(row.data());
        if (code == SPNG_EOI)
            break;
    }
    return shrinker.result();
}

} // namespace PngAreaShrink
