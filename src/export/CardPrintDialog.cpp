#include "export/CardPrintDialog.h"

#include "export/CardPainter.h"
#include "export/CardPdfWriter.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/work/HandOff.h"
#include "platform/work/UnfinishedWork.h"

#include <QDebug>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <memory>

QFuture<PrintedCard> CardPrintDialog::open(QWidget *parent, const CardContent &content)
{
    // Dropped unfinished (dialog cancelled), a promise cancels its future.
    auto printed = std::make_shared<QPromise<PrintedCard>>();
    printed->start();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    CardPdfWriter::preparePrinter(*printer);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Menukaart afdrukken"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The lambda holds the printer for as long as the dialog lives; the
    // print job holds it from then on.
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, content, printed] {
        // A print job is finished even when the window closes meanwhile.
        const UnfinishedWork::Token token =
            UnfinishedWork::begin(QStringLiteral("printing the card"));
        // Off Qt's global pool: it reads the user's picture files.
        HandOff::run(
            UnfinishedWork::pool(), nullptr,
            [printer, content] {
                CardPdfWriter::print(*printer, content, CardPainter::loadBackground());
            },
            [printer, printed, token](QFuture<void> printing) {
                try {
                    printing.waitForFinished();
                    const bool toFile = printer->outputFormat() == QPrinter::PdfFormat;
                    const QString file = QFileInfo(printer->outputFileName()).absoluteFilePath();
                    printed->addResult(PrintedCard{toFile ? QString() : printer->printerName(),
                                                   toFile ? file : QString()});
                } catch (const std::exception &failure) {
                    qWarning().noquote()
                        << DiagnosticText::oneLine(QString::fromUtf8(failure.what()));
                    printed->future().cancel();
                }
                printed->finish();
                token->done();
            });
    });
    dialog->open();
    return printed->future();
}
