#pragma once

#include "export/CardContent.h"

#include <QFuture>
#include <QString>

class QWidget;

// Where a printed card went: the printer's name, or the file it was
// printed to (then the printer's name is empty).
struct PrintedCard
{
    QString printerName;
    QString file;
};

// "Afdrukken…": the system's print dialog, preset to A4 portrait; once the
// user accepts it, the card is printed on a worker thread at the printer's
// resolution. Cancelling prints nothing. A failure is one warning line.
class CardPrintDialog
{
public:
    // The future finishes on the UI thread once the card has been printed;
    // it is cancelled when the dialog is cancelled or the printing fails.
    static QFuture<PrintedCard> open(QWidget *parent, const CardContent &content);
};
