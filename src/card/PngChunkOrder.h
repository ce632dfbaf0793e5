#pragma once

#include <QString>
#include <QtGlobal>

// Follows the chunks of a PNG file as its bytes go by, and stops at the
// first chunk out of the order the PNG standard sets: exactly one IHDR,
// first; at most one PLTE, before the picture data, and one before the data
// of a colour table picture; at most one tRNS, before the data, after the
// PLTE of a colour table picture and no longer than its table; the IDAT
// chunks one after another; nothing after IEND. A decoder that reads the
// file through it never sees a chunk that would change its tables or the
// picture's geometry once the picture data has begun.
class PngChunkOrder
{
public:
    // Takes the next bytes of the file (signature included); false once the
    // order is broken, with the reason in error().
    bool take(const uchar *data, qint64 size);

    QString error() const { return m_error; }

private:
    enum class Chunk { IHDR, PLTE, IDAT, tRNS, IEND, Other };

    bool startChunk();
    bool refuse(const QString &reason);

    qint64 m_signatureLeft = 8;
    uchar m_head[8] = {};
    int m_headFilled = 0;
    qint64 m_chunkLeft = 0; // bytes of the current chunk's data and CRC still to come
    qint64 m_chunkAt = 0;   // how many of its data bytes have gone by
    Chunk m_chunk = Chunk::Other;

    int m_chunks = 0;
    int m_colourType = -1;
    qint64 m_paletteEntries = 0;
    bool m_palette = false;
    bool m_transparency = false;
    bool m_dataBegun = false;
    bool m_dataEnded = false;
    bool m_ended = false;
    QString m_error;
};
