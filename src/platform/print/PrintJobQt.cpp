#include "platform/print/PrintJob.h"

#include "platform/print/PrintFailure.h"

#include <QPrinter>

// Qt paints the job for the system's spooler and keeps no answer of it.
namespace PrintJob {

Result<Printed> print(QPrinter &printer, const Document &document)
{
    try {
        document.paintOn(printer);
    } catch (const std::exception &thrown) {
        return PrintFailure::notPrinted(printer.printerName(), Failure::from(thrown));
    }
    return Printed{printer.printerName(), false};
}

bool confirmsJobs()
{
    return false;
}

} // namespace PrintJob
