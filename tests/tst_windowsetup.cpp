#include "RecordingWindowService.h"
#include "app/StartUp.h"
#include "platform/WindowSetup.h"

#include <QtTest>

using OS = StartUp::OperatingSystem;

namespace {
const QStringList settings{
    "setMinimumSize(800,950,1.25)",
    "setSkipTaskbar(false)",
    "setTitle(Veltra - menukaarten generator)",
    "setTitleBarStyle(hidden,buttons)",
};
// The show step queries minimised first; focus goes out before the show finishes.
const QStringList showAndFocus{"isMinimized", "focus", "show(active)"};
const QStringList showRestoringAndFocus{"isMinimized", "focus", "restore", "show(active)"};
} // namespace

class WindowSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void setupRequestsInOrder_data();
    void setupRequestsInOrder();
    void failedRequestEndsTheSequence_data();
    void failedRequestEndsTheSequence();
    void startUpOnEachSystem_data();
    void startUpOnEachSystem();
};

void WindowSetupTest::setupRequestsInOrder_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("minimizedAgain");
    QTest::addColumn<QStringList>("expected");

    const QStringList ready{"waitUntilReadyToShow"};
    QTest::newRow("normal") << false << false << false << false
                            << ready + QStringList{"isFullScreen", "isMaximized", "isMinimized"} +
                                   settings + showAndFocus;
    QTest::newRow("full screen")
        << true << false << false << false
        << ready + QStringList{"isFullScreen", "setFullScreen(false)", "isMaximized", "isMinimized"} +
               settings + showAndFocus;
    QTest::newRow("maximised")
        << false << true << false << false
        << ready + QStringList{"isFullScreen", "isMaximized", "unmaximize", "isMinimized"} +
               settings + showAndFocus;
    QTest::newRow("minimised")
        << false << false << true << false
        << ready + QStringList{"isFullScreen", "isMaximized", "isMinimized", "restore"} + settings +
               showAndFocus;
    QTest::newRow("all three")
        << true << true << true << false
        << ready +
               QStringList{"isFullScreen", "setFullScreen(false)", "isMaximized", "unmaximize",
                           "isMinimized", "restore"} +
               settings + showAndFocus;
    QTest::newRow("minimised again before show")
        << false << false << false << true
        << ready + QStringList{"isFullScreen", "isMaximized", "isMinimized"} + settings +
               showRestoringAndFocus;
}

void WindowSetupTest::setupRequestsInOrder()
{
    QFETCH(bool, fullScreen);
    QFETCH(bool, maximized);
    QFETCH(bool, minimized);
    QFETCH(bool, minimizedAgain);
    QFETCH(QStringList, expected);

    RecordingWindowService service;
    service.fullScreen = fullScreen;
    service.maximized = maximized;
    service.minimized = minimized;
    service.minimizedAgainBeforeShow = minimizedAgain;
    QFuture<void> setup = WindowSetup::run(service);
    QTRY_VERIFY(setup.isFinished());
    QTRY_COMPARE(service.requests, expected);
    QCOMPARE(service.fullScreen || service.maximized || service.minimized, false);
}

void WindowSetupTest::failedRequestEndsTheSequence_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ready") << "waitUntilReadyToShow" << QStringList{"waitUntilReadyToShow"};
    QTest::newRow("full-screen query")
        << "isFullScreen" << QStringList{"waitUntilReadyToShow", "isFullScreen"};
    QTest::newRow("minimum size")
        << "setMinimumSize"
        << QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized", "isMinimized",
                       settings[0]};
    QTest::newRow("title bar style")
        << "setTitleBarStyle"
        << QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized", "isMinimized"} +
               settings;
    // A failing show does not hold back the focus, which is already requested.
    QTest::newRow("show")
        << "show"
        << QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized", "isMinimized"} +
               settings + showAndFocus;
}

void WindowSetupTest::failedRequestEndsTheSequence()
{
    QFETCH(QString, failAt);
    QFETCH(QStringList, expected);

    RecordingWindowService service;
    service.failAt = failAt;
    QFuture<void> setup = WindowSetup::run(service);
    QTRY_VERIFY(setup.isFinished());
    // Give any wrongly continuing chain the chance to send more.
    QTest::qWait(20);
    QCOMPARE(service.requests, expected);
}

void WindowSetupTest::startUpOnEachSystem_data()
{
    QTest::addColumn<OS>("system");
    QTest::addColumn<bool>("setup");
    QTest::newRow("Windows") << OS::Windows << true;
    QTest::newRow("Linux") << OS::Linux << true;
    QTest::newRow("macOS") << OS::MacOS << true;
    QTest::newRow("other") << OS::Other << false;
}

void WindowSetupTest::startUpOnEachSystem()
{
    QFETCH(OS, system);
    QFETCH(bool, setup);

    RecordingWindowService service;
    StartUp::run(service, system, [&service] {
        service.applicationStarted = true;
        service.requestsBeforeApplication = int(service.requests.size());
    });
    QTRY_VERIFY(service.applicationStarted);
    QTest::qWait(20);

    QCOMPARE(service.requests.first(), QStringLiteral("ensureInitialized"));
    if (setup) {
        // The application starts before the setup gets past its first request.
        QCOMPARE(service.requestsBeforeApplication, 2);
        QCOMPARE(service.requests.last(), QStringLiteral("show(active)"));
        QVERIFY(service.requests.contains("focus"));
    } else {
        QCOMPARE(service.requests, QStringList{"ensureInitialized"});
    }
}

QTEST_GUILESS_MAIN(WindowSetupTest)
#include "tst_windowsetup.moc"
