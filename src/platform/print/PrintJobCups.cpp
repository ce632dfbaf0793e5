/*
 * Makes the PDF first, then loads libcups, connects to the server, looks up the printer's options,
 * creates a job and sends the bytes into it. Each step runs only if the one before it succeeded,
 * and the server calls of one print() share a single connection. A refusal becomes a Failure with
 * a sentence for the owner and a technical line naming the step. From the moment a job exists, a
 * failed step also asks the server to cancel it.
 */
#include "platform/print/PrintJob.h"

#include "platform/print/CupsLibrary.h"
#include "platform/print/CupsOptions.h"
#include "platform/print/PrintFailure.h"

#include <QPrinter>

#include <cerrno>
#include <cstring>

// The card goes to CUPS as a PDF through its own API, so that each answer of
// the server is seen: Qt's CUPS engine drops the job's id and any refusal.
namespace PrintJob {

namespace {

// The owner's words for what the server answered.
QString reasonFor(ipp_status_t status)
{
    switch (status) {
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return QStringLiteral("De printer neemt nu geen opdrachten aan.");
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
        return QStringLiteral("De printservice is niet bereikbaar.");
    case IPP_STATUS_ERROR_NOT_FOUND:
        return QStringLiteral("Deze printer bestaat niet meer.");
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return QStringLiteral("U mag niet op deze printer afdrukken.");
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return QStringLiteral("De printer kan dit document niet afdrukken.");
    default:
        return QStringLiteral("De printer nam de opdracht niet aan.");
    }
}

Failure refused(const QString &printer, const char *step, ipp_status_t status, const QString &why)
{
    // The three texts go in with one arg() call, so a "%1" inside a printer name or a server
    // message is left as it is.
    return PrintFailure::notPrinted(printer, Failure({}, reasonFor(status),
                                                     QStringLiteral("Printing on %1: %2 failed: %3")
                                                         .arg(printer, QLatin1String(step), why)));
}

// What the server answered to the last request.
Failure refused(const CupsLibrary &cups, const QString &printer, const char *step)
{
    // CUPS keeps only the outcome of the last request, so this must run before any further call to
    // the server.
    const ipp_status_t status = cups.lastError();
    return refused(printer, step, status,
                   QStringLiteral("%1 (%2)").arg(QString::fromUtf8(cups.lastErrorString()),
                                                 QString::fromUtf8(cups.errorString(status))));
}

// Holds the connection for one print() call and closes it on every return path, after any cancel
// request. It cannot be copied, as two copies would close the same connection twice.
class Connection
{
public:
    // The attempt is given 30000 ms, or 30 seconds; get() is null when it fails.
    explicit Connection(const CupsLibrary &cups)
        : m_cups(cups), m_http(cups.connect(cups.server(), cups.port(), nullptr, AF_UNSPEC,
                                            cups.encryption(), 1, 30000, nullptr))
    {}
    ~Connection()
    {
        if (m_http)
            m_cups.close(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *get() const { return m_http; }

private:
    const CupsLibrary &m_cups;
    http_t *m_http;
};

} // namespace

Result<Printed> print(QPrinter &printer, const Document &document)
{
    const QString fullName = printer.printerName(); // "queue" or "queue/instance"
    // Job requests name the queue alone: "office/draft" gives "office". The bytes stay in a
    // variable because the calls below take a pointer into them.
    const QByteArray queue = fullName.section(QLatin1Char('/'), 0, 0).toUtf8();
    QByteArray pdf;
    try {
        // Made before any contact with the server, so a document that cannot be made leaves no job
        // behind.
        pdf = document.pdf();
    } catch (const std::exception &thrown) {
        Failure cause = Failure::from(thrown);
        return PrintFailure::notPrinted(
            fullName, cause.toldAs({}, QStringLiteral("De kaart kon niet worden opgemaakt.")));
    }

    const CupsLibrary *library = CupsLibrary::get();
    if (!library) {
        // No server has answered yet, so the status is picked by hand to get the sentence about an
        // unreachable print service.
        return refused(fullName, "loading libcups", IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                       QStringLiteral("libcups.so.2 could not be loaded"));
    }
    const CupsLibrary &cups = *library;
    const Connection connection(cups);
    if (!connection.get()) {
        return refused(fullName, "connecting to the print service",
                       IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                       QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(errno)),
                                                     QString::fromUtf8(cups.server())));
    }
    CupsOptions options(cups, connection.get(), fullName, printer);
    if (!options.found())
        return refused(cups, fullName, "finding the printer");

    const int job = cups.createJob(connection.get(), queue.constData(), document.title.toUtf8(),
                                   options.count(), options.options());
    // Job ids are above 0; without one there is nothing to cancel.
    if (job <= 0)
        return refused(cups, fullName, "creating the job");
    const auto cancel = [&] { cups.cancelJob(connection.get(), queue.constData(), job, 0); };
    if (cups.startDocument(connection.get(), queue.constData(), job, "menukaart.pdf",
                           CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        // Built before cancel(), whose own answer would replace the reason for the refusal.
        const Failure failure = refused(cups, fullName, "sending the document");
        cancel();
        return failure;
    }
    if (cups.writeRequestData(connection.get(), pdf.constData(), size_t(pdf.size())) !=
        HTTP_STATUS_CONTINUE) {
        const Failure failure = refused(cups, fullName, "sending the document");
        // The document request is still open and is ended before the cancel goes over the same
        // connection. The answer is ignored, as the failure is already recorded.
        cups.finishDocument(connection.get(), queue.constData());
        cancel();
        return failure;
    }
    // Success has three statuses, 0 to 2, and IPP_STATUS_OK_CONFLICTING is the highest: the server
    // may ignore or replace options and still take the job.
    if (cups.finishDocument(connection.get(), queue.constData()) > IPP_STATUS_OK_CONFLICTING) {
        const Failure failure = refused(cups, fullName, "finishing the document");
        cancel();
        return failure;
    }
    // Confirmed means that the server took the whole document, not that it is on paper.
    return Printed{fullName, true};
}

bool confirmsJobs()
{
    return true;
}

} // namespace PrintJob
