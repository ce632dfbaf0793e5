// Runs the real start-up against a real X server (started by xvfb-run, with
// no window manager or under openbox, on a large or a 1366x768 screen, or at
// 300 % on a large screen and on a 1600x1200 one) and reads back what the X
// server knows of the window.
#include "TestHelpers.h"
#include "app/MainWindow.h"
#include "app/ProgramStart.h"
#include "card/CardArea.h"
#include "card/CardScrollArea.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "card/SlotRow.h"
#include "export/CaptureController.h"
#include "export/PreviewOverlay.h"
#include "ui/ActionButton.h"
#include "ui/SaveNote.h"
#include "ui/TitleBar.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Runs xdotool while the event loop goes on, so that the window reacts to
// each step as it comes, as it would to a real pointer.
bool xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start("xdotool", arguments);
    if (!process.waitForStarted() ||
        !QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The X server's pixels under a point of Qt's global logical coordinates
// (one screen at the origin).
QPoint native(QPoint logical)
{
    return logical * qApp->devicePixelRatio();
}

QStringList at(QPoint p)
{
    const QPoint x = native(p);
    return {"mousemove", QString::number(x.x()), QString::number(x.y())};
}

QToolButton *windowButton(QWidget *bar, const QString &name)
{
    for (QToolButton *b : bar->findChildren<QToolButton *>()) {
        if (b->accessibleName() == name && b->isVisible())
            return b;
    }
    return nullptr;
}

} // namespace

class RealWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void xPropertiesOfTheWindow();
    void shownActiveAndFocused();
    void minimumSizeHolds();
    void fitsTheScreen();
    void printsTheWholeCard();
    void narrowCardScrollsSideways();
    void tapOnTitleBarIsNoDrag();
    void dragMovesAndEdgesResize();
    void doubleClickMaximisesAndRestores();
    void windowButtonsLoseHoverWhenTheWindowChanges();
    void minimumSizeFollowsTheWorkArea();

private:
    QString xprop(const QString &property, WId window = 0);
    void noteGivesWayToThePointer();
    QSize expectedMinimumSize() const;

    std::unique_ptr<MainWindow> m_window;
};

void RealWindowTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    startProgram(m_window);
    QTRY_VERIFY(m_window && m_window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QProcess root;
    root.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    QVERIFY(root.waitForFinished(10000));
    qInfo() << "window manager:" << root.readAllStandardOutput().contains("window id")
            << "work area:" << m_window->screen()->availableGeometry();
}

QSize RealWindowTest::expectedMinimumSize() const
{
    return QSize(800, 950).boundedTo(m_window->screen()->availableGeometry().size());
}

