#pragma once

#include "platform/diagnostics/Result.h"

#include <QByteArrayView>
#include <QImage>

// The orientation Exif gives a picture: 1 to 8, as in TIFF (1 is upright as
// stored, 6 turned a quarter clockwise, 8 a quarter anticlockwise, the even
// ones 2 to 8 with a mirror image among them).
namespace ExifOrientation {

// The orientation in an Exif block as a PNG's eXIf chunk holds it (a TIFF
// header, then the first directory); 1 where it names none. Fails on a block
// that is no TIFF structure, ends inside what it declares, or names an
// orientation beyond 1 to 8.
Result<int> fromTiff(QByteArrayView tiff);

// Whether the picture stands on its side as stored: its width is its height
// once upright.
bool isTurned(int orientation);

// The stored picture made upright.
QImage upright(const QImage &stored, int orientation);

} // namespace ExifOrientation
