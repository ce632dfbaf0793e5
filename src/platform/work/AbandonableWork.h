#pragma once

#include <QMutex>

class QThreadPool;

// One piece of work on a pool that its owner may stop waiting for. Work
// abandoned before it began does not run; work abandoned while it runs
// gives up its place in the pool: the pool takes one more thread until it
// ends, so that the owner's next work starts at once instead of queueing
// behind work whose outcome nobody wants. Its outcome is the owner's to drop.
class AbandonableWork
{
public:
    explicit AbandonableWork(QThreadPool *pool) : m_pool(pool) {}
    AbandonableWork(const AbandonableWork &) = delete;
    AbandonableWork &operator=(const AbandonableWork &) = delete;

    // On the worker, first: false when the work was abandoned before it
    // began (it is not to run then).
    bool begin();
    // On the worker, last, when begin() was true.
    void end();

    // On any thread.
    void abandon();
    bool isAbandoned() const;

private:
    QThreadPool *m_pool;
    mutable QMutex m_mutex;
    bool m_running = false;
    bool m_abandoned = false;
    bool m_placeGivenUp = false;
};
