#pragma once

#include <QImage>
#include <QSize>

// A blank image for a large picture that is painted at once, such as a
// capture of the card: where the system allows it, its memory comes in
// pages of 2 MiB, so that painting it the first time costs a handful of page
// faults instead of one for every 4 KiB (thousands, a third of an export's
// time at ratio 2). Its pixels are not set. A null image when there is not
// enough memory, as QImage's own constructor gives.
namespace LargeImage {

QImage make(QSize size, QImage::Format format);

} // namespace LargeImage
