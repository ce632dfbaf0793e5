#pragma once

#include "platform/diagnostics/Failure.h"

#include <QString>

namespace PrintFailure {

// cause, told to the owner as the card not printed on printerName.
Failure notPrinted(const QString &printerName, const Failure &cause);

} // namespace PrintFailure
