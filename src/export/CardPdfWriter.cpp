#include "export/CardPdfWriter.h"

#include "export/CardPainter.h"
#include "export/FileWriter.h"
#include "platform/diagnostics/Failure.h"
#include "platform/work/UnfinishedWork.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPromise>
#include <QtConcurrent>
#include <memory>

namespace {

const QPageLayout a4Portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());

void paintCard(QPainter &painter, const QRectF &page, qreal dpi, const CardContent &content,
               const QImage &background, const char *device)
{
    if (!painter.isActive())
        throw Failure(QStringLiteral("Cannot paint the card on the %1").arg(QLatin1String(device)));
    CardPainter(content, background).paint(painter, page, dpi);
    if (!painter.end())
        throw Failure(QStringLiteral("Cannot finish the card on the %1").arg(QLatin1String(device)));
}

} // namespace

QByteArray CardPdfWriter::pdf(const CardContent &content, const QImage &background)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(a4Portrait);
    writer.setCreator(QStringLiteral("Dorsel menukaart"));
    writer.setTitle(QStringLiteral("Menukaart"));
    const int dpi = writer.resolution();
    QPainter painter(&writer);
    paintCard(painter, writer.pageLayout().paintRectPixels(dpi), dpi, content, background, "PDF page");
    return bytes;
}

void CardPdfWriter::preparePrinter(QPrinter &printer)
{
    printer.setPageLayout(a4Portrait);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Menukaart"));
    printer.setCreator(QStringLiteral("Dorsel menukaart"));
}

void CardPdfWriter::print(QPrinter &printer, const CardContent &content, const QImage &background)
{
    // The painter's origin is the sheet's corner on a full page, else the
    // printable area's.
    const QRectF area = printer.fullPage() ? printer.paperRect(QPrinter::DevicePixel)
                                           : printer.pageRect(QPrinter::DevicePixel);
    QPainter painter(&printer);
    paintCard(painter, QRectF(QPointF(), area.size()), printer.resolution(), content, background,
              "printer");
}

QFuture<void> CardPdfWriter::save(const CardContent &content, const QString &path)
{
    // Results are handed over on the UI thread through a watcher: Qt 6.4
    // can run a continuation twice when it is attached while a worker
    // finishes the future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Made and written even when the window closes meanwhile.
    const UnfinishedWork::Token token = UnfinishedWork::begin(QStringLiteral("making %1").arg(path));
    auto *rendering = new QFutureWatcher<QByteArray>();
    QObject::connect(rendering, &QFutureWatcherBase::finished, rendering, [rendering, promise, path, token] {
        rendering->deleteLater();
        QByteArray bytes;
        try {
            bytes = rendering->result();
        } catch (...) {
            promise->setException(std::current_exception());
            promise->finish();
            token->done();
            return;
        }
        writeFileReplacing(path, bytes).then(qApp, [promise, token](QFuture<void> written) {
            try {
                written.waitForFinished();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
            token->done();
        });
    });
    // Off Qt's global pool: it reads the user's picture files.
    rendering->setFuture(QtConcurrent::run(UnfinishedWork::pool(), [content] {
        return pdf(content, CardPainter::loadBackground());
    }));
    return promise->future();
}
