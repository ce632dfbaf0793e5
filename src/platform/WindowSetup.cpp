/*
 * Runs the window's start configuration as one chain of asynchronous requests. Each step returns a
 * future and unwrap() makes the next step wait for that future, not just for the call. A failure
 * skips the remaining steps, showing included, and is swallowed at the end. The service is held by
 * reference throughout, so it must outlive the chain.
 */
#include "platform/WindowSetup.h"

#include "platform/WindowService.h"

#include <QCoreApplication>
#include <functional>

namespace WindowSetup {
namespace {

// Runs a corrective request only when the query answered true.
QFuture<void> correctIf(QFuture<bool> query, std::function<QFuture<void>()> correct)
{
    // The continuation itself returns a future; unwrap() flattens the two, so the result finishes
    // after the correction, or at once when none is needed.
    return query.then(qApp, [correct](bool needed) {
        return needed ? correct() : QtFuture::makeReadyFuture();
    }).unwrap();
}

// Swallows a failure: a failed request ends its sequence with no message.
QFuture<void> quietly(QFuture<void> future)
{
    return future.onFailed([] {});
}

} // namespace

QFuture<void> run(WindowService &s)
{
    QObject *ctx = qApp;
    auto chain =
        s.waitUntilReadyToShow()
            .then(ctx, [&s] { return correctIf(s.isFullScreen(), [&s] { return s.setFullScreen(false); }); })
            .unwrap()
            .then(ctx, [&s] { return correctIf(s.isMaximized(), [&s] { return s.unmaximize(); }); })
            .unwrap()
            .then(ctx, [&s] { return correctIf(s.isMinimized(), [&s] { return s.restore(); }); })
            .unwrap()
            .then(ctx, [&s] {
                // The pixel ratio is read when this step runs, not when the chain is built.
                return s.setMinimumSize(QSizeF(minimumWidth, minimumHeight), s.devicePixelRatio());
            })
            .unwrap()
            .then(ctx, [&s] { return s.setSkipTaskbar(false); })
            .unwrap()
            .then(ctx, [&s] { return s.setTitle(windowTitle); })
            .unwrap()
            .then(ctx, [&s] {
                return s.setTitleBarStyle(WindowService::TitleBarStyle::Hidden, true);
            })
            .unwrap()
            .then(ctx, [&s] { showAndFocus(s); });
    // One handler at the end is enough, as a failure passes through the steps before it.
    return quietly(chain);
}

void showAndFocus(WindowService &s)
{
    QFuture<void> shown =
        correctIf(s.isMinimized(), [&s] { return s.restore(); })
            .then(qApp, [&s] { return s.showWindow(false); })
            .unwrap();
    // The two requests run side by side, so each needs its own handler.
    quietly(shown);
    quietly(s.focus());
}

} // namespace WindowSetup
