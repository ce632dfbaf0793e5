#include "CardTestSupport.h"
#include "TestHelpers.h"
#include "card/MenuTextField.h"
#include "export/CardPrintDialog.h"
#include "export/PreviewOverlay.h"
#include "ui/ActionButton.h"
#include "ui/SaveNote.h"
#include "ui/TitleBar.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>
#include <memory>

namespace {

SaveNote *noteOf(QWidget *host)
{
    return host->findChild<SaveNote *>(QString(), Qt::FindDirectChildrenOnly);
}

bool noteShows(QWidget *host)
{
    const SaveNote *note = noteOf(host);
    return note && note->isVisible();
}

PreviewOverlay *waitForPreview(QWidget *window)
{
    PreviewOverlay *overlay = nullptr;
    const bool opened =
        QTest::qWaitFor([&] { return (overlay = window->findChild<PreviewOverlay *>()); });
    return opened ? overlay : nullptr;
}

// The card's picture as a PNG export makes it, decoded.
QImage capture(MyHomePageState *state)
{
    auto future = state->captureController.capture();
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 20000) || !future.result())
        return {};
    return QImage::fromData(future.result()->png.result(), "PNG")
        .convertToFormat(QImage::Format_ARGB32);
}

// Mouse presses that reach the card area or anything on it.
class PressCounter : public QObject
{
public:
    explicit PressCounter(QWidget *card) : m_card(card) { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            (watched == m_card || m_card->isAncestorOf(static_cast<QWidget *>(watched))))
            ++presses;
        return false;
    }

private:
    QWidget *m_card;
};

enum class SaveOutcome { Written, WorkingDirectoryGone, TargetIsDirectory };

} // namespace

Q_DECLARE_METATYPE(SaveOutcome)

class SaveNoteTest : public QObject
{
    Q_OBJECT
private slots:
    void noteAfterPrint_data();
    void noteAfterPrint();
    void noteTexts_data();
    void noteTexts();
    void openFolder_data();
    void openFolder();
    void captureLeavesNoteOut();
    void printedToFile();
};

void SaveNoteTest::noteAfterPrint_data()
{
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<QString>("warning");
    QTest::newRow("written, 800x950") << SaveOutcome::Written << QSize(800, 950) << QString();
    QTest::newRow("written, 1366x768") << SaveOutcome::Written << QSize(1366, 768) << QString();
    QTest::newRow("working directory removed")
        << SaveOutcome::WorkingDirectoryGone << QSize(800, 950)
        << QStringLiteral("menu.png: The working directory no longer exists");
    QTest::newRow("menu.png is a directory")
        << SaveOutcome::TargetIsDirectory << QSize(800, 950) << QStringLiteral("menu.png: ");
}

