#pragma once

#include "platform/diagnostics/Result.h"

#include <QByteArray>
#include <QString>
#include <functional>

class QPrinter;

// Hands a document to the print system and says only what is known of it.
// Where the print system takes PDF and answers for each job (CUPS on
// Linux), the document's PDF is submitted and every answer checked: a job
// the server accepted is confirmed. Elsewhere the document is painted on
// the printer through Qt, which cannot tell whether the spooler took it:
// the job is then only sent.
namespace PrintJob {

struct Printed
{
    QString printerName;
    bool confirmed = false; // the print system accepted the job (it has an id)
};

struct Document
{
    QString title;
    std::function<QByteArray()> pdf;                // the document as PDF
    std::function<void(QPrinter &printer)> paintOn; // paints it on a printer; throws a Failure
};

// Prints document on the printer that printer was set up for (the print
// dialog's choice: printer, copies, options). Blocks: call it on a worker.
// A failure is told to the owner as the card not having been printed.
Result<Printed> print(QPrinter &printer, const Document &document);

// Whether print() confirms jobs on this system.
bool confirmsJobs();

} // namespace PrintJob
