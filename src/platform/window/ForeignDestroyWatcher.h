#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QObject>

class QWidget;

// Closes a top-level window, as its close button would, once another program
// has destroyed its native window: `xdotool windowclose` (XDestroyWindow)
// leaves a Qt program running without a window, for good. Only the X11
// platform has such an event; elsewhere the watcher sees nothing.
class ForeignDestroyWatcher : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // Watches window for as long as it lives.
    static void watch(QWidget *window);

    // Whether the X event in wire form (as XCB hands it: the event code in
    // its first byte, the sent-event flag in its top bit) reports the
    // destruction of the X window with the given id. The pure part.
    static bool isDestroyOf(const void *xcbEvent, quintptr window);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    explicit ForeignDestroyWatcher(QWidget *window);

    QWidget *m_window;
    bool m_closing = false;
};
