/*
 * Walks the table directory at the front of the font to the head record and reads the revision
 * where that record points. Each read is preceded by a check against size, so cut-off data ends in
 * nullopt.
 */
#include "platform/fonts/TrueTypeHead.h"

#include <QtEndian>

namespace TrueTypeHead {

namespace {

constexpr qsizetype directoryStart = 12;
constexpr qsizetype recordSize = 16;
// The table's version comes first, then the font's revision.
constexpr qsizetype revisionOffset = 4;

quint32 bigEndian32(const char *at)
{
    return qFromBigEndian<quint32>(at);
}

} // namespace

std::optional<quint32> revision(const char *data, qsizetype size)
{
    if (!data || size < directoryStart)
        return std::nullopt;
    const quint16 tables = qFromBigEndian<quint16>(data + 4);
    // The whole directory must fit before a record is read: 10 tables need 12 + 10 * 16 = 172
    // bytes.
    if (directoryStart + qsizetype(tables) * recordSize > size)
        return std::nullopt;
    for (quint16 i = 0; i < tables; ++i) {
        const char *record = data + directoryStart + qsizetype(i) * recordSize;
        if (bigEndian32(record) != 0x68656164) // "head"
            continue;
        const quint32 offset = bigEndian32(record + 8);
        const quint32 length = bigEndian32(record + 12);
        // The subtraction cannot wrap, since size is at least 12 here. With size 1000 the last
        // offset accepted is 992.
        if (length < revisionOffset + 4 || offset > quint64(size) - revisionOffset - 4)
            return std::nullopt;
        return bigEndian32(data + offset + revisionOffset);
    }
    return std::nullopt;
}

} // namespace TrueTypeHead