void SaveNoteTest::noteAfterPrint()
{
    QFETCH(SaveOutcome, outcome);
    QFETCH(QSize, windowSize);
    QFETCH(QString, warning);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    QVERIFY(QDir(folder).mkdir(QStringLiteral("work")));
    const QString work = QDir(folder).filePath(QStringLiteral("work"));
    WorkingDirectory workingDirectory(work);
    auto window = CardTestSupport::showWindow(windowSize);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    MyHomePage *page = window->homePage();
    MyHomePageState *state = page->state();
    MenuTextField *typing = state->row(QStringLiteral("A"))->textField();
    typing->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), typing);
    if (outcome == SaveOutcome::WorkingDirectoryGone)
        QVERIFY(QDir(folder).rmdir(QStringLiteral("work")));
    if (outcome == SaveOutcome::TargetIsDirectory)
        QVERIFY(QDir(work).mkdir(QStringLiteral("menu.png")));
    WarningRecorder warnings;

    state->ON_PrintCard();
    PreviewOverlay *overlay = waitForPreview(window.get());
    QVERIFY(overlay);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    if (outcome != SaveOutcome::Written) {
        // One line on the diagnostic output, no note.
        QTRY_COMPARE(warnings.lines().size(), 1);
        QVERIFY2(warnings.lines().first().contains(warning), qPrintable(warnings.lines().first()));
        QTest::qWait(50);
        QVERIFY(!noteShows(page));
        return;
    }

    QTRY_VERIFY(noteShows(page));
    QVERIFY(QFileInfo(QDir(work).filePath(QStringLiteral("menu.png"))).isFile());
    SaveNote *note = noteOf(page);
    QCOMPARE(note->text(), QStringLiteral("Opgeslagen: menu.png"));
    QCOMPARE(note->folder(), work);
    QVERIFY(note->openFolderButton()->isVisible());
    QVERIFY(warnings.lines().isEmpty());

    // Above the card below the title bar, clear of the print button, on top
    // of what lies there.
    const QRect noteRect = note->geometry();
    QVERIFY(page->rect().contains(noteRect));
    QVERIFY(noteRect.top() >= state->titleBar()->geometry().bottom());
    QVERIFY(noteRect.intersects(state->cardArea()->geometry()));
    QVERIFY(!noteRect.intersects(state->printButton()->geometry()));
    for (const QPoint &p : {noteRect.center(), noteRect.topLeft() + QPoint(2, 2),
                            noteRect.bottomRight() - QPoint(2, 2)}) {
        QWidget *hit = page->childAt(p);
        QVERIFY(hit == note || note->isAncestorOf(hit));
    }

    // The typing goes on where it was; clicks on the note stop at it.
    QCOMPARE(QApplication::focusWidget(), typing);
    PressCounter presses(state->cardArea());
    QTest::mouseClick(page->childAt(noteRect.center()), Qt::LeftButton, {},
                      page->childAt(noteRect.center())->mapFrom(page, noteRect.center()));
    QTest::mouseClick(note, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(presses.presses, 0);
    QCOMPARE(QApplication::focusWidget(), typing);
    QVERIFY(note->isVisible());

    QTest::mouseClick(note->closeButton(), Qt::LeftButton);
    QVERIFY(!note->isVisible());
    QCOMPARE(QApplication::focusWidget(), typing);
}

void SaveNoteTest::noteTexts_data()
{
    QTest::addColumn<int>("kind"); // 0 saved, 1 printed
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("description");

    const QString longFolder =
        QStringLiteral("/home/restaurant/Documenten/Menukaarten/Zomer 2026/Terras en zaal/"
                       "Definitief na overleg met de chef/Versie voor de drukker");
    QTest::newRow("saved") << 0 << QStringLiteral("menu.png") << QStringLiteral("/tmp/kaart")
                           << QStringLiteral("Opgeslagen: menu.png")
                           << QStringLiteral("In de map /tmp/kaart");
    QTest::newRow("saved, long folder shortened in the middle")
        << 0 << QStringLiteral("menu.pdf") << longFolder << QStringLiteral("Opgeslagen: menu.pdf")
        << QStringLiteral("In de map ") + longFolder;
    QTest::newRow("printed") << 1 << QString() << QString() << QStringLiteral("Afgedrukt")
                             << QString();
    QTest::newRow("printed on a named printer")
        << 1 << QStringLiteral("Kantoor HP") << QString()
        << QStringLiteral("Afgedrukt op Kantoor HP") << QString();
}

void SaveNoteTest::noteTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, argument);
    QFETCH(QString, folder);
    QFETCH(QString, text);
    QFETCH(QString, description);
    QWidget host;
    host.resize(480, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // A first note, then this one in its place.
    SaveNote::on(&host)->showSaved(QStringLiteral("eerder.png"), QStringLiteral("/tmp"));
    SaveNote *note = SaveNote::on(&host);
    if (kind == 0)
        note->showSaved(argument, folder);
    else
        note->showPrinted(argument);
    QCOMPARE(host.findChildren<SaveNote *>().size(), 1);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), text);
    QCOMPARE(note->openFolderButton()->isVisible(), !folder.isEmpty());
    QCOMPARE(note->focusPolicy(), Qt::NoFocus);
    QCOMPARE(note->openFolderButton()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(note->closeButton()->focusPolicy(), Qt::NoFocus);

    // On screen: the folder, shortened in the middle to the room there is.
    if (!folder.isEmpty()) {
        const QString shown = note->shownFolder();
        const auto *label = note->findChildren<QLabel *>().last();
        QCOMPARE(label->text(), shown);
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->width());
        QVERIFY(shown.startsWith(folder.left(5)));
        QVERIFY(shown.endsWith(folder.right(5)));
        QCOMPARE(shown.contains(QChar(0x2026)), folder.size() > 40);
    }

    // Screen readers: a notification in Dutch, with the whole folder. (The
    // alert it sends as it shows reaches no handler without a platform
    // accessibility bridge, so it cannot be seen here.)
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(note);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Notification);
    QCOMPARE(iface->text(QAccessible::Name), text);
    QCOMPARE(iface->text(QAccessible::Description), description);
}

