#include "platform/memory/LargeImage.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cstdlib>
#include <limits>
#include <sys/mman.h>
#endif

namespace LargeImage {

QImage make(QSize size, QImage::Format format)
{
#ifdef Q_OS_LINUX
    constexpr qint64 hugePage = qint64(2) << 20;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (!size.isEmpty() && depth > 0) {
        // QImage's own layout: rows of whole 32-bit words.
        const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
        const qint64 bytes = bytesPerLine <= std::numeric_limits<qint64>::max() / size.height()
                                 ? bytesPerLine * size.height()
                                 : -1; // beyond any memory: QImage refuses it
        // Below two pages the plain allocation is as quick.
        if (bytes >= 2 * hugePage) {
            const size_t rounded = size_t((bytes + hugePage - 1) / hugePage * hugePage);
            if (void *pixels = std::aligned_alloc(size_t(hugePage), rounded)) {
                // Only advice: without transparent huge pages it changes nothing.
                madvise(pixels, rounded, MADV_HUGEPAGE);
                return QImage(
                    static_cast<uchar *>(pixels), size.width(), size.height(),
                    qsizetype(bytesPerLine), format, [](void *owned) { std::free(owned); }, pixels);
            }
        }
    }
#endif
    return QImage(size, format);
}

} // namespace LargeImage
