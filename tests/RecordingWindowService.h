/*
 * Answers window requests from plain public fields, so a test can set a state, run the code and
 * then compare the names in requests. The calls that return a future go through done() or
 * answer(), which log the name with record() and reply with success or failure. Setters change
 * their field before the reply is chosen, so later queries see the new state even if the request
 * failed. Reading the ratio or the available size and leaving a handler are not logged.
 */
#pragma once

#include "platform/window/WindowService.h"
#include "platform/work/DeferredReply.h"

#include <QStringList>

// A window service that records every request by name and answers from a
// scripted window state; a request named in failAt fails.
class RecordingWindowService : public WindowService
{
public:
    QStringList requests;
    bool fullScreen = false, maximized = false, minimized = false;
    // Minimised again by the user between the setup and the show step.
    bool minimizedAgainBeforeShow = false;
    // Compared with the start of the recorded name: "setTitle" also fails setTitleBarStyle, while
    // "setTitle(" fails only the title. Empty fails nothing.
    QString failAt;
    bool applicationStarted = false;
    int requestsBeforeApplication = -1;
    // The work area of the window's screen, and the handler the setup left
    // for its changes.
    QSizeF available{1920, 1160};
    qreal ratio = 1.25;
    // Empty until a handler is left, and calling an empty std::function throws. To play a change,
    // set available first and then call this.
    std::function<void()> availableSizeChanged;

    QFuture<void> ensureInitialized() override { return done("ensureInitialized"); }
    QFuture<void> waitUntilReadyToShow() override { return done("waitUntilReadyToShow"); }
    QFuture<bool> isFullScreen() override { return answer("isFullScreen", fullScreen); }
    QFuture<void> setFullScreen(bool on) override
    {
        fullScreen = on;
        return done(on ? "setFullScreen(true)" : "setFullScreen(false)");
    }
    QFuture<bool> isMaximized() override { return answer("isMaximized", maximized); }
    QFuture<void> unmaximize() override
    {
        maximized = false;
        return done("unmaximize");
    }
    QFuture<bool> isMinimized() override { return answer("isMinimized", minimized); }
    QFuture<void> restore() override
    {
        minimized = false;
        return done("restore");
    }
    QFuture<void> setMinimumSize(QSizeF size, qreal ratio) override
    {
        // Records the ratio passed in, which hides the member of the same name.
        return done(QStringLiteral("setMinimumSize(%1,%2,%3)")
                        .arg(size.width())
                        .arg(size.height())
                        .arg(ratio));
    }
    QFuture<void> setSkipTaskbar(bool skip) override
    {
        return done(skip ? "setSkipTaskbar(true)" : "setSkipTaskbar(false)");
    }
    QFuture<void> setTitle(const QString &title) override
    {
        return done(QStringLiteral("setTitle(%1)").arg(title));
    }
    QFuture<void> setTitleBarStyle(TitleBarStyle style, bool buttons) override
    {
        // Takes effect at this request, so an isMinimized() asked afterwards answers true even if
        // restore() came before.
        if (minimizedAgainBeforeShow)
            minimized = true;
        return done(QStringLiteral("setTitleBarStyle(%1,%2)")
                        .arg(style == TitleBarStyle::Hidden ? "hidden" : "normal")
                        .arg(buttons ? "buttons" : "no buttons"));
    }
    QFuture<void> showWindow(bool inactive) override
    {
        // Logged as "show", not "showWindow", which matters for failAt.
        return done(inactive ? "show(inactive)" : "show(active)");
    }
    QFuture<void> focus() override { return done("focus"); }
    qreal devicePixelRatio() const override { return ratio; }
    QSizeF availableSize() const override { return available; }
    void onAvailableSizeChanged(std::function<void()> handler) override
    {
        availableSizeChanged = std::move(handler);
    }

private:
    // Returns whether the request must fail. The name is logged first, so failed requests appear
    // in the list too.
    bool record(const QString &name)
    {
        requests << name;
        return !failAt.isEmpty() && name.startsWith(failAt);
    }
    QFuture<void> done(const QString &name)
    {
        if (record(name))
            return DeferredReply::failure(name + " failed");
        return DeferredReply::done();
    }
    QFuture<bool> answer(const QString &name, bool value)
    {
        if (record(name))
            return DeferredReply::failure<bool>(name + " failed");
        return DeferredReply::value(value);
    }
};
