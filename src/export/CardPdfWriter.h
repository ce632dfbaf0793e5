#pragma once

#include "export/CardContent.h"
#include "export/FileWriter.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QString>

class QPrinter;

// The card on one A4 portrait page, as a PDF or on a printer.
class CardPdfWriter
{
public:
    // The PDF of the card: one A4 portrait page, text as text, pictures up
    // to 300 dpi. Throws a Failure when no page can be painted. Any thread.
    static QByteArray pdf(const CardContent &content, const QImage &background);

    // Paints the card on the printer's page at the printer's resolution.
    // Throws a Failure when the printer cannot be painted on. Any thread.
    static void print(QPrinter &printer, const CardContent &content, const QImage &background);

    // A4 portrait, the card on the whole sheet.
    static void preparePrinter(QPrinter &printer);

    // Makes the PDF on a worker thread and writes it to path, replacing an
    // existing file only by a complete new one. The future finishes on the
    // UI thread (call it there) or fails with a Failure told to the owner.
    static QFuture<WrittenFile> save(const CardContent &content, const QString &path);
};
