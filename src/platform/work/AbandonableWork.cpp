#include "platform/work/AbandonableWork.h"

#include <QThreadPool>

namespace {

// The pool's thread count changes by one for each piece of work that gives
// up its place and back when it ends; from any thread, one at a time.
void changeThreadCount(QThreadPool *pool, int by)
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    pool->setMaxThreadCount(pool->maxThreadCount() + by);
}

} // namespace

bool AbandonableWork::begin()
{
    const QMutexLocker lock(&m_mutex);
    m_running = !m_abandoned;
    return m_running;
}

void AbandonableWork::end()
{
    const QMutexLocker lock(&m_mutex);
    m_running = false;
    if (m_placeGivenUp) {
        m_placeGivenUp = false;
        changeThreadCount(m_pool, -1);
    }
}

void AbandonableWork::abandon()
{
    const QMutexLocker lock(&m_mutex);
    if (m_abandoned)
        return;
    m_abandoned = true;
    if (m_running) {
        m_placeGivenUp = true;
        changeThreadCount(m_pool, +1);
    }
}

bool AbandonableWork::isAbandoned() const
{
    const QMutexLocker lock(&m_mutex);
    return m_abandoned;
}
