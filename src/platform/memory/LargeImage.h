#pragma once

#include <QImage>
#include <QSize>

// A blank image for a large picture. Where the system allows it:
// - from 1 MiB up its memory is mapped for it alone, so that it goes back
//   to the system when the image is freed (the allocator keeps large blocks
//   it has reused, and a picture held briefly would stay in the program's
//   memory for good);
// - from 2 MiB up that memory comes in pages of 2 MiB, so that painting it
//   the first time costs a handful of page faults instead of one for every
//   4 KiB (thousands, a third of an export's time at ratio 2).
// Its pixels are not set. A null image when there is not enough memory, as
// QImage's own constructor gives.
namespace LargeImage {

QImage make(QSize size, QImage::Format format);

} // namespace LargeImage
