#include "platform/files/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace RegularFile {

bool openForReading(QFile &file, const QString &path, QString *error)
{
    // The system would read the path only up to it: another file.
    if (path.contains(QChar(0))) {
        *error = QStringLiteral("the path holds a NUL character");
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("No such file or directory");
        return false;
    }
    if (!info.isFile()) {
        *error = info.isDir() ? QStringLiteral("it is a directory, not a regular file")
                              : QStringLiteral("it is no regular file");
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool isRegular(const QString &path)
{
    return !path.contains(QChar(0)) && QFileInfo(path).isFile();
}

} // namespace RegularFile
