#include "platform/clipboard/ClipboardReading.h"

#include "platform/work/DetachedThreadPool.h"

namespace ClipboardReading {

QThreadPool *pool()
{
    // Never waited for at the end: a clipboard owner that does not answer
    // must not hold the program.
    static QThreadPool *const threads = newDetachedThreadPool();
    return threads;
}

} // namespace ClipboardReading
