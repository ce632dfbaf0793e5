#pragma once

#include "platform/diagnostics/Result.h"

class QIODevice;

// Reads what a PNG's eXIf chunk says of its picture's orientation. Qt's PNG
// decoder leaves it aside, so the program applies it itself, as Qt does for
// JPEG.
namespace PngOrientation {

// The orientation (1 to 8, see ExifOrientation) of the PNG on device, read
// from its current position through the chunks before the picture data; 1
// where there is no eXIf chunk before the picture data, or where the file
// is no PNG (its decoder says what is wrong with it). Fails on a broken
// eXIf chunk.
Result<int> read(QIODevice &device);

} // namespace PngOrientation