QString RealWindowTest::xprop(const QString &property, WId window)
{
    QProcess process;
    process.start("xprop", {"-len", "1000000", "-id",
                            QString::number(window ? window : m_window->winId()), property});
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
    const QSize minimum = expectedMinimumSize() * m_window->devicePixelRatioF();
    QVERIFY2(xprop("WM_NORMAL_HINTS")
                 .contains(QStringLiteral("program specified minimum size: %1 by %2")
                               .arg(minimum.width())
                               .arg(minimum.height())),
             qPrintable(xprop("WM_NORMAL_HINTS")));
    // No system decorations: the decorations field of the Motif hints is 0.
    const QString motif = xprop("_MOTIF_WM_HINTS");
    QVERIFY2(motif.contains("= 0x2, 0x1, 0x0,"), qPrintable(motif));
    QVERIFY(!xprop("_NET_WM_STATE").contains("SKIP_TASKBAR"));
    QVERIFY(xprop("_NET_WM_WINDOW_TYPE").contains("_NET_WM_WINDOW_TYPE_NORMAL"));
    QVERIFY(!xprop("WM_TRANSIENT_FOR").contains("window id"));

    // The program's icon, from the task bar's smallest size to 256, in the
    // screen's pixels: at 300 % the 16 of a task bar are 48 (Qt sets none
    // larger than 256).
    const QString icon = xprop("_NET_WM_ICON");
    const QRegularExpression iconSize(QStringLiteral(R"(Icon \((\d+) x \d+\))"));
    QStringList sizes;
    for (auto it = iconSize.globalMatch(icon); it.hasNext();)
        sizes << it.next().captured(1);
    for (int size : {16, 32, 48, 256}) {
        const int pixels = qRound(size * m_window->devicePixelRatioF());
        if (pixels <= 256)
            QVERIFY2(sizes.contains(QString::number(pixels)), qPrintable(sizes.join(u' ')));
    }

    // The application's icon, for the windows after this one, has every size
    // too, and gives any size up to the largest,
    const QIcon appIcon = QApplication::windowIcon();
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QVERIFY2(appIcon.availableSizes().contains(QSize(size, size)),
                 qPrintable(QString::number(size)));
    for (int size : {20, 48, 256}) {
        const QImage picture = appIcon.pixmap(QSize(size, size), 1.0).toImage();
        QCOMPARE(picture.size(), QSize(size, size));
        QVERIFY(picture.pixelColor(size / 2, size / 2).alpha() > 0);
    }

    // and Qt gives it to a window after this one.
    QWidget later;
    later.show();
    QVERIFY(QTest::qWaitForWindowExposed(&later));
    const QString laterIcon = xprop("_NET_WM_ICON", later.winId());
    const int smallest = qRound(16 * later.devicePixelRatioF());
    QVERIFY2(laterIcon.contains(QStringLiteral("Icon (%1 x %1)").arg(smallest)),
             qPrintable(laterIcon.left(200)));

    // Task bars match the window to its launcher entry by WM_CLASS's class.
    const QRegularExpression wmClass(R"re(WM_CLASS\(STRING\) = "[^"]*", "([^"]*)")re");
    const QRegularExpressionMatch match = wmClass.match(xprop("WM_CLASS"));
    QVERIFY2(match.hasMatch(), qPrintable(xprop("WM_CLASS")));
    QSettings desktopFile(QStringLiteral(MENUKAART_DESKTOP_FILE), QSettings::IniFormat);
    QCOMPARE(match.captured(1), desktopFile.value("Desktop Entry/StartupWMClass").toString());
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
    QCOMPARE(m_window->minimumSize(), expectedMinimumSize());
    m_window->resize(expectedMinimumSize() - QSize(100, 100));
    QTRY_COMPARE(m_window->size(), expectedMinimumSize());
}

void RealWindowTest::fitsTheScreen()
{
    // The whole window on the work area, the print button on screen at the
    // window's corner; the card keeps its height and scrolls when short.
    const QRect area = m_window->screen()->availableGeometry();
    QVERIFY2(area.contains(m_window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(m_window->x())
                                                                      .arg(m_window->y())
                                                                      .arg(m_window->width())
                                                                      .arg(m_window->height())));
    MyHomePageState *state = m_window->homePage()->state();
    ActionButton *button = state->printButton();
    const QRect onScreen(button->mapToGlobal(QPoint()), button->size());
    QVERIFY(area.contains(onScreen));
    QVERIFY(button->isVisible());
    QCOMPARE(state->cardArea()->size(), QSize(800, qMax(894, m_window->height() - 56)));
}

