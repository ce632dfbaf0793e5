#pragma once

#include "platform/diagnostics/Failure.h"

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QtConcurrent>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Work that runs on a worker thread and finishes on the UI thread, and
// what follows on the UI thread while its receiver is still there.
//
// The outcome crosses over through a QFutureWatcher, never through a
// continuation attached with QFuture::then(): Qt 6.4 can run such a
// continuation twice, the second time crashing, when it is attached while
// a worker thread finishes the future. A watcher made on the UI thread
// reports there, once.
//
// The UI thread never blocks on a worker, but for these waits, each for work
// on the program's own pictures (never a user's file, which may stall) and
// bounded by it:
// - app/ProgramIcon::apply(): the window icon's eight small PNGs from the
//   program's resources, read on a worker from start-up on; a few ms at most.
// - card/CardBackground::take(): the card's template, decoded for the card's
//   size on a worker while the window is set up; one decode of the shipped
//   template (tens of ms on a slow machine).
// - card/CardArea::renderPrepared(): the capture's canvas with the template
//   drawn, started on a worker during the capture's 10 ms wait and waited
//   for only once a worker has it under way; one draw of the template.
namespace HandOff {

// Calls done(future) on the UI thread once future has finished; result()
// then gives the value or throws what the work threw. With a receiver, done
// is dropped when the receiver is deleted first. Call it on the UI thread.
template <typename T, typename Done>
void whenFinished(const QFuture<T> &future, QObject *receiver, Done &&done)
{
    // As the receiver's child, the watcher goes away with it, and done with it.
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, done = std::forward<Done>(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->future());
                     });
    watcher->setFuture(future);
}

// Runs work() on a thread of pool (Qt's global pool when null), then
// done(future) on the UI thread as whenFinished() does.
template <typename Work, typename Done>
void run(QThreadPool *pool, QObject *receiver, Work &&work, Done &&done)
{
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    QFuture<Result> future = pool ? QtConcurrent::run(pool, std::forward<Work>(work))
                                  : QtConcurrent::run(std::forward<Work>(work));
    whenFinished(future, receiver, std::forward<Done>(done));
}

// Settles promise with the outcome of a finished future: its value, or what
// it threw. The promise is finished afterwards.
template <typename T> void settle(QPromise<T> &promise, QFuture<T> finished)
{
    try {
        if constexpr (std::is_void_v<T>) {
            finished.waitForFinished();
        } else {
            promise.addResult(finished.result());
        }
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

// Runs work() on a thread of pool (Qt's global pool when null); the
// returned future finishes on the UI thread with its value or what it
// threw, so that continuations attached there never race a worker thread.
// afterwards() runs on the UI thread right after the future has finished.
template <typename Work, typename Afterwards>
auto onPool(QThreadPool *pool, Work &&work, Afterwards &&afterwards)
    -> QFuture<std::invoke_result_t<std::decay_t<Work>>>
{
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    run(pool, nullptr, std::forward<Work>(work),
        [promise, afterwards = std::forward<Afterwards>(afterwards)](
            const QFuture<Result> &finished) mutable {
            settle(*promise, finished);
            afterwards();
        });
    return promise->future();
}

template <typename Work>
auto onPool(QThreadPool *pool, Work &&work) -> QFuture<std::invoke_result_t<std::decay_t<Work>>>
{
    return onPool(pool, std::forward<Work>(work), [] {});
}

// For a future that finishes on the UI thread: next(value) (next() for a
// future of void) runs there once it has its value, unless receiver has been
// deleted by then. The returned future finishes after next, or fails with
// the future's failure (next does not run then). The application is the
// continuation's context, not the receiver: Qt 6.4 stops the program when
// a continuation's context is deleted before its future finishes.
template <typename T, typename Next>
QFuture<void> then(QFuture<T> future, QObject *receiver, Next &&next)
{
    QPointer<QObject> guard(receiver);
    if constexpr (std::is_void_v<T>) {
        return future.then(qApp, [guard, next = std::forward<Next>(next)]() mutable {
            if (guard)
                next();
        });
    } else {
        return future.then(qApp, [guard, next = std::forward<Next>(next)](const T &value) mutable {
            if (guard)
                next(value);
        });
    }
}

// A started promise that, should its last owner drop it unsettled, finishes
// with a Failure rather than as cancelled: Qt 6.4's onFailed() passes a
// cancelled future on as one with a value, reading a result that is not
// there (undefined behaviour), and the chains of this program end in
// onFailed().
template <typename T> std::shared_ptr<QPromise<T>> failingWhenDropped()
{
    auto promise = std::shared_ptr<QPromise<T>>(new QPromise<T>, [](QPromise<T> *dropped) {
        if (!dropped->future().isFinished()) {
            dropped->setException(
                Failure(QStringLiteral("The program ended before the work had finished")));
            dropped->finish();
        }
        delete dropped;
    });
    promise->start();
    return promise;
}

// The outcome of future, reached on the UI thread: continuations attached to
// the returned future on the UI thread cannot race the worker thread that
// finishes future. Call it on the UI thread. When the program ends first
// (the application, which watches future, is deleted), the returned future
// finishes with a Failure.
template <typename T> QFuture<T> onUiThread(const QFuture<T> &future)
{
    auto promise = failingWhenDropped<T>();
    QFuture<T> reached = promise->future();
    whenFinished(future, qApp,
                 [promise](const QFuture<T> &finished) { settle(*promise, finished); });
    return reached;
}

} // namespace HandOff
