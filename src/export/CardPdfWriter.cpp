#include "export/CardPdfWriter.h"

#include "export/CardPainter.h"
#include "export/FileWriter.h"
#include "platform/diagnostics/Failure.h"
#include "platform/work/HandOff.h"
#include "platform/work/UnfinishedWork.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPromise>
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
        throw Failure(
            QStringLiteral("Cannot finish the card on the %1").arg(QLatin1String(device)));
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
    paintCard(painter, writer.pageLayout().paintRectPixels(dpi), dpi, content, background,
              "PDF page");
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
    // The outcome is handed over on the UI thread, where the future finishes.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // Made and written even when the window closes meanwhile.
    const UnfinishedWork::Token token =
        UnfinishedWork::begin(QStringLiteral("making %1").arg(path));
    // Off Qt's global pool: it reads the user's picture files.
    HandOff::run(
        UnfinishedWork::pool(), nullptr,
        [content] { return pdf(content, CardPainter::loadBackground()); },
        [promise, path, token](QFuture<QByteArray> rendered) {
            QByteArray bytes;
            try {
                bytes = rendered.result();
            } catch (...) {
                promise->setException(std::current_exception());
                promise->finish();
                token->done();
                return;
            }
            // Written from here, the UI thread, where its future finishes too.
            writeFileReplacing(path, bytes).then(qApp, [promise, token](QFuture<void> written) {
                HandOff::settle(*promise, written);
                token->done();
            });
        });
    return promise->future();
}
