/*
 * Checks the exact order of the requests that the start-up and window setup send to a window
 * service. A RecordingWindowService takes the place of the real window: a test sets its state or a
 * point of failure, runs WindowSetup or StartUp against it, and compares the recorded request
 * texts with a full expected list. The work is asynchronous, so the tests let the event loop run
 * before they judge the list. The minimum size is also followed after the setup, through a
 * callback that the setup leaves in the service.
 */
#include "RecordingWindowService.h"
#include "TestHelpers.h"
#include "app/MyApp.h"
#include "app/StartUp.h"
#include "platform/window/WindowSetup.h"

#include <QtTest>

using OS = StartUp::OperatingSystem;

namespace {
// The order matters: tests compare whole lists, and settings[0] must stay the minimum size,
// because other rows pick or replace it by position. The third number there is the service's
// ratio.
const QStringList settings{
    "setMinimumSize(800,950,1.25)",
    "setSkipTaskbar(false)",
    "setTitle(Veltra - menukaarten generator)",
    "setTitleBarStyle(hidden,buttons)",
};
// The show step queries minimised first; focus goes out before the show finishes.
const QStringList showAndFocus{"isMinimized", "focus", "show(active)"};
// For a window minimised between the setup's own check and the show step: the second query finds
// it, and restore comes after focus but before the show.
const QStringList showRestoringAndFocus{"isMinimized", "focus", "restore", "show(active)"};
} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself but fills the table of rows for the slot of the same name.
class WindowSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void setupRequestsInOrder_data();
    void setupRequestsInOrder();
    void failedRequestEndsTheSequence_data();
    void failedRequestEndsTheSequence();
    void minimumSizeFitsTheScreen_data();
    void minimumSizeFitsTheScreen();
    void minimumSizeFollowsTheScreen();
    void startUpOnEachSystem_data();
    void startUpOnEachSystem();
};

// The first three flags are the window's state at the start. Each one set adds its undoing request
// straight after the query that finds it, and the queries keep their order: full screen,
// maximised, minimised.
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
    QTest::newRow("full screen") << true << false << false << false
                                 << ready +
                                        QStringList{"isFullScreen", "setFullScreen(false)",
                                                    "isMaximized", "isMinimized"} +
                                        settings + showAndFocus;
    QTest::newRow("maximised") << false << true << false << false
                               << ready +
                                      QStringList{"isFullScreen", "isMaximized", "unmaximize",
                                                  "isMinimized"} +
                                      settings + showAndFocus;
    QTest::newRow("minimised") << false << false << true << false
                               << ready +
                                      QStringList{"isFullScreen", "isMaximized", "isMinimized",
                                                  "restore"} +
                                      settings + showAndFocus;
    QTest::newRow("all three") << true << true << true << false
                               << ready + QStringList{"isFullScreen", "setFullScreen(false)",
                                                      "isMaximized",  "unmaximize",
                                                      "isMinimized",  "restore"} +
                                      settings + showAndFocus;
    // The first isMinimized still answers no, so no restore comes before the settings; only the
    // query in the show step sees the change.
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
    QFuture<void> setup = WindowSetup::run(service, MyApp::window);
    QTRY_VERIFY(setup.isFinished());
    // Retries until the list matches, so requests that arrive after the future has finished still
    // count.
    QTRY_COMPARE(service.requests, expected);
    // Whatever state the window began in, it must end as a normal one.
    QCOMPARE(service.fullScreen || service.maximized || service.minimized, false);
}

// failAt is a bare request name, while the recorded text also carries the arguments. The failing
// request is itself recorded, so it ends each list except for the show row, where it is the last
// one anyway.
void WindowSetupTest::failedRequestEndsTheSequence_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ready") << "waitUntilReadyToShow" << QStringList{"waitUntilReadyToShow"};
    QTest::newRow("full-screen query")
        << "isFullScreen" << QStringList{"waitUntilReadyToShow", "isFullScreen"};
    QTest::newRow("minimum size") << "setMinimumSize"
                                  << QStringList{"waitUntilReadyToShow", "isFullScreen",
                                                 "isMaximized", "isMinimized", settings[0]};
    // Even the last setting counts: when it fails, neither the focus nor the show is requested.
    QTest::newRow("title bar style")
        << "setTitleBarStyle"
        << QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized", "isMinimized"} +
               settings;
    // A failing show does not hold back the focus, which is already requested.
    QTest::newRow("show") << "show"
                          << QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized",
                                         "isMinimized"} +
                                 settings + showAndFocus;
}

void WindowSetupTest::failedRequestEndsTheSequence()
{
    QFETCH(QString, failAt);
    QFETCH(QStringList, expected);

    RecordingWindowService service;
    service.failAt = failAt;
    QFuture<void> setup = WindowSetup::run(service, MyApp::window);
    // The future must finish after a failure too, or whoever waits for the setup would hang.
    QTRY_VERIFY(setup.isFinished());
    // Any wrongly continuing chain sends more meanwhile.
    runUntilIdle();
    // Compared once, after the loop is idle. A retrying comparison could pass on a list that was
    // right for a moment and then grew.
    QCOMPARE(service.requests, expected);
}

