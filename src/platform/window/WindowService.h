#pragma once

#include <QFuture>
#include <QSizeF>
#include <QString>
#include <functional>

// Requests to the desktop's window management for the one main window.
// Every request answers later on the UI thread; a failed request fails its
// future, which ends the chain of requests that made it.
class WindowService
{
public:
    enum class TitleBarStyle { Normal, Hidden };

    virtual ~WindowService() = default;

    virtual QFuture<void> ensureInitialized() = 0;
    virtual QFuture<void> waitUntilReadyToShow() = 0;

    virtual QFuture<bool> isFullScreen() = 0;
    virtual QFuture<void> setFullScreen(bool on) = 0;
    virtual QFuture<bool> isMaximized() = 0;
    virtual QFuture<void> unmaximize() = 0;
    virtual QFuture<bool> isMinimized() = 0;
    virtual QFuture<void> restore() = 0;

    // Size in logical pixels; the ratio tells the service how many
    // physical pixels that is on the window's display.
    virtual QFuture<void> setMinimumSize(QSizeF size, qreal devicePixelRatio) = 0;
    virtual QFuture<void> setSkipTaskbar(bool skip) = 0;
    virtual QFuture<void> setTitle(const QString &title) = 0;
    virtual QFuture<void> setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) = 0;

    // Shows the window as it is (no restore); activates it unless inactive.
    virtual QFuture<void> showWindow(bool inactive) = 0;
    virtual QFuture<void> focus() = 0;

    // The device pixel ratio of the window's display as the toolkit reports it.
    virtual qreal devicePixelRatio() const = 0;

    // The work area of the window's screen (without panels and task bars) in
    // logical pixels; empty when the service cannot tell.
    virtual QSizeF availableSize() const = 0;
    // Called whenever the window moves to another screen or its screen's
    // work area changes. Replaces any handler set before.
    virtual void onAvailableSizeChanged(std::function<void()> handler) = 0;
};
