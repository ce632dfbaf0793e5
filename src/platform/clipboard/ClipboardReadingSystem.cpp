#include "platform/clipboard/ClipboardReading.h"

// Windows and macOS hand the clipboard's data over from memory, at once.
namespace ClipboardReading {

bool fetchesItself()
{
    return false;
}

std::unique_ptr<ClipboardData> fetchedData(qint64)
{
    return nullptr;
}

} // namespace ClipboardReading
