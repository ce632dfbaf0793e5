#pragma once

#include "platform/diagnostics/Result.h"
#include "platform/files/Folder.h"

#include <QByteArray>
#include <QString>

// Writes a whole file so that it is replaced only by a complete new one: the
// bytes go to a new file beside it, which then takes its name in one step.
// Where no new file can be made in the folder but the file itself may be
// written, it is overwritten in place without ever being left damaged
// (platform/files/InPlaceFile). A name that is a symbolic link is written
// through to its target only when the link is the user's own or the folder
// is nobody else's to plant links in: a link of another user in a shared
// folder (sticky or writable by all) is refused, as the system refuses to
// follow it. The existing file's permissions stay.
namespace ReplacingWrite {

// Writes bytes to the file name (a name, no path) in folder. Blocks: call
// it on a worker thread. The failure is told to the owner as the file not
// having been saved.
Result<void> write(const Folder &folder, const QString &name, const QByteArray &bytes);

} // namespace ReplacingWrite
