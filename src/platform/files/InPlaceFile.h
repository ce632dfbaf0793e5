#pragma once

#include "platform/diagnostics/Result.h"

#include <QByteArray>
#include <functional>

// Overwrites an existing file where it stands, for folders in which no new
// file can be made beside it. The old file is never left damaged: the new
// length is reserved on the disk first (without cutting the file), and only
// then are bytes overwritten; should a write still fail, the old bytes are
// put back. Where space cannot be reserved (disk full, a file system or
// system without reservation) nothing is written at all. Linux only: other
// systems cannot reserve space without changing what the file reads.
namespace InPlaceFile {

// The system calls it makes; tests replace them to fail on purpose.
// Each returns 0 or an errno value; writeAt sets written to the bytes it wrote.
struct Operations
{
    std::function<int(int fd, qint64 length)> reserve;
    std::function<int(int fd, const char *data, qint64 size, qint64 offset, qint64 *written)>
        writeAt;
    std::function<int(int fd, qint64 length)> truncate;
};

Operations systemOperations();

// Replaces the whole content of the regular file open for reading and
// writing at fd by bytes. On failure the file holds its old bytes, and the
// failure's diagnostic says why ("No space left on device; left unchanged").
Result<void> overwrite(int fd, const QByteArray &bytes,
                       const Operations &operations = systemOperations());

} // namespace InPlaceFile
