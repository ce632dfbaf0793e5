/*
 * Works out from a JPEG's or PNG's leading structure how large a decode would be, and refuses it
 * before pixels are decoded. checked() runs the whole path: read() picks a parser by signature and
 * fills a Header, Qt's reader supplies format and size when neither signature matches, and
 * allows() holds the result against the limits. A successful Header with an empty format means
 * "ask Qt", while a failure means a broken JPEG or PNG and ends the check. Failure texts start
 * with "it" or "its", so a caller can put them into a longer sentence.
 */
#include "picture/DecodeBudget.h"

#include "picture/JpegHeader.h"

#include <QIODevice>
#include <QImageReader>

namespace DecodeBudget {

namespace {

constexpr qint64 megabyte = 1024 * 1024;
// A PNG's signature, then its IHDR chunk's length, type and data.
constexpr qint64 pngHeaderBytes = 8 + 8 + 13;

QString megabytes(qint64 bytes)
{
    // Rounds up, so that a size one byte over a 320 MB limit is reported as 321 MB and not as the
    // limit itself.
    return QStringLiteral("%1 MB").arg((bytes + megabyte - 1) / megabyte);
}

QString sizeText(QSize size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// An eighth of each side leaves 1/64 of the pixels at 4 bytes each, hence the division by 16: a
// baseline 8000x6000 picture in one scan counts 3,000,000 bytes and no coefficients.
Result<Header> jpegHeader(const JpegHeader::Reading &reading)
{
    if (!reading.error.isEmpty())
        return Failure(
            QStringLiteral("it is no JPEG picture that can be read (%1)").arg(reading.error));
    const JpegHeader::Frame &frame = reading.frame;
    Header header;
    header.format = "jpeg";
    header.size = frame.size;
    // The coefficients, and the picture as libjpeg hands it over at an
    // eighth of its size (the least it scales to), in 32-bit pixels.
    header.heldBytes =
        JpegHeader::coefficientBytes(frame) + qint64(frame.size.width()) * frame.size.height() / 16;
    header.scans = frame.scans;
    header.codedBytes = frame.codedBytes;
    // An 8000x8000 grey Huffman-coded picture has 1,000,000 blocks, so at least 125,000 bytes;
    // allows() refuses it below 7,812.
    header.leastCodedBytes = JpegHeader::leastCodedBytes(frame);
    return header;
}

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    // Each byte goes through uchar first, as a signed char of 0x80 or more would spread its sign
    // over the higher bytes. The caller checks that four bytes are there.
    return (quint32(uchar(bytes[at])) << 24) | (quint32(uchar(bytes[at + 1])) << 16) |
           (quint32(uchar(bytes[at + 2])) << 8) | quint32(uchar(bytes[at + 3]));
}

Result<Header> pngHeader(QByteArrayView bytes)
{
    // Signature, then IHDR: length, type, width, height, depth, colour type.
    if (bytes.size() < pngHeaderBytes || bytes.sliced(12, 4) != QByteArrayView("IHDR"))
        return Failure(QStringLiteral("it is no PNG picture that can be read (it has no header)"));
    const quint32 width = be32(bytes, 16);
    const quint32 height = be32(bytes, 20);
    // The upper bound keeps both casts to int below from overflowing, and the product of the two
    // sides within qint64.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu) {
        return Failure(QStringLiteral("it is no PNG picture that can be read (its header "
                                      "declares %1x%2 pixels)")
                           .arg(width)
                           .arg(height));
    }
    Header header;
    header.format = "png";
    header.size = QSize(int(width), int(height));
    const qint64 pixels = qint64(width) * height;
    const int pixelBytes = uchar(bytes[24]) == 16 ? 8 : 4;
    // At 8 bits, 4096x4096 is exactly at the limit and counts whole, 64 MB; one row more and only
    // 4096 * 32 = 131,072 bytes count, whatever the height.
    header.heldBytes = pixels <= wholePngPixels ? pixels * pixelBytes : qint64(width) * 8 * 4;
    return header;
}

bool looksLikePng(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView("\x89PNG\r\n\x1a\n", 8));
}

} // namespace

