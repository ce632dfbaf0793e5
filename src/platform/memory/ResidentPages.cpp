/*
 * Rounds the range inwards to whole pages, as madvise() needs a page-aligned start, and asks the
 * kernel to page them out.
 */
#include "platform/memory/ResidentPages.h"

#ifdef Q_OS_LINUX
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ResidentPages {

void release(const void *data, qsizetype size)
{
#ifdef Q_OS_LINUX
    if (!data || size <= 0)
        return;
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // With 4096-byte pages, 10000 bytes at address 5000 give first 8192 and end 12288: one page.
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t end = (begin + std::uintptr_t(size)) / page * page;
    // Reclaimed, never discarded: writable memory is kept as it is.
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_PAGEOUT);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace ResidentPages
