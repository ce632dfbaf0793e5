/*
 * Saves through QSaveFile, which collects the bytes in a temporary file and puts it in the
 * target's place at commit(), so a failure before that leaves the old file standing. write()
 * builds the path, replace() does the writing, and failureOf() turns an error into a reason that
 * notSaved() then words for the owner.
 */
#include "platform/files/ReplacingWrite.h"

#include "platform/files/FileFailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// The owner's reason for what QSaveFile reports; its own text otherwise.
Failure failureOf(const QSaveFile &file, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    int error = 0;
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        error = EACCES;
        break;
    case QFileDevice::ResourceError:
        error = ENOSPC;
        break;
    default:
        // Other errors count as ENOENT only if the folder is gone; otherwise error stays 0 and
        // Qt's text serves as the reason.
        if (!QFileInfo(path).absoluteDir().exists())
            error = ENOENT;
        break;
    }
    const QString text = QStringLiteral("%1: %2").arg(shown, file.errorString());
    if (error != 0)
        return Failure({}, FileFailure::reason(error), text);
    return Failure({}, file.errorString(), text);
}

Result<void> replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write (disk full) is seen here: a
    // buffered QSaveFile commits a cut-off file without an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failureOf(file, path);
    // A write may take only part: of 10 bytes with 6 taken, the next round offers 4 from position
    // 6. Empty bytes skip the loop and commit an empty file.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            // Read before cancelWriting(), which puts an error of its own on the file.
            const Failure failure = failureOf(file, path);
            file.cancelWriting();
            return failure;
        }
        done += written;
    }
    if (!file.commit())
        return failureOf(file, path);
    return {};
}

} // namespace

namespace ReplacingWrite {

Result<void> write(const Folder &folder, const QString &name, const QByteArray &bytes)
{
    const Result<void> written = replace(QDir(folder.path()).filePath(name), bytes);
    if (written)
        return {};
    return FileFailure::notSaved(name, written.failure());
}

} // namespace ReplacingWrite
