#pragma once

#include "platform/diagnostics/Result.h"

#include <QString>

class QFile;

// Opening a user's file for reading without ever blocking on something that
// is no file: a FIFO, a device, a socket or a directory is refused at once,
// before it is opened (opening a FIFO waits for a writer; reading a device
// may never end).
namespace RegularFile {

// Opens path read-only into file when it is a regular file (symbolic links
// followed). A refusal or failure has the reason as its diagnostic, e.g. "it
// is a FIFO, not a regular file" or the system's error text.
Result<void> openForReading(QFile &file, const QString &path);

// Whether path names a regular file (symbolic links followed), without
// opening it.
bool isRegular(const QString &path);

} // namespace RegularFile
