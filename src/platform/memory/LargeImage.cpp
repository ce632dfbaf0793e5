#include "platform/memory/LargeImage.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <cstdint>
#include <limits>
#include <sys/mman.h>
#endif

namespace LargeImage {

#ifdef Q_OS_LINUX
namespace {

constexpr qint64 ownMapping = qint64(1) << 20;
constexpr qint64 hugePage = qint64(2) << 20;

struct Mapping
{
    void *address;
    size_t length;
};

void unmap(void *info)
{
    auto *mapping = static_cast<Mapping *>(info);
    munmap(mapping->address, mapping->length);
    delete mapping;
}

// `bytes` of fresh memory, aligned to a huge page when it fills one or more.
Mapping *map(qint64 bytes)
{
    const bool huge = bytes >= hugePage;
    const size_t length = size_t(huge ? (bytes + hugePage - 1) / hugePage * hugePage : bytes);
    // Room to move the start to a huge page's edge; the slack is unmapped.
    const size_t slack = huge ? size_t(hugePage) : 0;
    void *area =
        mmap(nullptr, length + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return nullptr;
    auto start = reinterpret_cast<std::uintptr_t>(area);
    if (huge) {
        const std::uintptr_t aligned = (start + slack - 1) / slack * slack;
        if (aligned > start)
            munmap(area, aligned - start);
        if (const size_t tail = slack - (aligned - start))
            munmap(reinterpret_cast<void *>(aligned + length), tail);
        start = aligned;
        // Only advice: without transparent huge pages it changes nothing.
        madvise(reinterpret_cast<void *>(start), length, MADV_HUGEPAGE);
    }
    return new Mapping{reinterpret_cast<void *>(start), length};
}

} // namespace
#endif

QImage make(QSize size, QImage::Format format)
{
#ifdef Q_OS_LINUX
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (!size.isEmpty() && depth > 0) {
        // QImage's own layout: rows of whole 32-bit words.
        const qint64 bytesPerLine = (qint64(size.width()) * depth + 31) / 32 * 4;
        const qint64 bytes = bytesPerLine <= std::numeric_limits<qint64>::max() / size.height()
                                 ? bytesPerLine * size.height()
                                 : -1; // beyond any memory: QImage refuses it
        if (bytes >= ownMapping && bytes <= std::numeric_limits<qint64>::max() - hugePage) {
            if (Mapping *mapping = map(bytes)) {
                QImage image(static_cast<uchar *>(mapping->address), size.width(), size.height(),
                             qsizetype(bytesPerLine), format, unmap, mapping);
                if (image.isNull())
                    unmap(mapping);
                return image;
            }
        }
    }
#endif
    return QImage(size, format);
}

} // namespace LargeImage
