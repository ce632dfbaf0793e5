/*
 * Opens or recognises a file only when its path names an existing regular file. Both functions
 * refuse a NUL first and then ask QFileInfo; openForReading() says why it fails.
 */
#include "platform/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace RegularFile {

Result<void> openForReading(QFile &file, const QString &path)
{
    // The system would read the path only up to it: another file.
    if (path.contains(QChar(0)))
        return Failure(QStringLiteral("the path holds a NUL character"));
    // QFileInfo looks through a symbolic link, so a link to a regular file passes.
    const QFileInfo info(path);
    if (!info.exists())
        return Failure(QStringLiteral("No such file or directory"));
    if (!info.isFile())
        return Failure(info.isDir() ? QStringLiteral("it is a directory, not a regular file")
                                    : QStringLiteral("it is no regular file"));
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly))
        return Failure(file.errorString());
    return {};
}

bool isRegular(const QString &path)
{
    return !path.contains(QChar(0)) && QFileInfo(path).isFile();
}

} // namespace RegularFile
