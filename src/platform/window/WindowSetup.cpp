#include "platform/window/WindowSetup.h"

#include "platform/window/WindowService.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <utility>

namespace WindowSetup {
namespace {

// Runs a corrective request only when the query answered true.
QFuture<void> correctIf(QFuture<bool> query, std::function<QFuture<void>()> correct)
{
    return query
        .then(qApp,
              [correct](bool needed) { return needed ? correct() : QtFuture::makeReadyFuture(); })
        .unwrap();
}

// Swallows a failure: a failed request ends its sequence with no message.
QFuture<void> quietly(QFuture<void> future)
{
    return future.onFailed([] {});
}

// Asks for the minimum size that fits the window's screen now.
QFuture<void> requestMinimumSize(WindowService &s, QSizeF minimum)
{
    return s.setMinimumSize(boundedMinimumSize(minimum, s.availableSize()), s.devicePixelRatio());
}

// From now on, a change of screen or work area that changes the bounded
// minimum size (or the ratio it is sent with) requests it anew.
void followScreenChanges(WindowService &s, QSizeF minimum)
{
    auto last = std::make_shared<std::pair<QSizeF, qreal>>(
        boundedMinimumSize(minimum, s.availableSize()), s.devicePixelRatio());
    s.onAvailableSizeChanged([&s, last, minimum] {
        const std::pair<QSizeF, qreal> now(boundedMinimumSize(minimum, s.availableSize()),
                                           s.devicePixelRatio());
        if (now == *last)
            return;
        *last = now;
        quietly(s.setMinimumSize(now.first, now.second));
    });
}

} // namespace

QSizeF boundedMinimumSize(QSizeF minimum, QSizeF available)
{
    QSizeF size = minimum;
    if (available.width() > 0)
        size.setWidth(qMin(size.width(), available.width()));
    if (available.height() > 0)
        size.setHeight(qMin(size.height(), available.height()));
    return size;
}

QFuture<void> run(WindowService &s, const Settings &settings)
{
    QObject *ctx = qApp;
    auto chain =
        s.waitUntilReadyToShow()
            .then(ctx,
                  [&s] {
                      return correctIf(s.isFullScreen(), [&s] { return s.setFullScreen(false); });
                  })
            .unwrap()
            .then(ctx, [&s] { return correctIf(s.isMaximized(), [&s] { return s.unmaximize(); }); })
            .unwrap()
            .then(ctx, [&s] { return correctIf(s.isMinimized(), [&s] { return s.restore(); }); })
            .unwrap()
            .then(ctx, [&s, settings] { return requestMinimumSize(s, settings.minimumSize); })
            .unwrap()
            .then(ctx, [&s, settings] { followScreenChanges(s, settings.minimumSize); })
            .then(ctx, [&s] { return s.setSkipTaskbar(false); })
            .unwrap()
            .then(ctx, [&s, settings] { return s.setTitle(settings.title); })
            .unwrap()
            .then(ctx,
                  [&s] { return s.setTitleBarStyle(WindowService::TitleBarStyle::Hidden, true); })
            .unwrap()
            .then(ctx, [&s] { showAndFocus(s); });
    return quietly(chain);
}

void showAndFocus(WindowService &s)
{
    QFuture<void> shown = correctIf(s.isMinimized(), [&s] {
                              return s.restore();
                          }).then(qApp, [&s] {
                                return s.showWindow(false);
                            }).unwrap();
    quietly(shown);
    quietly(s.focus());
}

} // namespace WindowSetup
