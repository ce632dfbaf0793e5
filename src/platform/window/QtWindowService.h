#pragma once

#include "platform/window/WindowService.h"

#include <QPointer>
#include <QPromise>
#include <QWidget>
#include <functional>
#include <vector>

class ScreenWatcher;

// The window service over a Qt top-level widget. Works the same on every
// system; the "hidden title bar" is a frameless window whose page draws the
// window buttons itself.
class QtWindowService : public WindowService
{
public:
    // The one service object of the process, created at its first use.
    static QtWindowService &instance();

    // Hands the service the main window once it has been built. The
    // callback shows or hides the page's own window buttons.
    void attachWindow(QWidget *window, std::function<void(bool)> setWindowButtonsVisible);

    QFuture<void> ensureInitialized() override;
    QFuture<void> waitUntilReadyToShow() override;
    QFuture<bool> isFullScreen() override;
    QFuture<void> setFullScreen(bool on) override;
    QFuture<bool> isMaximized() override;
    QFuture<void> unmaximize() override;
    QFuture<bool> isMinimized() override;
    QFuture<void> restore() override;
    QFuture<void> setMinimumSize(QSizeF size, qreal devicePixelRatio) override;
    QFuture<void> setSkipTaskbar(bool skip) override;
    QFuture<void> setTitle(const QString &title) override;
    QFuture<void> setTitleBarStyle(TitleBarStyle style, bool windowButtonsVisible) override;
    QFuture<void> showWindow(bool inactive) override;
    QFuture<void> focus() override;
    qreal devicePixelRatio() const override;
    QSizeF availableSize() const override;
    void onAvailableSizeChanged(std::function<void()> handler) override;

private:
    QFuture<void> withWindow(const std::function<void(QWidget &)> &request);
    QFuture<bool> queryWindow(const std::function<bool(const QWidget &)> &query);
    void setWindowFlagsKeepingVisibility(Qt::WindowFlags flags);

    QPointer<QWidget> m_window;
    std::function<void(bool)> m_setWindowButtonsVisible;
    std::vector<QPromise<void>> m_readyWaiters;
    bool m_setupPending = false;
    QPointer<ScreenWatcher> m_screenWatcher;
};