void RealWindowTest::printsTheWholeCard()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    MyHomePageState *state = m_window->homePage()->state();
    ActionButton *button = state->printButton();

    // The real pointer and keyboard: the button is reachable on screen.
    const QPoint centre = button->mapToGlobal(button->rect().center());
    QVERIFY(xdotool(at(centre) + QStringList{"click", "1"}));
    QTRY_VERIFY(m_window->findChild<PreviewOverlay *>());
    QVERIFY(xdotool({"key", "Escape"}));
    const QString file = dir.filePath("menu.png");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file) && QImage(file).width() > 0, 10000);
    noteGivesWayToThePointer();
    if (QTest::currentTestFailed())
        return;
    const QImage saved(file);
    const qreal ratio = m_window->devicePixelRatioF();
    QCOMPARE(saved.size(), captureSize(QSizeF(800, 894), ratio));

    // The large screen's picture is the one every other screen must equal.
    const QString written = qEnvironmentVariable("REALWINDOW_WRITE_REFERENCE");
    if (!written.isEmpty()) {
        QFile::remove(written);
        QVERIFY(QFile::copy(file, written));
    }
    const QString reference = qEnvironmentVariable("REALWINDOW_REFERENCE");
    if (!reference.isEmpty()) {
        const QImage expected(reference);
        QVERIFY2(!expected.isNull(), qPrintable(reference));
        QCOMPARE(saved.size(), expected.size());
        QCOMPARE(saved.convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }
}

// The note saying where the card went hides no slot where the card has
// room for it; scrolled down on a small screen, it covers one, and the real
// pointer going onto it there sends it elsewhere.
void RealWindowTest::noteGivesWayToThePointer()
{
    MyHomePage *page = m_window->homePage();
    MyHomePageState *state = page->state();
    SaveNote *note = page->findChild<SaveNote *>();
    QTRY_VERIFY(note && note->isVisible());
    const auto overSlot = [&] {
        QRect over;
        for (const QString &letter : {"A", "B", "C", "D"}) {
            const SlotRow *row = state->row(letter);
            over |= note->geometry() & row->childrenRect().translated(row->mapTo(page, QPoint()));
        }
        return over;
    };
    QCOMPARE(overSlot(), QRect());
    QScrollBar *down = state->cardScroller()->verticalScrollBar();
    down->setValue(down->maximum());
    const auto back = qScopeGuard([&] {
        down->setValue(0);
        note->hide();
    });
    const QRect over = overSlot();
    if (!over.isEmpty()) {
        const QPoint pointer = over.center();
        QVERIFY(xdotool(at(page->mapToGlobal(pointer))));
        QTRY_VERIFY(!note->geometry().contains(pointer));
        QVERIFY(note->leavesByItself());
    }
}

void RealWindowTest::narrowCardScrollsSideways()
{
    if (m_window->width() >= 800)
        QSKIP("the card's width fits the window");
    // Shift and the wheel over the card, from the real pointer and keyboard.
    CardScrollArea *scroller = m_window->homePage()->state()->cardScroller();
    QScrollBar *across = scroller->floatingScrollBar(Qt::Horizontal);
    QVERIFY(across->isVisible());
    QCOMPARE(across->value(), 0);
    // Below the note that a save leaves at the top for a while.
    const QPoint over =
        scroller->viewport()->mapToGlobal(QPoint(40, scroller->viewport()->height() * 2 / 3));
    QVERIFY(xdotool(at(over) + QStringList{"keydown", "shift", "click", "--repeat", "3", "--delay",
                                           "50", "5", "keyup", "shift"}));
    QTRY_VERIFY(across->value() > 0);
    QCOMPARE(scroller->floatingScrollBar(Qt::Vertical)->value(), 0);
    across->setValue(0);
}

void RealWindowTest::tapOnTitleBarIsNoDrag()
{
    // A touchpad tap: press and release about 1 ms apart, then the pointer
    // moves on with no button held. The window stays where it is.
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    const QPoint start = m_window->pos();
    const QPoint grip = bar->mapToGlobal(QPoint(200, 28));
    // (The short sleep after the release keeps the X server's pointer warp
    // from overtaking the queued release.)
    QVERIFY(xdotool(
        at(grip) +
        QStringList{"mousedown", "1", "sleep", "0.001", "mouseup", "1", "sleep", "0.05"} +
        at(grip + QPoint(60, 40)) + QStringList{"sleep", "0.2"} + at(grip + QPoint(120, 80)) +
        QStringList{"sleep", "0.3"} + at(grip + QPoint(90, 60))));
    QTest::qWait(500);
    QCOMPARE(m_window->pos(), start);
    QVERIFY(!m_window->isMaximized());
}