Result<Header> read(QByteArrayView bytes)
{
    if (JpegHeader::looksLikeJpeg(bytes))
        return jpegHeader(JpegHeader::read(bytes));
    if (looksLikePng(bytes))
        return pngHeader(bytes);
    // Not a failure: the empty format tells checked() to ask Qt's reader.
    return Header();
}

Result<Header> read(QIODevice &device)
{
    if (!device.seek(0))
        return Header();
    // Enough for both signature tests and for all that pngHeader() reads; a JPEG is walked from
    // the device itself instead.
    const QByteArray start = device.read(pngHeaderBytes);
    Result<Header> header = Header();
    if (JpegHeader::looksLikeJpeg(start))
        header = jpegHeader(JpegHeader::read(device));
    else if (looksLikePng(start))
        header = pngHeader(start);
    // The JPEG walk can leave the device anywhere, and the image reader starts from where it
    // stands.
    device.seek(0);
    return header;
}

// At 4 bytes a pixel the memory limit is reached before the pixel limit: 10000x9000 is under 256
// megapixels but counts 360,000,000 bytes, over maxBytes.
Header forOtherFormat(QByteArray format, QSize size)
{
    Header header;
    header.format = std::move(format);
    header.size = size;
    if (size.isValid())
        header.heldBytes = qint64(size.width()) * size.height() * 4;
    return header;
}

Result<void> allows(const Header &header)
{
    const QSize size = header.size;
    if (!size.isValid())
        return {};
    if (size.width() > maxSide || size.height() > maxSide) {
        return Failure(QStringLiteral("it declares %1 pixels, more than the %2 pixels a side "
                                      "may have")
                           .arg(sizeText(size))
                           .arg(maxSide));
    }
    // Widened before multiplying, since two sides of 65535 overflow an int. 20000x14000 passes the
    // side check but fails here, with 280,000,000 pixels against 268,435,456.
    if (qint64(size.width()) * size.height() > maxPixels) {
        return Failure(QStringLiteral("it declares %1 pixels, more than the %2 megapixels a "
                                      "picture may have")
                           .arg(sizeText(size))
                           .arg(maxPixels / megabyte));
    }
    if (header.heldBytes > maxBytes) {
        return Failure(QStringLiteral("its decode would hold %1 for its %2 pixels, more than "
                                      "the %3 a picture may take")
                           .arg(megabytes(header.heldBytes), sizeText(size), megabytes(maxBytes)));
    }
    // Exactly maxScans still passes; formats other than JPEG keep the default of 0.
    if (header.scans > maxScans) {
        return Failure(QStringLiteral("it has %1 scans, more than the %2 a JPEG may have")
                           .arg(header.scans)
                           .arg(maxScans));
    }
    // Less than a sixteenth of the least its blocks need: not a picture cut
    // short (that shows as far as it goes) but a header with nothing behind.
    if (header.codedBytes >= 0 && header.codedBytes < header.leastCodedBytes / 16) {
        return Failure(QStringLiteral("its header declares %1 pixels, but it holds %2 bytes "
                                      "of picture data where they need at least %3")
                           .arg(sizeText(size))
                           .arg(header.codedBytes)
                           .arg(header.leastCodedBytes));
    }
    return {};
}

Result<Header> checked(QIODevice &device, QImageReader &reader)
{
    Result<Header> header = read(device);
    if (header && !header.value().format.isEmpty()) {
        // Known from the header, so read by that format's handler alone: a
        // reader left to detect the format loads every image format plugin.
        reader.setFormat(header.value().format);
        // With detection left on, the format set above would only be the first one tried.
        reader.setAutoDetectImageFormat(false);
    }
    if (header && header.value().format.isEmpty())
        header = forOtherFormat(reader.format(), reader.size());
    if (!header)
        return header;
    // The failure is taken out and returned anew because Result<void> and Result<Header> are
    // different types.
    if (const Result<void> allowed = allows(header.value()); !allowed)
        return allowed.failure();
    return header;
}

} // namespace DecodeBudget
