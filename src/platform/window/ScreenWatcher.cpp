/*
 * Calls the handler from two sources: an event filter on the widget, for a move to another screen,
 * and a signal of the current screen, for a new work area. A move shifts the signal connection to
 * the new screen before the handler runs.
 */
#include "platform/window/ScreenWatcher.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

ScreenWatcher::ScreenWatcher(QWidget *window, std::function<void()> changed)
    : QObject(window), m_window(window), m_changed(std::move(changed))
{
    window->installEventFilter(this);
    watchScreen();
}

void ScreenWatcher::watchScreen()
{
    QScreen *screen = m_window ? m_window->screen() : nullptr;
    if (screen == m_screen)
        return;
    // Otherwise changes on the screen left behind would still call the handler.
    disconnect(m_screenConnection);
    m_screen = screen;
    if (screen) {
        m_screenConnection =
            connect(screen, &QScreen::availableGeometryChanged, this, [this] { m_changed(); });
    }
}

bool ScreenWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // Widgets hear of their window's new screen through this event.
    if (watched == m_window && event->type() == QEvent::ScreenChangeInternal) {
        watchScreen();
        m_changed();
    }
    return QObject::eventFilter(watched, event);
}
