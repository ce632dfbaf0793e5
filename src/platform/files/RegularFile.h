#pragma once

#include <QString>

class QFile;

// Opening a user's file for reading without ever blocking on something that
// is no file: a FIFO, a device, a socket or a directory is refused at once,
// before it is opened (opening a FIFO waits for a writer; reading a device
// may never end).
namespace RegularFile {

// Opens path read-only into file when it is a regular file (symbolic links
// followed). On refusal or failure returns false with the reason in error,
// e.g. "it is a FIFO, not a regular file" or the system's error text.
bool openForReading(QFile &file, const QString &path, QString *error);

// Whether path names a regular file (symbolic links followed), without
// opening it.
bool isRegular(const QString &path);

} // namespace RegularFile
