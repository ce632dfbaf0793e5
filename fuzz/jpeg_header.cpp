// Fuzz target: the header reader that every decode passes first
// (JpegHeader, DecodeBudget), on the bytes of a file as they are.
//
// Checks that a header is read or refused with one line, never both; that
// what it counts stays within the file (coded data no more than its bytes,
// at least one scan for each scan header's worth of bytes); and that what a
// decode would hold is never negative and grows with the picture, not with
// the file: at most the coefficients and an eighth-scale picture of the
// largest frame a header can declare.
#include "picture/DecodeBudget.h"
#include "picture/JpegHeader.h"
#include "platform/diagnostics/Failure.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (JpegHeader::looksLikeJpeg(bytes)) {
        const JpegHeader::Reading reading = JpegHeader::read(bytes);
        const JpegHeader::Frame &frame = reading.frame;
        if (reading.error.contains(QLatin1Char('\n')))
            abort();
        if (frame.codedBytes < 0 || frame.codedBytes > qint64(size) ||
            qint64(frame.scans) * 4 > qint64(size))
            abort();
        if (reading.error.isEmpty()) {
            if (frame.size.isEmpty() || frame.components.isEmpty() || frame.components.size() > 255)
                abort();
            // 255 components of 65535x65535 at full sampling, and the picture.
            const qint64 most = qint64(255) * 8196 * 8196 * 128 + qint64(65535) * 65535 / 16;
            const qint64 held = JpegHeader::coefficientBytes(frame);
            if (held < 0 || held > most || JpegHeader::leastCodedBytes(frame) < 0)
                abort();
        }
    }
    const Result<DecodeBudget::Header> header = DecodeBudget::read(bytes);
    const Result<void> allowed = header ? DecodeBudget::allows(header.value()) : header.failure();
    if (!allowed && (allowed.failure().diagnostic().isEmpty() ||
                     allowed.failure().diagnostic().contains(QLatin1Char('\n'))))
        abort();
    return 0;
}
