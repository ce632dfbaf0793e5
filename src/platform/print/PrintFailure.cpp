/*
 * Words a failed print for the owner, naming the printer when known; the stock reason is passed
 * only if the cause has none.
 */
#include "platform/print/PrintFailure.h"

namespace PrintFailure {

Failure notPrinted(const QString &printerName, const Failure &cause)
{
    const QString what = printerName.isEmpty()
                             ? QStringLiteral("Niet afgedrukt")
                             : QStringLiteral("Niet afgedrukt op %1").arg(printerName);
    return cause.toldAs(what, cause.reason().isEmpty()
                                  ? QStringLiteral("De printer nam de opdracht niet aan.")
                                  : QString());
}

} // namespace PrintFailure
