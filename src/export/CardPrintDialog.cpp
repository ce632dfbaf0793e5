#include "export/CardPrintDialog.h"

#include "export/CardPainter.h"
#include "export/CardPdfWriter.h"
#include "platform/print/PrintJob.h"
#include "platform/work/UnfinishedWork.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <memory>

namespace {

QFuture<PrintedCard> printed(const std::shared_ptr<QPrinter> &printer, const CardContent &content)
{
    // "Print to file": the card's PDF, written as every file is.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        return CardPdfWriter::save(content, printer->outputFileName())
            .then([](const WrittenFile &file) {
                return PrintedCard{QString(), false, file};
            });
    }
    // A print job is finished even when the window closes meanwhile; off
    // Qt's global pool, since it reads the user's picture files.
    return UnfinishedWork::run(QStringLiteral("printing the card"), [printer, content] {
        PrintJob::Document document;
        document.title = QStringLiteral("Menukaart");
        document.pdf = [content] {
            return CardPdfWriter::pdf(content, CardPainter::loadBackground());
        };
        document.paintOn = [content](QPrinter &on) {
            CardPdfWriter::print(on, content, CardPainter::loadBackground());
        };
        const PrintJob::Printed job = PrintJob::print(*printer, document).valueOrThrow();
        return PrintedCard{job.printerName, job.confirmed, {}};
    });
}

} // namespace

QFuture<PrintedCard> CardPrintDialog::open(QWidget *parent, const CardContent &content)
{
    // Dropped unfinished (dialog cancelled), a promise cancels its future.
    auto chosen = std::make_shared<QPromise<std::shared_ptr<QPrinter>>>();
    chosen->start();
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    CardPdfWriter::preparePrinter(*printer);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Menukaart afdrukken"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The lambda holds the printer for as long as the dialog lives; the
    // print job holds it from then on.
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, chosen] {
        chosen->addResult(printer);
        chosen->finish();
    });
    dialog->open();
    return chosen->future()
        .then(QtFuture::Launch::Sync,
              [content](const std::shared_ptr<QPrinter> &printer) {
                  return printed(printer, content);
              })
        .unwrap();
}
