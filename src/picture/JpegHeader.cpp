#include "picture/JpegHeader.h"

#include <QIODevice>

#include <cstring>

namespace JpegHeader {

namespace {

constexpr uchar soi = 0xd8, eoi = 0xd9, sos = 0xda;

bool isFrameHeader(uchar marker)
{
    // SOF0 to SOF15, but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool standsAlone(uchar marker)
{
    // RST0 to RST7, TEM: no length follows.
    return (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01;
}

int be16(QByteArrayView bytes, qsizetype at)
{
    return (uchar(bytes[at]) << 8) | uchar(bytes[at + 1]);
}

// The file's bytes, a window at a time: a file is read in pieces, never
// held whole, and only where the walk goes.
class Source
{
public:
    explicit Source(QByteArrayView whole) : m_window(whole), m_size(whole.size()) {}
    explicit Source(QIODevice &device) : m_device(&device), m_size(device.size()) {}

    qint64 size() const { return m_size; }

    // The bytes from at to the end of the window that holds it; empty past
    // the end.
    QByteArrayView from(qint64 at)
    {
        if (at >= m_start && at < m_start + m_window.size())
            return m_window.sliced(at - m_start);
        if (!m_device || at >= m_size || !m_device->seek(at))
            return {};
        m_buffer = m_device->read(windowSize);
        m_window = m_buffer;
        m_start = at;
        return m_window;
    }

    // The byte at at, or -1 past the end.
    int byte(qint64 at)
    {
        const QByteArrayView rest = from(at);
        return rest.isEmpty() ? -1 : uchar(rest[0]);
    }

    // Up to count bytes from at.
    QByteArray bytes(qint64 at, qint64 count)
    {
        QByteArray out;
        while (count > 0) {
            const QByteArrayView rest = from(at);
            if (rest.isEmpty())
                break;
            const qsizetype taken = qsizetype(qMin<qint64>(count, rest.size()));
            out.append(rest.first(taken));
            at += taken;
            count -= taken;
        }
        return out;
    }

private:
    static constexpr qint64 windowSize = 64 * 1024;
    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    QByteArrayView m_window;
    qint64 m_start = 0;
    qint64 m_size = 0;
};

QString frameError(uchar marker, QByteArrayView segment, Frame &frame)
{
    if (segment.size() < 6)
        return QStringLiteral("its frame header is cut short");
    const int height = be16(segment, 1);
    const int width = be16(segment, 3);
    const int count = uchar(segment[5]);
    if (count < 1 || segment.size() < 6 + 3 * count)
        return QStringLiteral("its frame header is cut short");
    frame.size = QSize(width, height);
    frame.progressive = marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
    frame.arithmetic = marker >= 0xc9;
    for (int i = 0; i < count; ++i) {
        const uchar sampling = uchar(segment[6 + 3 * i + 1]);
        const Component component{sampling >> 4, sampling & 0x0f};
        if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 ||
            component.vertical > 4)
            return QStringLiteral("its frame header has sampling factors beyond 1 to 4");
        frame.components.append(component);
    }
    if (width == 0 || height == 0)
        return QStringLiteral("its frame header declares %1x%2 pixels").arg(width).arg(height);
    return {};
}

// The end of the coded data that starts at from: the next marker that is
// no restart marker, or the end of the bytes.
qint64 endOfCodedData(Source &source, qint64 from)
{
    for (qint64 at = from;;) {
        const QByteArrayView rest = source.from(at);
        if (rest.isEmpty())
            return source.size();
        const void *found = memchr(rest.data(), 0xff, size_t(rest.size()));
        if (!found) {
            at += rest.size();
            continue;
        }
        at += static_cast<const char *>(found) - rest.data();
        const int next = source.byte(at + 1);
        if (next < 0)
            return source.size();
        // FF 00 is a coded FF, FF D0 to D7 a restart; FF FF a fill byte.
        if (next != 0x00 && !(next >= 0xd0 && next <= 0xd7) && next != 0xff)
            return at;
        ++at;
    }
}

struct BlockCount
{
    qint64 blocksWide;
    qint64 blocksHigh;
};

BlockCount blocksOf(const Frame &frame, const Component &component)
{
    int maxH = 1, maxV = 1;
    for (const Component &c : frame.components) {
        maxH = qMax(maxH, c.horizontal);
        maxV = qMax(maxV, c.vertical);
    }
    const qint64 width = (qint64(frame.size.width()) * component.horizontal + maxH - 1) / maxH;
    const qint64 height = (qint64(frame.size.height()) * component.vertical + maxV - 1) / maxV;
    return {(width + 7) / 8, (height + 7) / 8};
}

qint64 roundedUp(qint64 value, int step)
{
    return (value + step - 1) / step * step;
}

} // namespace

bool looksLikeJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xff && uchar(bytes[1]) == soi &&
           uchar(bytes[2]) == 0xff;
}

namespace {

Reading readFrom(Source &source)
{
    Reading reading;
    Frame &frame = reading.frame;
    if (!looksLikeJpeg(source.bytes(0, 3))) {
        reading.error = QStringLiteral("it is no JPEG file");
        return reading;
    }
    bool haveFrame = false;
    qint64 at = 2;
    while (at + 1 < source.size()) {
        if (source.byte(at) != 0xff) {
            // Stray bytes between segments, as libjpeg skips them.
            at = endOfCodedData(source, at);
            continue;
        }
        const int marker = source.byte(at + 1);
        if (marker == 0xff) {
            ++at; // a fill byte before a marker
            continue;
        }
        at += 2;
        if (marker == eoi)
            break;
        if (standsAlone(uchar(marker)) || marker == 0x00 || marker == soi)
            continue;
        const QByteArray lengthBytes = source.bytes(at, 2);
        if (lengthBytes.size() < 2)
            break;
        const int length = be16(lengthBytes, 0);
        if (length < 2)
            break;
        const qint64 payloadAt = at + 2;
        at += length;
        if (isFrameHeader(uchar(marker))) {
            if (haveFrame) {
                reading.error = QStringLiteral("it has a second frame header");
                return reading;
            }
            haveFrame = true;
            reading.error = frameError(uchar(marker), source.bytes(payloadAt, length - 2), frame);
            if (!reading.error.isEmpty())
                return reading;
        } else if (marker == sos) {
            if (!haveFrame) {
                reading.error = QStringLiteral("its first scan comes before its frame header");
                return reading;
            }
            if (++frame.scans == 1) {
                const int count = length > 2 ? source.byte(payloadAt) : 0;
                frame.firstScanComponents = qMax(count, 0);
            }
            if (at >= source.size())
                break;
            const qint64 end = endOfCodedData(source, at);
            frame.codedBytes += end - at;
            at = end;
        }
    }
    if (!haveFrame)
        reading.error = QStringLiteral("it has no frame header");
    return reading;
}

} // namespace

Reading read(QByteArrayView bytes)
{
    Source source(bytes);
    return readFrom(source);
}

Reading read(QIODevice &device)
{
    Source source(device);
    return readFrom(source);
}

qint64 coefficientBytes(const Frame &frame)
{
    // A file without scans holds nothing to decode.
    const bool severalScans = frame.scans > 0 && (frame.progressive || frame.firstScanComponents <
                                                                           frame.components.size());
    if (!severalScans)
        return 0;
    // As libjpeg lays them out: each component's blocks in whole units of
    // its sampling factors.
    qint64 bytes = 0;
    for (const Component &component : frame.components) {
        const BlockCount blocks = blocksOf(frame, component);
        bytes += roundedUp(blocks.blocksWide, component.horizontal) *
                 roundedUp(blocks.blocksHigh, component.vertical) * 64 * 2;
    }
    return bytes;
}

qint64 leastCodedBytes(const Frame &frame)
{
    if (frame.arithmetic)
        return 0;
    qint64 blocks = 0;
    for (const Component &component : frame.components) {
        const BlockCount size = blocksOf(frame, component);
        blocks += size.blocksWide * size.blocksHigh;
    }
    return (blocks + 7) / 8;
}

} // namespace JpegHeader
