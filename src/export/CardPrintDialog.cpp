#include "export/CardPrintDialog.h"

#include "export/CardPainter.h"
#include "export/CardPdfWriter.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPrintDialog>
#include <QPrinter>
#include <QtConcurrent>
#include <memory>

void CardPrintDialog::open(QWidget *parent, const CardContent &content)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    CardPdfWriter::preparePrinter(*printer);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Menukaart afdrukken"));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    // The lambda holds the printer for as long as the dialog lives; the
    // print job holds it from then on.
    QObject::connect(dialog, &QDialog::accepted, dialog, [printer, content] {
        auto *printing = new QFutureWatcher<void>();
        QObject::connect(printing, &QFutureWatcherBase::finished, printing, [printing] {
            printing->deleteLater();
            try {
                printing->waitForFinished();
            } catch (const std::exception &failure) {
                qWarning().noquote() << QString::fromUtf8(failure.what());
            }
        });
        printing->setFuture(QtConcurrent::run([printer, content] {
            CardPdfWriter::print(*printer, content, CardPainter::loadBackground());
        }));
    });
    dialog->open();
}
