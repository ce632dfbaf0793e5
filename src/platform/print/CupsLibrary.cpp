/*
 * Fills a table of function pointers from libcups at run time. load() opens the library and looks
 * up each function by name; get() keeps the outcome for the rest of the run, so a failed load is
 * not tried again.
 */
#include "platform/print/CupsLibrary.h"

#include <QLibrary>
#include <QtDebug>
#include <memory>

namespace {

std::unique_ptr<CupsLibrary> load()
{
    // Kept loaded for as long as the program runs.
    QLibrary library(QStringLiteral("cups"), 2);
    if (!library.load()) {
        qWarning("Printing: %s", qPrintable(library.errorString()));
        return nullptr;
    }
    auto cups = std::make_unique<CupsLibrary>();
    bool complete = true;
    // The cast takes its type from the member being filled, so each pointer gets the signature
    // declared for it. A missing function does not stop the lookups: the log then names all that
    // are absent.
    const auto resolve = [&](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        if (!function) {
            qWarning("Printing: libcups has no %s", name);
            complete = false;
        }
    };
    resolve(cups->server, "cupsServer");
    resolve(cups->port, "ippPort");
    resolve(cups->encryption, "cupsEncryption");
    resolve(cups->connect, "httpConnect2");
    resolve(cups->close, "httpClose");
    resolve(cups->lastError, "cupsLastError");
    resolve(cups->lastErrorString, "cupsLastErrorString");
    resolve(cups->errorString, "ippErrorString");
    resolve(cups->namedDestination, "cupsGetNamedDest");
    resolve(cups->freeDestinations, "cupsFreeDests");
    resolve(cups->addOption, "cupsAddOption");
    resolve(cups->freeOptions, "cupsFreeOptions");
    resolve(cups->createJob, "cupsCreateJob");
    resolve(cups->cancelJob, "cupsCancelJob2");
    resolve(cups->startDocument, "cupsStartDocument");
    resolve(cups->writeRequestData, "cupsWriteRequestData");
    resolve(cups->finishDocument, "cupsFinishDocument");
    // A table with a gap is dropped whole, so callers holding a non-null pointer need not test its
    // members.
    return complete ? std::move(cups) : nullptr;
}

} // namespace

const CupsLibrary *CupsLibrary::get()
{
    // C++ runs this initialisation once, and other threads arriving meanwhile wait for it.
    static const std::unique_ptr<CupsLibrary> library = load();
    return library.get();
}
