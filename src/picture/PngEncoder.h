#pragma once

#include <QByteArray>

class QImage;

// A standard PNG of exactly the image's pixels (8 bits per channel, RGB when
// the image is opaque); large images are compressed in bands, on up to
// threads cores at once (0: all of them). The bytes are the same whatever
// threads is. Throws a Failure when the image is empty or cannot be
// encoded. Safe to call on any thread, including a thread of the global pool.
QByteArray encodePng(const QImage &image, int threads = 0);
