#pragma once

#include <QString>

#include <cups/cups.h>

class QPrinter;
struct CupsLibrary;

// The options of a CUPS job for what the print dialog set on printer: the
// destination's own defaults (lpoptions, the printer's instance), A4 paper,
// copies, collation, sides and colour, and the options of the dialog's
// "Opties" page.
class CupsOptions
{
public:
    CupsOptions(const CupsLibrary &cups, http_t *connection, const QString &printerName,
                QPrinter &printer);
    ~CupsOptions();
    CupsOptions(const CupsOptions &) = delete;
    CupsOptions &operator=(const CupsOptions &) = delete;

    // Whether the server knows the destination (else cups.lastError() says why).
    bool found() const { return m_found; }
    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    void set(const QString &name, const QString &value);

    const CupsLibrary &m_cups;
    bool m_found = false;
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};