// Width and height are limited separately, each to the smaller of the wanted and the available
// value: 1366x738 leaves the width at 800 but cuts the height from 950 to 738.
void WindowSetupTest::minimumSizeFitsTheScreen_data()
{
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<QString>("request");

    QTest::newRow("room for 800x950") << QSizeF(1920, 1160) << "setMinimumSize(800,950,1.25)";
    QTest::newRow("exactly 800x950") << QSizeF(800, 950) << "setMinimumSize(800,950,1.25)";
    QTest::newRow("1366x768 less a panel") << QSizeF(1366, 738) << "setMinimumSize(800,738,1.25)";
    // 1920 / 1.5 = 1280 and 1080 / 1.5 = 720: the available size is in scaled units, not in screen
    // pixels.
    QTest::newRow("1920x1080 at 150%") << QSizeF(1280, 720) << "setMinimumSize(800,720,1.25)";
    // The fraction is kept, not rounded.
    QTest::newRow("narrow and short") << QSizeF(700.5, 600) << "setMinimumSize(700.5,600,1.25)";
    QTest::newRow("narrow only") << QSizeF(640, 1000) << "setMinimumSize(640,950,1.25)";
    // A default QSizeF is -1 by -1. Taken as a real limit it would give a negative minimum, so the
    // full size is expected.
    QTest::newRow("unknown") << QSizeF() << "setMinimumSize(800,950,1.25)";
}

void WindowSetupTest::minimumSizeFitsTheScreen()
{
    QFETCH(QSizeF, available);
    QFETCH(QString, request);

    RecordingWindowService service;
    service.available = available;
    QFuture<void> setup = WindowSetup::run(service, MyApp::window);
    QTRY_VERIFY(setup.isFinished());
    // Only the numbers change, never the requests or their order.
    QStringList expected =
        QStringList{"waitUntilReadyToShow", "isFullScreen", "isMaximized", "isMinimized"} +
        settings + showAndFocus;
    // Index 4 is the minimum size: the wait and three queries come before it.
    expected[4] = request;
    QTRY_COMPARE(service.requests, expected);
}

void WindowSetupTest::minimumSizeFollowsTheScreen()
{
    RecordingWindowService service;
    QFuture<void> setup = WindowSetup::run(service, MyApp::window);
    QTRY_VERIFY(setup.isFinished());
    // One wait, three queries, four settings and three for the show make 11. All must be in before
    // changeTo clears the list, or a late one would be taken for an answer to a screen change.
    QTRY_COMPARE(service.requests.size(), 11);
    QVERIFY(service.availableSizeChanged);
    // Plays one screen change: sets the new values first, then calls the callback as the service
    // would, and returns only the requests that this change caused.
    auto changeTo = [&](QSizeF available, qreal ratio) {
        service.requests.clear();
        service.available = available;
        service.ratio = ratio;
        service.availableSizeChanged();
        runUntilIdle();
        return service.requests;
    };

    // Moved to a laptop's screen, then a panel appears, then back.
    QCOMPARE(changeTo({1366, 768}, 1.25), QStringList{"setMinimumSize(800,768,1.25)"});
    QCOMPARE(changeTo({1366, 738}, 1.25), QStringList{"setMinimumSize(800,738,1.25)"});
    // The same screen reported twice causes no second request.
    QCOMPARE(changeTo({1366, 738}, 1.25), QStringList());
    // The size stays 800x738, but a new ratio alone is enough to ask again.
    QCOMPARE(changeTo({1366, 738}, 1.0), QStringList{"setMinimumSize(800,738,1)"});
    QCOMPARE(changeTo({2560, 1400}, 1.0), QStringList{"setMinimumSize(800,950,1)"});
    // Between screens with room nothing is asked again.
    QCOMPARE(changeTo({1920, 1160}, 1.0), QStringList());

    // A setup that ended before the minimum size does not follow the screen.
    RecordingWindowService failing;
    // Fails at the third request, two before the minimum size, so the callback must still be
    // unset.
    failing.failAt = "isMaximized";
    QFuture<void> ended = WindowSetup::run(failing, MyApp::window);
    QTRY_VERIFY(ended.isFinished());
    runUntilIdle();
    QVERIFY(!failing.availableSizeChanged);
}

// The setup column tells whether the window setup is expected to run; the application must start
// on every system listed.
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
    // The callback notes how many requests had been made when the application started, which shows
    // whether the start waited for the setup.
    StartUp::run(service, system, MyApp::window, [&service] {
        service.applicationStarted = true;
        service.requestsBeforeApplication = int(service.requests.size());
    });
    QTRY_VERIFY(service.applicationStarted);
    // The application can start while the setup is still under way, so the rest of its requests
    // are let through before the list is checked.
    runUntilIdle();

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

// No real window is made, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(WindowSetupTest)
#include "tst_windowsetup.moc"
