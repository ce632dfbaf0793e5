// Work its owner stops waiting for: it does not run when abandoned before
// it began, and while it runs it holds no place another piece needs.
#include "platform/work/AbandonableWork.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>
#include <memory>

class AbandonableWorkTest : public QObject
{
    Q_OBJECT
private slots:
    void abandonedWorkGivesUpItsThread();
    void workAbandonedBeforeItBeganDoesNotRun();
};

void AbandonableWorkTest::abandonedWorkGivesUpItsThread()
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore started, release, nextRan;
    auto stuck = std::make_shared<AbandonableWork>(&pool);
    QFuture<void> first = QtConcurrent::run(&pool, [&, stuck] {
        if (!stuck->begin())
            return;
        started.release();
        release.acquire();
        stuck->end();
    });
    QVERIFY(started.tryAcquire(1, 10000));

    stuck->abandon();
    auto next = std::make_shared<AbandonableWork>(&pool);
    QFuture<void> second = QtConcurrent::run(&pool, [&, next] {
        if (next->begin()) {
            nextRan.release();
            next->end();
        }
    });
    // Runs while the abandoned work still holds its thread.
    QVERIFY(nextRan.tryAcquire(1, 10000));
    release.release();
    first.waitForFinished();
    second.waitForFinished();
    // The pool is back to its own size once the abandoned work has ended.
    QCOMPARE(pool.maxThreadCount(), 1);
}

void AbandonableWorkTest::workAbandonedBeforeItBeganDoesNotRun()
{
    QThreadPool pool;
    AbandonableWork work(&pool);
    work.abandon();
    QVERIFY(work.isAbandoned());
    QVERIFY(!work.begin());
    QCOMPARE(pool.maxThreadCount(), QThreadPool().maxThreadCount());
}

QTEST_GUILESS_MAIN(AbandonableWorkTest)
#include "tst_abandonablework.moc"
