/*
 * Lets the program fetch the clipboard itself only when Qt runs on its xcb platform, not on
 * Wayland.
 */
#include "platform/clipboard/ClipboardReading.h"
#include "platform/clipboard/X11ClipboardData.h"

namespace ClipboardReading {

bool fetchesItself()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

std::unique_ptr<ClipboardData> fetchedData(qint64 maxBytes)
{
    return std::make_unique<X11ClipboardData>(maxBytes);
}

} // namespace ClipboardReading
