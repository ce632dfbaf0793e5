/*
 * Carries out window requests directly on one Qt widget and wraps each outcome in a future. State
 * changes go through withWindow() and yes/no questions through queryWindow(); both answer with a
 * failed future once the widget is gone. The start depends on order: waitUntilReadyToShow() must
 * come before attachWindow() for the window to stay hidden until showWindow(), otherwise
 * attachWindow() shows it at once.
 */
#include "platform/window/QtWindowService.h"

#include "platform/window/ForeignDestroyWatcher.h"
#include "platform/window/ScreenWatcher.h"
#include "platform/work/DeferredReply.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

QtWindowService &QtWindowService::instance()
{
    static QtWindowService service;
    return service;
}

void QtWindowService::attachWindow(QWidget *window, std::function<void(bool)> setButtonsVisible)
{
    // Not owned: the QPointer turns null when the widget is deleted, which later requests check.
    m_window = window;
    m_setWindowButtonsVisible = std::move(setButtonsVisible);
    // Destroyed by another program, it closes as if its close button had been pressed.
    ForeignDestroyWatcher::watch(window);
    if (!m_setupPending) {
        // Nobody configures this window: show it as it is.
        window->show();
        return;
    }
    // Setup steps that asked before the window existed can go on now; the window stays hidden
    // until they show it.
    for (QPromise<void> &waiter : m_readyWaiters)
        waiter.finish();
    m_readyWaiters.clear();
}

QFuture<void> QtWindowService::ensureInitialized()
{
    return DeferredReply::done();
}

QFuture<void> QtWindowService::waitUntilReadyToShow()
{
    m_setupPending = true;
    if (m_window)
        return DeferredReply::done();
    QPromise<void> waiter;
    waiter.start();
    QFuture<void> future = waiter.future();
    // The future stays tied to the promise when that is moved. The promise must be kept, as
    // destroying it unfinished would cancel the future.
    m_readyWaiters.push_back(std::move(waiter));
    return future;
}

QFuture<void> QtWindowService::withWindow(const std::function<void(QWidget &)> &request)
{
    if (!m_window)
        return DeferredReply::failure(QStringLiteral("The main window is gone."));
    // Runs before this method returns, so the request may refer to the caller's locals.
    request(*m_window);
    return DeferredReply::done();
}

QFuture<bool> QtWindowService::queryWindow(const std::function<bool(const QWidget &)> &query)
{
    if (!m_window)
        return DeferredReply::failure<bool>(QStringLiteral("The main window is gone."));
    return DeferredReply::value(query(*m_window));
}

QFuture<bool> QtWindowService::isFullScreen()
{
    return queryWindow([](const QWidget &w) { return w.isFullScreen(); });
}

QFuture<void> QtWindowService::setFullScreen(bool on)
{
    return withWindow([on](QWidget &w) {
        // Only the full-screen bit changes: a maximised window keeps its maximised bit meanwhile
        // and is maximised again afterwards.
        w.setWindowState(on ? w.windowState() | Qt::WindowFullScreen
                            : w.windowState() & ~Qt::WindowFullScreen);
    });
}

QFuture<bool> QtWindowService::isMaximized()
{
    return queryWindow([](const QWidget &w) { return w.isMaximized(); });
}

QFuture<void> QtWindowService::unmaximize()
{
    return withWindow([](QWidget &w) { w.setWindowState(w.windowState() & ~Qt::WindowMaximized); });
}

QFuture<bool> QtWindowService::isMinimized()
{
    return queryWindow([](const QWidget &w) { return w.isMinimized(); });
}

QFuture<void> QtWindowService::restore()
{
    // Clears the minimised bit alone, so a window that was also maximised comes back maximised.
    return withWindow([](QWidget &w) { w.setWindowState(w.windowState() & ~Qt::WindowMinimized); });
}

QFuture<void> QtWindowService::setMinimumSize(QSizeF size, qreal)
{
    // Qt sizes widgets in logical pixels and converts to the display itself.
    return withWindow(
        [size](QWidget &w) { w.setMinimumSize(qCeil(size.width()), qCeil(size.height())); });
}

// Needs m_window to be set; the callers run inside withWindow(), which has checked it.
void QtWindowService::setWindowFlagsKeepingVisibility(Qt::WindowFlags flags)
{
    // Changing the flags of a shown window hides it.
    const bool visible = m_window->isVisible();
    m_window->setWindowFlags(flags);
    if (visible)
        m_window->show();
}

QFuture<void> QtWindowService::setSkipTaskbar(bool skip)
{
    return withWindow([this, skip](QWidget &w) {
        // Task bars leave out tool windows; the main window stays a normal one.
        const Qt::WindowFlags others = w.windowFlags() & ~Qt::WindowType_Mask;
        // The types share bits, so the old type is masked out as a whole before the new one is
        // added.
        const Qt::WindowType type = skip ? Qt::Tool : Qt::Window;
        // An unchanged type is left alone, which spares a shown window from being hidden and shown
        // again.
        if (w.windowType() != type)
            setWindowFlagsKeepingVisibility(others | type);
    });
}

QFuture<void> QtWindowService::setTitle(const QString &title)
{
    return withWindow([title](QWidget &w) { w.setWindowTitle(title); });
}

QFuture<void> QtWindowService::setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible)
{
    // Hidden with windowButtonsVisible true passes true to the callback; Normal passes false
    // whatever the argument. The callback runs even when the flags already match.
    return withWindow([this, style, windowButtonsVisible](QWidget &w) {
        const bool hidden = style == TitleBarStyle::Hidden;
        if (bool(w.windowFlags() & Qt::FramelessWindowHint) != hidden) {
            Qt::WindowFlags flags = w.windowFlags();
            flags.setFlag(Qt::FramelessWindowHint, hidden);
            setWindowFlagsKeepingVisibility(flags);
        }
        // With the system's bar hidden, the page's bar draws the buttons.
        if (m_setWindowButtonsVisible)
            m_setWindowButtonsVisible(hidden && windowButtonsVisible);
    });
}

QFuture<void> QtWindowService::showWindow(bool inactive)
{
    return withWindow([inactive](QWidget &w) {
        // Set on each call, on or off, so that an earlier inactive show does not carry over. It
        // must come before show(), which reads it.
        w.setAttribute(Qt::WA_ShowWithoutActivating, inactive);
        w.show();
        if (!inactive) {
            w.raise();
            w.activateWindow();
        }
    });
}

QFuture<void> QtWindowService::focus()
{
    return withWindow([](QWidget &w) {
        w.raise();
        w.activateWindow();
    });
}

qreal QtWindowService::devicePixelRatio() const
{
    // With no window, the application's ratio stands in: the highest among the screens.
    return m_window ? m_window->devicePixelRatioF() : qApp->devicePixelRatio();
}

QSizeF QtWindowService::availableSize() const
{
    QScreen *screen = m_window ? m_window->screen() : QGuiApplication::primaryScreen();
    // Without a screen this is QSizeF(), whose sides are -1; boundedMinimumSize() limits only by
    // sides above 0, so the minimum stays as asked.
    return screen ? QSizeF(screen->availableGeometry().size()) : QSizeF();
}

void QtWindowService::onAvailableSizeChanged(std::function<void()> handler)
{
    // Deleting the old watcher ends its event filter and its connection, so its handler is not
    // called again. If the window, its parent, deleted it first, the QPointer is null and this
    // does nothing.
    delete m_screenWatcher;
    if (m_window)
        m_screenWatcher = new ScreenWatcher(m_window, std::move(handler));
}
