/*
 * Keeps a locked table of the work under way, from id to description, and waits for it to empty at
 * exit. A piece enters the table when constructed and leaves it at done() or destruction.
 * finishAll() runs an event loop while it waits, because work started through run() reports its
 * end on the UI thread through that loop.
 */
#include "platform/work/UnfinishedWork.h"

#include "platform/diagnostics/DiagnosticText.h"
#include "platform/work/DetachedThreadPool.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QEventLoop>
#include <QMap>
#include <QMutex>
#include <QThreadPool>
#include <QTimer>

namespace UnfinishedWork {

namespace {

// Pieces are made and finished on worker threads too.
QMutex &registryLock()
{
    static QMutex lock;
    return lock;
}

QMap<quint64, QString> &registry()
{
    static QMap<quint64, QString> pieces;
    return pieces;
}

// Guarded by registryLock(); raised before use, so the first piece gets 1.
quint64 nextId = 0;

} // namespace

Piece::Piece(QString what)
{
    const QMutexLocker locker(&registryLock());
    m_id = ++nextId;
    registry().insert(m_id, std::move(what));
}

Piece::~Piece()
{
    // Harmless after an explicit done(): removing an id that is no longer there changes nothing.
    done();
}

void Piece::done()
{
    const QMutexLocker locker(&registryLock());
    registry().remove(m_id);
}

Token begin(const QString &what)
{
    return std::make_shared<Piece>(what);
}

int count()
{
    const QMutexLocker locker(&registryLock());
    return int(registry().size());
}

bool finishAll(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    if (count() > 0) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (count() == 0 || deadline.hasExpired())
                loop.quit();
        });
        // A piece that ends on another thread does not wake this loop, so the count is checked
        // every 10 ms.
        poll.start(10);
        loop.exec();
    }
    // What finished may still have a word to say (a failure line).
    QCoreApplication::sendPostedEvents();
    QStringList left;
    {
        const QMutexLocker locker(&registryLock());
        // Copied under the lock, so that the warnings are written without holding it.
        left = registry().values();
    }
    for (const QString &what : left)
        qWarning().noquote() << QStringLiteral("The program ends before %1 has finished")
                                    .arg(DiagnosticText::oneLine(what));
    return left.isEmpty();
}

QThreadPool *pool()
{
    static QThreadPool *const threads = newDetachedThreadPool();
    return threads;
}

} // namespace UnfinishedWork
