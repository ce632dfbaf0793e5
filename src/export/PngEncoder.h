#pragma once

#include <QByteArray>

class QImage;

// A standard PNG of exactly the image's pixels; throws a Failure when the
// image is empty or cannot be encoded. Safe to call on any thread.
QByteArray encodePng(const QImage &image);
