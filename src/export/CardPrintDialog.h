#pragma once

#include "export/CardContent.h"

class QWidget;

// "Afdrukken…": the system's print dialog, preset to A4 portrait; once the
// user accepts it, the card is printed on a worker thread at the printer's
// resolution. Cancelling prints nothing. A failure is one warning line.
class CardPrintDialog
{
public:
    static void open(QWidget *parent, const CardContent &content);
};
