// HandOff at the program's end: work whose outcome is still on its way to
// the UI thread when the application goes.
#include "platform/diagnostics/Failure.h"
#include "platform/work/HandOff.h"

#include <QtTest>

class HandOffTest : public QObject
{
    Q_OBJECT
private slots:
    void unsettledAtProgramEndFails();
};

// The outcome's watcher goes with the application: what waits on it is told
// of a failure (Qt 6.4's onFailed() would read a value that a cancel never
// gave: undefined behaviour, which the sanitizers of this build stop at).
void HandOffTest::unsettledAtProgramEndFails()
{
    QPromise<QByteArray> underWay;
    underWay.start();
    bool valueReached = false;
    QString failure;
    QFuture<QByteArray> chain;
    {
        int argc = 1;
        char name[] = "tst_handoff";
        char *argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        chain = HandOff::onUiThread(underWay.future())
                    .then([&](const QByteArray &bytes) {
                        valueReached = true;
                        return bytes;
                    })
                    .onFailed([&](const std::exception &thrown) {
                        failure = Failure::from(thrown).diagnostic();
                        return QByteArray("failed");
                    });
        QCoreApplication::processEvents();
        QVERIFY(!chain.isFinished());
    }
    QVERIFY(chain.isFinished());
    QVERIFY(!chain.isCanceled());
    QCOMPARE(chain.result(), QByteArray("failed"));
    QVERIFY(!valueReached);
    QCOMPARE(failure, QStringLiteral("The program ended before the work had finished"));
    underWay.finish();
}

QTEST_APPLESS_MAIN(HandOffTest)
#include "tst_handoff.moc"
