#pragma once

#include "platform/diagnostics/Failure.h"

#include <QString>

// Failures of file operations, with the reason the owner is told in Dutch
// for the system's error number: the folder cannot be written, the disk is
// full, the folder is gone, the name is not allowed; otherwise the system's
// own text.
namespace FileFailure {

QString reason(int error);

// A failure of an operation on path: the reason for error, and the
// diagnostic "<path>: <detail>" (the system's text when detail is "").
Failure of(int error, const QString &path, const QString &detail = {});

// cause, told to the owner as the file fileName not having been saved.
Failure notSaved(const QString &fileName, const Failure &cause);

} // namespace FileFailure
