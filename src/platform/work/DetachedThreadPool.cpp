/*
 * Builds a parentless pool with one thread per core, or four on smaller machines.
 */
#include "platform/work/DetachedThreadPool.h"

#include <QThread>
#include <QThreadPool>

QThreadPool *newDetachedThreadPool()
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
    return pool;
}
