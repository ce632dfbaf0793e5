// Runs the real start-up against a real X server (started by xvfb-run, no
// window manager) and reads back what the X server knows of the window.
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

class RealWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void xPropertiesOfTheWindow();
    void shownActiveAndFocused();
    void minimumSizeHolds();
    void dragMovesAndEdgesResize();
    void doubleClickMaximisesAndRestores();

private:
    QString xprop(const QString &property);

    std::unique_ptr<MainWindow> m_window;
};

void RealWindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    startProgram(m_window);
    QTRY_VERIFY(m_window && m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

QString RealWindowTest::xprop(const QString &property)
{
    QProcess process;
    process.start("xprop", {"-id", QString::number(m_window->winId()), property});
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

void RealWindowTest::xPropertiesOfTheWindow()
{
    QCOMPARE(xprop("_NET_WM_NAME").trimmed(),
             QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Veltra - menukaarten generator\""));
    QCOMPARE(xprop("WM_NAME").trimmed(),
             QStringLiteral("WM_NAME(STRING) = \"Veltra - menukaarten generator\""));
    QVERIFY2(xprop("WM_NORMAL_HINTS").contains("program specified minimum size: 800 by 950"),
             qPrintable(xprop("WM_NORMAL_HINTS")));
    // No system decorations: the decorations field of the Motif hints is 0.
    const QString motif = xprop("_MOTIF_WM_HINTS");
    QVERIFY2(motif.contains("= 0x2, 0x1, 0x0,"), qPrintable(motif));
    QVERIFY(!xprop("_NET_WM_STATE").contains("SKIP_TASKBAR"));
    QVERIFY(xprop("_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_NORMAL"));
    QVERIFY(!xprop("WM_TRANSIENT_FOR").contains("window id"));
}

void RealWindowTest::shownActiveAndFocused()
{
    QTRY_COMPARE(QApplication::activeWindow(), m_window.get());
    QVERIFY(!m_window->isMinimized() && !m_window->isMaximized() && !m_window->isFullScreen());
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    QVERIFY(bar->windowButtonsVisible());
    QCOMPARE(bar->height(), 56);
}

void RealWindowTest::minimumSizeHolds()
{
    QCOMPARE(m_window->minimumSize(), QSize(800, 950));
    m_window->resize(600, 700);
    QCOMPARE(m_window->size(), QSize(800, 950));
}

void RealWindowTest::dragMovesAndEdgesResize()
{
    // Without a window manager there is no system move or resize: the title
    // bar and the edges do it themselves. The real pointer drives it.
    auto drag = [](QPoint from, QPoint to) {
        const QStringList steps{"mousemove", QString::number(from.x()), QString::number(from.y()),
                                "mousedown", "1", "sleep", "0.2",
                                "mousemove", QString::number(to.x()), QString::number(to.y()),
                                "sleep", "0.2", "mouseup", "1"};
        return QProcess::execute("xdotool", steps) == 0;
    };
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    const QPoint start = m_window->pos();
    const QPoint grip = bar->mapToGlobal(QPoint(200, 28));
    QVERIFY(drag(grip, grip + QPoint(40, 30)));
    QTRY_COMPARE(m_window->pos(), start + QPoint(40, 30));

    const QSize before = m_window->size();
    const QPoint edge = m_window->mapToGlobal(QPoint(m_window->width() - 2, m_window->height() / 2));
    QVERIFY(drag(edge, edge + QPoint(100, 0)));
    QTRY_COMPARE(m_window->size(), before + QSize(100, 0));
    QCOMPARE(m_window->pos(), start + QPoint(40, 30));
}

void RealWindowTest::doubleClickMaximisesAndRestores()
{
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    const QRect normal = m_window->geometry();
    const QPoint grip = bar->mapToGlobal(QPoint(200, 28));
    auto doubleClick = [grip] {
        return QProcess::execute("xdotool", {"mousemove", QString::number(grip.x()),
                                             QString::number(grip.y()), "click", "--repeat", "2",
                                             "--delay", "80", "1"}) == 0;
    };
    QVERIFY(doubleClick());
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), m_window->screen()->availableGeometry());

    const QPoint restoreGrip = bar->mapToGlobal(QPoint(200, 28));
    QProcess::execute("xdotool", {"mousemove", QString::number(restoreGrip.x()),
                                  QString::number(restoreGrip.y()), "click", "--repeat", "2",
                                  "--delay", "80", "1"});
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), normal);
}

QTEST_MAIN(RealWindowTest)
#include "tst_realwindow.moc"
