/*
 * Sets up an A4 page on a PDF writer or a printer and lets CardPainter draw the card on it. Both
 * routes go through paintCard, which turns a painter that cannot start or finish into a Failure.
 * The save route runs the PDF route on a worker and hands the bytes to the file writer.
 */
#include "export/CardPdfWriter.h"

#include "export/CardPainter.h"
#include "export/FileWriter.h"
#include "platform/diagnostics/Failure.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace {

const QPageLayout a4Portrait(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());

void paintCard(QPainter &painter, const QRectF &page, qreal dpi, const CardContent &content,
               const QImage &background, const char *device)
{
    // QPainter's constructor reports no error; an inactive painter is the only sign that the
    // device refused to start.
    if (!painter.isActive())
        throw Failure(QStringLiteral("Cannot paint the card on the %1").arg(QLatin1String(device)));
    CardPainter(content, background).paint(painter, page, dpi);
    // Ended here rather than in the destructor, which would drop the result. For the PDF this also
    // writes the document's end into the buffer, so pdf() can return complete bytes.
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
    // The page rectangle and the painter must use the same resolution, because CardPainter derives
    // the picture scale from both: at 600 dpi pictures get 300 / 600, half the device's pixels.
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
    // Only the area's size is passed on, since the painter's origin already lies at its corner.
    paintCard(painter, QRectF(QPointF(), area.size()), printer.resolution(), content, background,
              "printer");
}

// The lambda keeps its own copy of the content, as the caller's may be gone when the worker runs.
QFuture<WrittenFile> CardPdfWriter::save(const CardContent &content, const QString &path)
{
    // Made and written on a worker of the program's own: it reads the
    // user's picture files.
    return writeFileReplacing(path,
                              [content] { return pdf(content, CardPainter::loadBackground()); });
}
