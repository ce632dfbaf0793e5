#include "platform/window/ForeignDestroyWatcher.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

// The X11 core protocol's DestroyNotify event (32 bytes on the wire): code,
// an unused byte, the sequence number, the window it is reported to, the
// window destroyed.
constexpr quint8 destroyNotify = 17;
constexpr quint8 sentEventFlag = 0x80;
constexpr int destroyedWindowOffset = 8;

} // namespace

void ForeignDestroyWatcher::watch(QWidget *window)
{
    // The window's child: it goes with the window, and its filter with it.
    QCoreApplication::instance()->installNativeEventFilter(new ForeignDestroyWatcher(window));
}

ForeignDestroyWatcher::ForeignDestroyWatcher(QWidget *window) : QObject(window), m_window(window) {}

bool ForeignDestroyWatcher::isDestroyOf(const void *xcbEvent, quintptr window)
{
    const auto *bytes = static_cast<const unsigned char *>(xcbEvent);
    if ((bytes[0] & ~sentEventFlag) != destroyNotify || window == 0)
        return false;
    quint32 destroyed;
    std::memcpy(&destroyed, bytes + destroyedWindowOffset, sizeof destroyed);
    return destroyed == window;
}

bool ForeignDestroyWatcher::nativeEventFilter(const QByteArray &eventType, void *message,
                                              qintptr *result)
{
    Q_UNUSED(result);
    // internalWinId(): the window the widget has now (0 when it has none),
    // not one that Qt itself destroyed when it made the window anew.
    if (m_closing || eventType != "xcb_generic_event_t" ||
        !isDestroyOf(message, quintptr(m_window->internalWinId())))
        return false;
    m_closing = true;
    qWarning().noquote() << QStringLiteral("The window was destroyed by another program: closing");
    // Closed after the event has been handled, not within it.
    QTimer::singleShot(0, m_window, [window = m_window] { window->close(); });
    return false;
}
