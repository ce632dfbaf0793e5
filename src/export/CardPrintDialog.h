#pragma once

#include "export/CardContent.h"
#include "export/FileWriter.h"

#include <QFuture>
#include <QString>

class QWidget;

// Where a printed card went: to a printer, or to the file the dialog's
// "print to file" named.
struct PrintedCard
{
    QString printerName;
    bool confirmed = false; // the print system accepted the job
    WrittenFile file;       // its name is "" when the card went to a printer
};

// "Afdrukken…": the system's print dialog, preset to A4 portrait; once the
// user accepts it, the card is printed on a worker thread. Cancelling
// prints nothing.
class CardPrintDialog
{
public:
    // The future finishes on the UI thread once the print system has the
    // card (or its file is written); it fails with a Failure told to the
    // owner when it could not be printed, and is cancelled when the dialog
    // is cancelled.
    static QFuture<PrintedCard> open(QWidget *parent, const CardContent &content);
};
