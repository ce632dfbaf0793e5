#pragma once

#include "platform/diagnostics/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSize>

class QIODevice;
class QImageReader;

// What decoding a picture will take, read from its header before anything
// is decoded, and whether it may be decoded at all. Every picture the
// program reads (chosen, dropped, pasted, drawn into a PDF) passes here.
namespace DecodeBudget {

// The most pixels a picture may have, and the longest side: 256 megapixels
// is four times a large phone's photo, and a slot never needs more.
constexpr qint64 maxPixels = qint64(256) * 1024 * 1024;
constexpr int maxSide = 65535;

// The most memory one decode may hold. A progressive JPEG holds all its
// coefficients, two bytes for every sample: a 100-megapixel progressive
// photo (4:2:0) 300 MB, a progressive 16000x16000 grey picture 512 MB,
// and the same in CMYK 2 GB, while a baseline JPEG of any size is decoded a
// row of blocks at a time.
constexpr qint64 maxBytes = qint64(320) * 1024 * 1024;

// The most scans a JPEG may have: libjpeg's progressive script writes 10,
// optimisers some 20 to 60; each scan is a pass over the whole picture.
constexpr int maxScans = 100;

// At or below this many pixels Qt's own PNG decoder reads the whole
// picture (64 MB at most, 128 MB at 16 bits); above it the picture is
// shrunk row by row while it is read, holding a few rows.
constexpr qint64 wholePngPixels = qint64(16) * 1024 * 1024;

// What a header says: the format ("jpeg", "png"; "" for any other format,
// whose size Qt's reader tells), the size, and what the decode will hold.
struct Header
{
    QByteArray format;
    QSize size;
    qint64 heldBytes = 0;       // memory the decoder holds, roughly
    int scans = 0;              // JPEG only
    qint64 codedBytes = -1;     // JPEG only: coded data the file holds; -1: not known
    qint64 leastCodedBytes = 0; // JPEG only: the least its header needs
};

// The header of a JPEG or PNG file in bytes (the whole file for a JPEG:
// its scans are counted), or why it cannot be one. Any other format has
// an empty header: Qt's reader tells its size (see forOtherFormat()).
Result<Header> read(QByteArrayView bytes);
// The same for the file on device, read a piece at a time from its start
// (never held whole); the device is left at its start.
Result<Header> read(QIODevice &device);

// The header of a picture of another format, which Qt decodes whole.
Header forOtherFormat(QByteArray format, QSize size);

// Whether the decode may go ahead; the failure says why not: a side over
// the limit, more pixels than the limit, more memory or scans than the
// budget, or a header that the data behind it cannot fill.
Result<void> allows(const Header &header);

// The header of the picture on device, which reader reads (it tells the
// size of other formats), when allows() lets its decode go ahead: the one
// check for files and pasted bytes alike. The device is left at its start.
Result<Header> checked(QIODevice &device, QImageReader &reader);

} // namespace DecodeBudget