void SaveNoteTest::openFolder_data()
{
    QTest::addColumn<bool>("opens");
    QTest::newRow("file manager opens") << true;
    QTest::newRow("nothing opens it") << false;
}

void SaveNoteTest::openFolder()
{
    QFETCH(bool, opens);
    QWidget host;
    host.resize(600, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QList<QUrl> asked;
    SaveNote::setUrlOpener([&](const QUrl &url) {
        asked << url;
        return opens;
    });
    WarningRecorder warnings;
    const QString folder = QStringLiteral("/tmp/een map");

    SaveNote *note = SaveNote::on(&host);
    note->showSaved(QStringLiteral("menu.png"), folder);
    QTest::mouseClick(note->openFolderButton(), Qt::LeftButton);
    SaveNote::setUrlOpener({});

    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QCOMPARE(asked.first().toString(), QStringLiteral("file:///tmp/een map"));
    QCOMPARE(warnings.lines(),
             opens ? QStringList()
                   : QStringList{QStringLiteral("Cannot open the folder ") + folder});
}

void SaveNoteTest::captureLeavesNoteOut()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WorkingDirectory workingDirectory(dir.path());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    MyHomePage *page = window->homePage();
    MyHomePageState *state = page->state();
    const QImage without = capture(state);
    QVERIFY(!without.isNull());

    // A note over the card's top, then a print while it shows.
    SaveNote::on(page)->showSaved(QStringLiteral("menu.png"), QStringLiteral("/een/andere/map"));
    QVERIFY(noteShows(page));
    QVERIFY(noteOf(page)->geometry().intersects(state->cardArea()->geometry()));
    QCOMPARE(capture(state), without);

    state->ON_PrintCard();
    QVERIFY(waitForPreview(window.get()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    const QString written = QDir(dir.path()).filePath(QStringLiteral("menu.png"));
    QTRY_COMPARE(noteOf(page)->folder(), QFileInfo(dir.path()).canonicalFilePath());
    QCOMPARE(QImage(written, "PNG").convertToFormat(QImage::Format_ARGB32), without);
    // The new note took the old one's place.
    QCOMPARE(page->findChildren<SaveNote *>().size(), 1);
    QVERIFY(noteShows(page));
}

void SaveNoteTest::printedToFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    window->homePage()->state()->ON_PrintCard();
    PreviewOverlay *overlay = waitForPreview(window.get());
    QVERIFY(overlay);

    // The dialog answered as the user would when printing to a file.
    overlay->print();
    QPrintDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = overlay->findChild<QPrintDialog *>()));
    const QString file =
        QDir(QFileInfo(dir.path()).canonicalFilePath()).filePath(QStringLiteral("afdruk.pdf"));
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(file);
    dialog->printer()->setResolution(150);
    QVERIFY(QMetaObject::invokeMethod(dialog, "accepted", Qt::DirectConnection));
    dialog->close();

    QTRY_VERIFY_WITH_TIMEOUT(noteShows(overlay), 20000);
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(noteOf(overlay)->text(), QStringLiteral("Opgeslagen: afdruk.pdf"));
    QCOMPARE(noteOf(overlay)->folder(), QFileInfo(dir.path()).canonicalFilePath());
    QVERIFY(!noteShows(window->homePage()));
    overlay->dismiss();
}

QTEST_MAIN(SaveNoteTest)
#include "tst_savenote.moc"
