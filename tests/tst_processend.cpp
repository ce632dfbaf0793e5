// The process's last step (platform/work/ProcessEnd): process_end_probe as a
// child process ends through it, at once, with its status, its output and
// its exit handlers; on Windows (under Wine) also where the libraries'
// detach would wait for good.
#include <QProcess>
#include <QtTest>

class ProcessEndTest : public QObject
{
    Q_OBJECT
private slots:
    void endsWithExitHandlersAndStatus();
};

void ProcessEndTest::endsWithExitHandlersAndStatus()
{
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    probe.start(QCoreApplication::applicationDirPath() + "/process_end_probe", QStringList());
    QVERIFY(probe.waitForStarted(10000));
    if (!probe.waitForFinished(20000)) {
        probe.kill();
        probe.waitForFinished();
        QFAIL("the probe did not end");
    }
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 7);
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).remove('\r'),
             QStringLiteral("work done\nexit handler\nstatic object destroyed\n"));
    qInfo("the probe ended after %lld ms", clock.elapsed());
}

QTEST_GUILESS_MAIN(ProcessEndTest)
#include "tst_processend.moc"
