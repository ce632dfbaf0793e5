#include "export/FileWriter.h"

#include "platform/Failure.h"

#include <QDir>
#include <QSaveFile>
#include <QtConcurrent>

namespace {

Failure fileFailure(const QString &path, const QFileDevice &file)
{
    return Failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeReplacing(const QString &path, const QString &absolutePath, const QByteArray &bytes)
{
    QSaveFile file(absolutePath);
    // Where no temporary file can be made beside the target, write in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw fileFailure(path, file);
    if (file.write(bytes) != bytes.size()) {
        const Failure failure = fileFailure(path, file);
        file.cancelWriting();
        throw failure;
    }
    if (!file.commit())
        throw fileFailure(path, file);
}

} // namespace

QFuture<void> writeFileReplacing(const QString &path, const QByteArray &bytes)
{
    // Resolved now: the working directory may change before the worker runs.
    const QString absolutePath = QDir::current().absoluteFilePath(path);
    return QtConcurrent::run(writeReplacing, path, absolutePath, bytes);
}
