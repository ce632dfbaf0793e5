#include "export/FileWriter.h"

#include "platform/diagnostics/Failure.h"
#include "platform/files/InPlaceFile.h"
#include "platform/work/HandOff.h"
#include "platform/work/UnfinishedWork.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QSaveFile>
#include <memory>

namespace {

Failure fileFailure(const QString &path, const QFileDevice &file)
{
    return Failure(
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeReplacing(const QString &path, const QString &absolutePath, const QByteArray &bytes)
{
    QSaveFile file(absolutePath);
    // Unbuffered, so that a short write (disk full, size limit) is seen here:
    // a buffered QSaveFile commits a cut-off file without an error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // No new file can be made beside an existing one (a folder closed to
        // the user, a file that is not): overwrite it where it stands, in a
        // way that never leaves it damaged.
        if (!QFileInfo(absolutePath).isFile())
            throw fileFailure(path, file);
        const QString error = InPlaceFile::overwrite(absolutePath, bytes);
        if (!error.isEmpty())
            throw Failure(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error));
        return;
    }
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            const Failure failure = fileFailure(path, file);
            file.cancelWriting();
            throw failure;
        }
        done += written;
    }
    if (!file.commit())
        throw fileFailure(path, file);
}

} // namespace

QFuture<void> writeFileReplacing(const QString &path, const QByteArray &bytes)
{
    // Resolved now: the working directory may change before the worker runs.
    // A working directory that was removed has no path; QDir would then
    // resolve against the root directory.
    const QString workingDirectory = QDir::currentPath();
    if (QDir::isRelativePath(path) && workingDirectory.isEmpty()) {
        return QtFuture::makeExceptionalFuture<void>(
            Failure(QStringLiteral("%1: The working directory no longer exists")
                        .arg(QDir::toNativeSeparators(path))));
    }
    const QString absolutePath = QDir(workingDirectory).absoluteFilePath(path);

    // The outcome is handed over on this (the UI) thread, so that callers
    // may chain on the future here.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    // A write under way when the window closes is finished before the program ends.
    const UnfinishedWork::Token token =
        UnfinishedWork::begin(QStringLiteral("writing %1").arg(QDir::toNativeSeparators(path)));
    HandOff::run(
        UnfinishedWork::pool(), nullptr,
        [path, absolutePath, bytes] { writeReplacing(path, absolutePath, bytes); },
        [promise, token](const QFuture<void> &written) {
            HandOff::settle(*promise, written);
            token->done();
        });
    return promise->future();
}
