/*
 * Builds the option list in layers: the destination's defaults, then paper and the printer's
 * settings, then the dialog's choices. cupsAddOption() replaces an option of the same name, so the
 * order decides which value wins. m_count and m_options describe one array and change together
 * with each addition.
 */
#include "platform/print/CupsOptions.h"

#include "platform/print/CupsLibrary.h"

#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

namespace {

// Where Qt's print dialog keeps the CUPS options of its "Opties" page on the
// printer: a list of names and values, one after the other.
constexpr auto dialogOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

} // namespace

CupsOptions::CupsOptions(const CupsLibrary &cups, http_t *connection, const QString &printerName,
                         QPrinter &printer)
    : m_cups(cups)
{
    // A name such as "laser/draft" asks for queue "laser" and instance "draft"; plain "laser"
    // passes null for the instance.
    const QByteArray queue = printerName.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = printerName.section(QLatin1Char('/'), 1).toUtf8();
    cups_dest_t *dest = cups.namedDestination(connection, queue.constData(),
                                              instance.isEmpty() ? nullptr : instance.constData());
    m_found = dest != nullptr;
    // The list stays empty, with count 0 and a null pointer, which the destructor can still hand
    // to cupsFreeOptions().
    if (!dest)
        return;
    for (int i = 0; i < dest->num_options; ++i)
        m_count =
            cups.addOption(dest->options[i].name, dest->options[i].value, m_count, &m_options);
    // The destination can go now: cupsAddOption() made its own copies of the names and values.
    cups.freeDestinations(1, dest);

    set(QStringLiteral("media"), QStringLiteral("A4"));
    if (printer.copyCount() > 1) {
        set(QStringLiteral("copies"), QString::number(printer.copyCount()));
        set(QStringLiteral("Collate"),
            printer.collateCopies() ? QStringLiteral("True") : QStringLiteral("False"));
    }
    // A two-sided mode sets nothing here, which leaves sides to the destination's default or the
    // dialog's options.
    if (printer.duplex() == QPrinter::DuplexNone)
        set(QStringLiteral("sides"), QStringLiteral("one-sided"));
    if (printer.colorMode() == QPrinter::GrayScale)
        set(QStringLiteral("print-color-mode"), QStringLiteral("monochrome"));

    const QStringList chosen = printer.printEngine()->property(dialogOptionsKey).toStringList();
    // Steps by pairs; a last name without a value is passed over.
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        set(chosen.at(i), chosen.at(i + 1));
}

CupsOptions::~CupsOptions()
{
    m_cups.freeOptions(m_count, m_options);
}

void CupsOptions::set(const QString &name, const QString &value)
{
    m_count = m_cups.addOption(name.toUtf8().constData(), value.toUtf8().constData(), m_count,
                               &m_options);
}
