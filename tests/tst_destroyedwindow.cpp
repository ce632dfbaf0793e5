// The main window destroyed by another program (`xdotool windowclose`, i.e.
// XDestroyWindow): the program, a child process on a real X server, ends
// as if the window had been closed.
#include "platform/window/ForeignDestroyWatcher.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

class DestroyedWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void destroyEvent_data();
    void destroyEvent();
    void programEnds_data();
    void programEnds();
};

void DestroyedWindowTest::destroyEvent_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("destroyed");
    QTest::addColumn<quintptr>("window");
    QTest::addColumn<bool>("expected");

    QTest::newRow("DestroyNotify of the window") << 17 << 0x400006u << quintptr(0x400006) << true;
    QTest::newRow("sent by a client") << (17 | 0x80) << 0x400006u << quintptr(0x400006) << true;
    QTest::newRow("another window") << 17 << 0x400007u << quintptr(0x400006) << false;
    QTest::newRow("UnmapNotify") << 18 << 0x400006u << quintptr(0x400006) << false;
    QTest::newRow("no window yet") << 17 << 0u << quintptr(0) << false;
}

void DestroyedWindowTest::destroyEvent()
{
    QFETCH(int, code);
    QFETCH(quint32, destroyed);
    QFETCH(quintptr, window);
    QFETCH(bool, expected);
    // As XCB hands it over: 32 bytes; the window reported to at 4, the
    // destroyed one at 8, in the client's byte order.
    unsigned char event[32] = {};
    event[0] = static_cast<unsigned char>(code);
    const quint32 parent = 0x1e3u;
    std::memcpy(event + 4, &parent, 4);
    std::memcpy(event + 8, &destroyed, 4);
    QCOMPARE(ForeignDestroyWatcher::isDestroyOf(event, window), expected);
}

void DestroyedWindowTest::programEnds_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("the window alone") << QStringLiteral("window");
    QTest::newRow("with the preview open") << QStringLiteral("window-preview");
}

void DestroyedWindowTest::programEnds()
{
    QFETCH(QString, scenario);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + "/scripted_program", {scenario});
    QVERIFY(program.waitForStarted(10000));
    auto nextLine = [&program](int timeoutMs) {
        QElapsedTimer waited;
        waited.start();
        while (!program.canReadLine() && waited.elapsed() < timeoutMs &&
               program.state() == QProcess::Running)
            program.waitForReadyRead(50);
        return QString::fromUtf8(program.readLine()).trimmed();
    };
    QString line;
    while (!line.startsWith("window: ")) {
        line = nextLine(30000);
        if (line.isEmpty()) {
            program.kill();
            program.waitForFinished();
            QFAIL("the program showed no window");
        }
    }
    const QString id = line.mid(8);

    QProcess xdotool;
    xdotool.start("xdotool", {"windowclose", id});
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
    QElapsedTimer sinceDestroyed;
    sinceDestroyed.start();
    const QString ended = nextLine(10000);
    const qint64 endedAfter = sinceDestroyed.elapsed();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
        QFAIL(qPrintable(
            QStringLiteral("the program still runs without its window (said '%1')").arg(ended)));
    }
    QCOMPARE(ended, QStringLiteral("step: ended"));
    // How soon is the benchmark's matter; here, that it ends the way a close does.
    qInfo("ended %lld ms after its window was destroyed", endedAfter);
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Closed with the preview open, as by its close button: no menu.png.
    QVERIFY(!QFile::exists(dir.filePath("menu.png")));
}

QTEST_GUILESS_MAIN(DestroyedWindowTest)
#include "tst_destroyedwindow.moc"
