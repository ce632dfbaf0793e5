/*
 * Follows a PNG byte stream as a state machine that can be fed in pieces of whatever size. take()
 * passes over the signature, gathers each 8-byte chunk head and counts off the data and CRC behind
 * it, keeping its place between calls in the members. startChunk() judges a chunk by its head
 * alone, before its data goes by, against the flags earlier chunks set. The first refusal stays in
 * m_error and ends the work; nothing resets it, so one object follows one file.
 */
#include "card/PngChunkOrder.h"

#include <QtEndian>

bool PngChunkOrder::take(const uchar *data, qint64 size)
{
    while (m_error.isEmpty() && size > 0) {
        if (m_signatureLeft > 0) {
            const qint64 n = qMin(size, m_signatureLeft);
            m_signatureLeft -= n;
            data += n;
            size -= n;
        } else if (m_chunkLeft > 0) {
            const qint64 n = qMin(size, m_chunkLeft);
            constexpr qint64 colourTypeAt = 9; // in the IHDR's data
            // The IHDR data may arrive split. With m_chunkAt at 8 and n = 3 this piece holds bytes
            // 8 to 10, and the colour type is data[1].
            if (m_chunk == Chunk::IHDR && m_chunkAt <= colourTypeAt && colourTypeAt < m_chunkAt + n)
                m_colourType = data[colourTypeAt - m_chunkAt];
            m_chunkAt += n;
            m_chunkLeft -= n;
            data += n;
            size -= n;
        } else if (m_ended) {
            // m_ended is set at IEND's head, but its CRC still passes through the branch above; a
            // byte after that is refused.
            return refuse(QStringLiteral("the PNG goes on after its IEND chunk"));
        } else {
            m_head[m_headFilled++] = *data++;
            --size;
            if (m_headFilled == 8) {
                m_headFilled = 0;
                startChunk();
            }
        }
    }
    return m_error.isEmpty();
}

bool PngChunkOrder::startChunk()
{
    const quint32 length = qFromBigEndian<quint32>(m_head);
    if (length > 0x7fffffffu)
        return refuse(
            QStringLiteral("a PNG chunk claims %1 bytes, more than a chunk may hold").arg(length));
    const QByteArray type(reinterpret_cast<const char *>(m_head + 4), 4);
    m_chunk = type == "IHDR"   ? Chunk::IHDR
              : type == "PLTE" ? Chunk::PLTE
              : type == "IDAT" ? Chunk::IDAT
              : type == "tRNS" ? Chunk::tRNS
              : type == "IEND" ? Chunk::IEND
                               : Chunk::Other;
    m_chunkLeft = qint64(length) + 4; // and its CRC
    m_chunkAt = 0;

    const bool first = m_chunks++ == 0;
    // The two sides differ in two cases: the first chunk is not IHDR, or a later one is.
    if (first != (m_chunk == Chunk::IHDR))
        return refuse(first ? QStringLiteral("the PNG does not begin with its IHDR chunk")
                            : QStringLiteral("the PNG has a second IHDR chunk"));
    // A chunk of another type after picture data closes the run, so that a later IDAT is refused.
    if (m_chunk != Chunk::IDAT && m_dataBegun)
        m_dataEnded = true;

    switch (m_chunk) {
    case Chunk::IDAT:
        if (m_dataEnded)
            return refuse(QStringLiteral("the PNG's IDAT chunks do not follow each other"));
        if (m_colourType == 3 && !m_palette)
            return refuse(QStringLiteral("the PNG's picture data comes before its colour table "
                                         "(PLTE chunk)"));
        m_dataBegun = true;
        break;
    case Chunk::PLTE:
        if (m_dataBegun)
            return refuse(QStringLiteral("the PNG's PLTE chunk comes after its picture data"));
        if (m_palette)
            return refuse(QStringLiteral("the PNG has a second PLTE chunk"));
        if (m_transparency)
            return refuse(QStringLiteral("the PNG's PLTE chunk comes after its tRNS chunk"));
        // Three bytes an entry and at most 256 entries: 768 bytes pass, 767 and 771 do not.
        if (length == 0 || length % 3 != 0 || length > 3 * 256)
            return refuse(
                QStringLiteral("the PNG's PLTE chunk of %1 bytes is no colour table").arg(length));
        m_palette = true;
        m_paletteEntries = length / 3;
        break;
    case Chunk::tRNS:
        if (m_dataBegun)
            return refuse(QStringLiteral("the PNG's tRNS chunk comes after its picture data"));
        if (m_transparency)
            return refuse(QStringLiteral("the PNG has a second tRNS chunk"));
        if (length == 0)
            return refuse(QStringLiteral("the PNG's tRNS chunk is empty"));
        if (m_colourType == 3 && !m_palette)
            return refuse(QStringLiteral("the PNG's tRNS chunk comes before its colour table"));
        // A tRNS shorter than the table is fine; a longer one would name entries that do not
        // exist.
        if (m_colourType == 3 && length > m_paletteEntries)
            return refuse(QStringLiteral("the PNG's tRNS chunk has %1 entries, its colour table %2")
                              .arg(length)
                              .arg(m_paletteEntries));
        m_transparency = true;
        break;
    case Chunk::IEND:
        if (!m_dataBegun)
            return refuse(QStringLiteral("the PNG ends before its picture data"));
        m_ended = true;
        break;
    case Chunk::IHDR:
    case Chunk::Other:
        break;
    }
    return true;
}

bool PngChunkOrder::refuse(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason;
    return false;
}
