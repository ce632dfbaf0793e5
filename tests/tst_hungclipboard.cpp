// A paste while another program holds the clipboard and never answers (a
// program that hangs): on a real X server, with a small X client of the
// test's own that takes the clipboard and the primary selection and lets
// every request wait. Each paste asks it once, waits out the clipboard's
// timeout once, writes one line and goes on; nothing crashes. A paste on a
// slot waits off the UI thread: the window answers meanwhile.
#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "X11ClipboardOwner.h"
#include "card/MenuTextField.h"

#include <QGuiApplication>
#include <QMenu>

using namespace CardTestSupport;

class HungClipboardTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void paste_data();
    void paste();

private:
    std::unique_ptr<MainWindow> m_window;
    MyHomePageState *m_state = nullptr;
    X11ClipboardOwner m_owner{OwnerScript{{}, false}};
};

void HungClipboardTest::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"), "needs a real X server");
    m_window = showWindow({800, 950});
    QVERIFY(m_window);
    m_state = m_window->homePage()->state();
    QVERIFY(m_owner.takeSelections());
    // Qt learns of the new owner from the X server.
    QGuiApplication::sync();
}

void HungClipboardTest::paste_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("line"); // the one diagnostic line, "" for none

    const QString hung = QStringLiteral("nothing pasted: the clipboard holds nothing, or the "
                                        "program that holds it does not answer");
    QTest::newRow("Ctrl+V in a text field") << "field"
                                            << "Tekst voor menu B: " + hung;
    QTest::newRow("middle-click in a text field") << "middle"
                                                  << "Tekst voor menu B: " + hung;
    // Qt asks whether there is text to paste; the menu's Paste stays off.
    QTest::newRow("the text field's context menu") << "menu"
                                                   << "";
    QTest::newRow("Ctrl+V on a slot's picture") << "slot"
                                                << "menu C: " + hung;
}

void HungClipboardTest::paste()
{
    QFETCH(QString, how);
    QFETCH(QString, line);
    MenuTextField *field = m_state->row("B")->textField();
    field->setPlainText(QStringLiteral("Soep"));
    m_owner.takeRequests();
    const WarningRecorder warnings;

    if (how == "field") {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    } else if (how == "middle") {
        QTest::mouseClick(field->viewport(), Qt::MiddleButton, {}, QPoint(20, 10));
    } else if (how == "menu") {
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
        QVERIFY(paste);
        QVERIFY(!paste->isEnabled());
    } else {
        SlotPictureView *slot = m_state->row("C")->imageArea();
        slot->setFocus();
        QTest::keyClick(slot, Qt::Key_V, Qt::ControlModifier);
        // The key press came back at once; the wait goes on elsewhere.
        QCOMPARE(warnings.lines(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(warnings.lines().size(), 1, 10000);
        QVERIFY(slot->source().placeholder);
    }
    QTest::qWait(100);
    // One question, the formats, left unanswered.
    QCOMPARE(m_owner.takeRequests(), QStringList{QStringLiteral("TARGETS")});
    QCOMPARE(field->toPlainText(), QStringLiteral("Soep"));
    if (line.isEmpty()) {
        QCOMPARE(warnings.lines(), QStringList());
    } else {
        QCOMPARE(warnings.lines().size(), 1);
        QCOMPARE(warnings.lines().first(), line);
    }
}

QTEST_MAIN(HungClipboardTest)
#include "tst_hungclipboard.moc"
