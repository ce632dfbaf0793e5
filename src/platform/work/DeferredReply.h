#pragma once

#include "platform/diagnostics/Failure.h"

#include <QFuture>
#include <QPromise>
#include <QTimer>
#include <memory>

// Answers that arrive later, on a later turn of the UI thread's event loop,
// never within the call that asked: the window service's replies, and a
// dialog that fails at once, so that a handler attached after the call
// still sees the outcome.
namespace DeferredReply {

template <typename T> QFuture<T> value(T result)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QTimer::singleShot(0, [promise, result] {
        promise->addResult(result);
        promise->finish();
    });
    return promise->future();
}

inline QFuture<void> done()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QTimer::singleShot(0, [promise] { promise->finish(); });
    return promise->future();
}

template <typename T = void> QFuture<T> failure(const QString &text)
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QTimer::singleShot(0, [promise, text] {
        promise->setException(Failure(text));
        promise->finish();
    });
    return promise->future();
}

} // namespace DeferredReply
