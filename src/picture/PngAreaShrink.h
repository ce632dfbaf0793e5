#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// An opaque PNG in memory (8-bit RGB, not interlaced, no transparency), shrunk while libspng
// decodes it row by row: each pixel of the result is the average of the area it covers
// (AreaShrinker). Only the rows [firstRow, endRow) of the result are made, and decoding stops after
// the last picture row they need. For the program's own pictures: their
// checksums are not verified.
namespace PngAreaShrink {

// The size a PNG's header gives (of any kind), or an empty size.
QSize sizeOf(const QByteArray &png);

// The rows [firstRow, endRow) of the PNG shrunk to target (no larger than
// the PNG); endRow -1 for all. A null image when the PNG is not of that kind
// or is damaged.
QImage shrink(const QByteArray &png, QSize target, int firstRow = 0, int endRow = -1);

} // namespace PngAreaShrink
