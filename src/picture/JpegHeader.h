#pragma once

#include <QByteArrayView>
#include <QList>
#include <QSize>
#include <QString>

class QIODevice;

// What a JPEG file's markers say of the decode it asks for, read without
// decoding: the frame header (kind, size, components and their sampling),
// and how many scans follow and how many bytes of coded data they hold.
// Walks the whole file, marker segment by marker segment, looking through
// the coded data for the next marker; a file that ends early is read as far
// as it goes.
namespace JpegHeader {

struct Component
{
    int horizontal = 1; // sampling factors, 1 to 4
    int vertical = 1;
};

struct Frame
{
    QSize size;
    bool progressive = false;
    bool arithmetic = false; // arithmetic coding: no lower bound on the data
    QList<Component> components;
    int scans = 0;               // SOS segments
    int firstScanComponents = 0; // components in the first scan (0: no scan)
    qint64 codedBytes = 0;       // bytes of coded data after all the scans' headers
};

struct Reading
{
    Frame frame;
    QString error; // why there is no frame to go by; "" when there is one
};

// Whether the bytes start as a JPEG file does (FF D8 FF).
bool looksLikeJpeg(QByteArrayView bytes);

// The frame of the JPEG in bytes; only looksLikeJpeg() files are read.
Reading read(QByteArrayView bytes);
// The same for the file on device, read from its start a piece at a time;
// where it is left is undefined.
Reading read(QIODevice &device);

// What libjpeg holds of the frame's coefficients while it decodes: all of
// them (64 two-byte values per 8x8 block of every component) when the
// picture comes in more than one scan, as a progressive one does; none
// otherwise, a row of blocks at a time being decoded and dropped.
qint64 coefficientBytes(const Frame &frame);

// The least number of bytes of coded data that can hold the frame's
// blocks: every block takes at least one bit of Huffman code (its DC
// value) in some scan. 0 for arithmetic coding, which has no such bound.
qint64 leastCodedBytes(const Frame &frame);

} // namespace JpegHeader
