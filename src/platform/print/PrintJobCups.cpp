#include "platform/print/PrintJob.h"

#include "platform/print/CupsOptions.h"
#include "platform/print/PrintFailure.h"

#include <QPrinter>

#include <cups/cups.h>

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
    return PrintFailure::notPrinted(printer, Failure({}, reasonFor(status),
                                                     QStringLiteral("Printing on %1: %2 failed: %3")
                                                         .arg(printer, QLatin1String(step), why)));
}

// What the server answered to the last request.
Failure refused(const QString &printer, const char *step)
{
    const ipp_status_t status = cupsLastError();
    return refused(printer, step, status,
                   QStringLiteral("%1 (%2)").arg(QString::fromUtf8(cupsLastErrorString()),
                                                 QString::fromUtf8(ippErrorString(status))));
}

class Connection
{
public:
    Connection()
        : m_http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr))
    {}
    ~Connection()
    {
        if (m_http)
            httpClose(m_http);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    http_t *get() const { return m_http; }

private:
    http_t *m_http;
};

} // namespace

Result<Printed> print(QPrinter &printer, const Document &document)
{
    const QString fullName = printer.printerName(); // "queue" or "queue/instance"
    const QByteArray queue = fullName.section(QLatin1Char('/'), 0, 0).toUtf8();
    QByteArray pdf;
    try {
        pdf = document.pdf();
    } catch (const std::exception &thrown) {
        Failure cause = Failure::from(thrown);
        return PrintFailure::notPrinted(
            fullName, cause.toldAs({}, QStringLiteral("De kaart kon niet worden opgemaakt.")));
    }

    const Connection connection;
    if (!connection.get()) {
        return refused(fullName, "connecting to the print service",
                       IPP_STATUS_ERROR_SERVICE_UNAVAILABLE,
                       QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(errno)),
                                                     QString::fromUtf8(cupsServer())));
    }
    CupsOptions options(connection.get(), fullName, printer);
    if (!options.found())
        return refused(fullName, "finding the printer");

    const int job = cupsCreateJob(connection.get(), queue.constData(), document.title.toUtf8(),
                                  options.count(), options.options());
    if (job <= 0)
        return refused(fullName, "creating the job");
    const auto cancel = [&] { cupsCancelJob2(connection.get(), queue.constData(), job, 0); };
    if (cupsStartDocument(connection.get(), queue.constData(), job, "menukaart.pdf",
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        const Failure failure = refused(fullName, "sending the document");
        cancel();
        return failure;
    }
    if (cupsWriteRequestData(connection.get(), pdf.constData(), size_t(pdf.size())) !=
        HTTP_STATUS_CONTINUE) {
        const Failure failure = refused(fullName, "sending the document");
        cupsFinishDocument(connection.get(), queue.constData());
        cancel();
        return failure;
    }
    if (cupsFinishDocument(connection.get(), queue.constData()) > IPP_STATUS_OK_CONFLICTING) {
        const Failure failure = refused(fullName, "finishing the document");
        cancel();
        return failure;
    }
    return Printed{fullName, true};
}

bool confirmsJobs()
{
    return true;
}

} // namespace PrintJob
