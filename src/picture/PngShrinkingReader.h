#pragma once

#include "platform/diagnostics/Result.h"

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Decodes a PNG row by row and shrinks it as the rows arrive: each pixel of
// the result is the average of the picture's pixels it covers (for opaque
// 8-bit colour rows in order, the usual photo, exactly the area it covers,
// partly covered pixels by the part they cover: AreaShrinker). Memory stays
// at a few rows and the result, whatever the picture's size, so pictures of
// hundreds of megapixels show where a full decode would need gigabytes.
// Reads every standard PNG: all colour types and bit depths, colour tables,
// transparency and interlacing; colour profiles and gamma are not applied.
// libspng decodes the rows; a file whose chunks are out of order, whose
// critical chunks have a wrong checksum, or whose pixels name colours beyond
// its colour table is refused.
namespace PngShrinkingReader {

// Pictures wider or higher than this are refused from their header.
constexpr int maxSide = 65535;

// The PNG on device (read from its current position) shrunk to target,
// which must not be larger than the picture; or why it cannot be.
Result<QImage> read(QIODevice &device, QSize target);

} // namespace PngShrinkingReader