void RealWindowTest::dragMovesAndEdgesResize()
{
    // Without a window manager there is no system move or resize: the title
    // bar and the edges do it themselves. The real pointer drives it.
    auto drag = [](QPoint from, QPoint to) {
        return xdotool(at(from) + QStringList{"mousedown", "1", "sleep", "0.2"} + at(to) +
                       QStringList{"sleep", "0.2", "mouseup", "1"});
    };
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    const QPoint start = m_window->pos();
    const QPoint grip = bar->mapToGlobal(QPoint(200, 28));
    QVERIFY(drag(grip, grip + QPoint(40, 30)));
    QTRY_COMPARE(m_window->pos(), start + QPoint(40, 30));

    const QSize before = m_window->size();
    const QPoint edge =
        m_window->mapToGlobal(QPoint(m_window->width() - 2, m_window->height() / 2));
    // The pointer stays on the screen.
    if (edge.x() + 100 >= m_window->screen()->geometry().right())
        QSKIP("no room on the screen to widen the window by its edge");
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
        return xdotool(at(grip) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
    };
    QVERIFY(doubleClick());
    QTRY_VERIFY(m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), m_window->screen()->availableGeometry());

    const QPoint restoreGrip = bar->mapToGlobal(QPoint(200, 28));
    QVERIFY(xdotool(at(restoreGrip) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"}));
    QTRY_VERIFY(!m_window->isMaximized());
    QTRY_COMPARE(m_window->geometry(), normal);
}

void RealWindowTest::windowButtonsLoseHoverWhenTheWindowChanges()
{
    // A click on maximise, then on restore: the window changes under a
    // pointer that stands still, and the clicked button is left behind.
    TitleBar *bar = m_window->homePage()->state()->titleBar();
    QVERIFY(!m_window->isMaximized());
    for (const char *name : {"Maximaliseren", "Herstellen"}) {
        QToolButton *button = windowButton(bar, QString::fromUtf8(name));
        QVERIFY2(button, name);
        const bool wasMaximized = m_window->isMaximized();
        const QPoint centre = button->mapToGlobal(button->rect().center());
        QVERIFY(xdotool(at(centre)));
        QTRY_VERIFY(button->underMouse());
        QVERIFY(xdotool({"click", "1"}));
        QTRY_VERIFY(m_window->isMaximized() != wasMaximized);
        QTest::qWait(400);
        QVERIFY(!button->rect().contains(button->mapFromGlobal(QCursor::pos())));
        QVERIFY2(!button->underMouse(), name);
    }
}

void RealWindowTest::minimumSizeFollowsTheWorkArea()
{
    // Without a window manager the test can play one: a panel appears and
    // the work area shrinks, then it goes again.
    QProcess root;
    root.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    QVERIFY(root.waitForFinished(10000));
    if (root.readAllStandardOutput().contains("window id"))
        QSKIP("the window manager owns the work area");
    // The X server counts its own pixels, Qt logical ones.
    const QRect screen = m_window->screen()->geometry();
    const qreal ratio = m_window->devicePixelRatioF();
    auto setWorkArea = [&](int height) {
        return QProcess::execute("xprop",
                                 {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                                  QStringLiteral("0, 0, %1, %2")
                                      .arg(qRound(screen.width() * ratio))
                                      .arg(qRound(height * ratio))}) == 0;
    };
    const int shrunk = qMin(700, screen.height() * 3 / 4);
    QVERIFY(setWorkArea(shrunk));
    QTRY_COMPARE(m_window->screen()->availableGeometry().height(), shrunk);
    QTRY_COMPARE(m_window->minimumSize(), QSize(qMin(800, screen.width()), shrunk));
    QVERIFY(setWorkArea(screen.height()));
    QTRY_COMPARE(m_window->minimumSize(), expectedMinimumSize());
}

QTEST_MAIN(RealWindowTest)
#include "tst_realwindow.moc"
