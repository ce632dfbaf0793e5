// Printing the card on a real CUPS server of the test's own: "Afgedrukt" only
// once the server has accepted the job, and a note that says it was not
// printed, and why, when the queue refuses it or the server has gone.
#include "CardTestSupport.h"
#include "CupsServer.h"
#include "TestHelpers.h"
#include "card/MenuTextField.h"
#include "export/PreviewOverlay.h"
#include "ui/SaveNote.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QtTest>
#include <memory>

namespace {

enum class Fault { None, QueueRejects, ServerGone };

} // namespace

Q_DECLARE_METATYPE(Fault)

class PrintTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void print_data();
    void print();

private:
    std::unique_ptr<CupsServer> m_server;
};

void PrintTest::initTestCase()
{
    m_server = std::make_unique<CupsServer>();
    QString why;
    if (!m_server->start(&why))
        QSKIP(qPrintable(QStringLiteral("No CUPS server of the test's own: ") + why));
    qputenv("CUPS_SERVER", QFile::encodeName(m_server->socket()));
}

void PrintTest::print_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("reason"); // a failure's; "" for a job taken
    const QString notPrinted = QStringLiteral("Niet afgedrukt op ") + CupsServer::queue;

    QTest::newRow("taken") << Fault::None << QStringLiteral("Afgedrukt op ") + CupsServer::queue
                           << QString();
    QTest::newRow("queue rejects jobs")
        << Fault::QueueRejects << notPrinted
        << QStringLiteral("De printer neemt nu geen opdrachten aan.");
    // Last: the server is gone for good.
    QTest::newRow("server gone before the job")
        << Fault::ServerGone << notPrinted << QStringLiteral("De printservice is niet bereikbaar.");
}

void PrintTest::print()
{
    QFETCH(Fault, fault);
    QFETCH(QString, note);
    QFETCH(QString, reason);
    QVERIFY(m_server->isRunning());
    const int documentsBefore = int(m_server->documents().size());
    if (fault == Fault::QueueRejects)
        QCOMPARE(m_server->run("cupsreject", {CupsServer::queue}), 0);
    auto window = CardTestSupport::showWindow({800, 950});
    QVERIFY(window);
    window->homePage()
        ->state()
        ->row(QStringLiteral("B"))
        ->textField()
        ->setPlainText(QStringLiteral("Stoofvlees met frieten"));
    window->homePage()->state()->ON_PrintCard();
    PreviewOverlay *overlay = nullptr;
    QTRY_VERIFY((overlay = window->findChild<PreviewOverlay *>()));

    // Ctrl+P, and the dialog confirmed on the server's default printer.
    QTest::keyClick(overlay, Qt::Key_P, Qt::ControlModifier);
    QPrintDialog *dialog = nullptr;
    QTRY_VERIFY((dialog = overlay->findChild<QPrintDialog *>()));
    QCOMPARE(dialog->printer()->printerName(), QString::fromLatin1(CupsServer::queue));
    if (fault == Fault::ServerGone)
        m_server->stop();
    WarningRecorder warnings;
    dialog->accept();

    SaveNote *shown = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((shown = overlay->findChild<SaveNote *>()) && shown->isVisible(),
                             30000);
    QCOMPARE(shown->text(), note);
    QCOMPARE(shown->isFailure(), !reason.isEmpty());
    if (reason.isEmpty()) {
        QVERIFY(warnings.lines().isEmpty());
        // The server has the card as a one-page PDF.
        QTRY_COMPARE(m_server->documents().size(), documentsBefore + 1);
        const QByteArray pdf = m_server->documents().last();
        QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(16).constData());
        QVERIFY(pdf.contains("/Count 1"));
        return;
    }
    QCOMPARE(shown->detail(), reason);
    QVERIFY(!shown->leavesByItself());
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY2(
        warnings.lines().first().startsWith(QStringLiteral("Printing on ") + CupsServer::queue),
        qPrintable(warnings.lines().first()));
    if (m_server->isRunning()) {
        QCOMPARE(m_server->documents().size(), documentsBefore);
        QCOMPARE(m_server->run("cupsaccept", {CupsServer::queue}), 0);
    }
    overlay->dismiss();
}

QTEST_MAIN(PrintTest)
#include "tst_print.moc"
