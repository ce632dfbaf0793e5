/*
 * The calling thread splits the path and, when the folder is relative, opens it at once; a worker
 * then makes the bytes and passes them to ReplacingWrite. An absolute folder is opened only on the
 * worker, after the bytes exist, so a make() that throws leaves the disk untouched. Failing to
 * open the folder or make the bytes is told through FileFailure::notSaved, by way of the future.
 */
#include "export/FileWriter.h"

#include "platform/files/FileFailure.h"
#include "platform/files/Folder.h"
#include "platform/files/ReplacingWrite.h"
#include "platform/work/UnfinishedWork.h"

#include <QDir>
#include <optional>

namespace {

struct SplitPath
{
    QString folder; // "" for the working folder
    QString name;
};

SplitPath split(const QString &path)
{
    const QString clean = QDir::fromNativeSeparators(path);
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), clean};
    // The root keeps its slash: "/menu.pdf" gives "/" and "menu.pdf", since left(0) would give "",
    // which means the working folder.
    return {slash == 0 ? QStringLiteral("/") : clean.left(slash), clean.mid(slash + 1)};
}

} // namespace

QFuture<WrittenFile> writeFileReplacing(const QString &path, const QByteArray &bytes)
{
    // The bytes are captured by value because the worker may run after the caller's reference has
    // ended.
    return writeFileReplacing(path, [bytes] { return bytes; });
}

QFuture<WrittenFile> writeFileReplacing(const QString &path, std::function<QByteArray()> make)
{
    const SplitPath where = split(path);
    // A folder relative to the working folder is taken now: the working
    // folder may change before the worker runs.
    std::optional<Folder> working;
    if (QDir::isRelativePath(where.folder)) {
        Result<Folder> folder =
            where.folder.isEmpty() ? Folder::working() : Folder::open(where.folder);
        if (!folder) {
            return QtFuture::makeExceptionalFuture<WrittenFile>(FileFailure::notSaved(
                where.name, folder.failure().within(QDir::toNativeSeparators(path))));
        }
        working = std::move(folder).value();
    }
    return UnfinishedWork::run(
        QStringLiteral("writing %1").arg(QDir::toNativeSeparators(path)),
        [path, where, working, make = std::move(make)] {
            QByteArray bytes;
            try {
                bytes = make();
            } catch (const std::exception &thrown) {
                Failure cause = Failure::from(thrown);
                if (cause.reason().isEmpty())
                    cause =
                        cause.toldAs({}, QStringLiteral("Het bestand kon niet worden gemaakt."));
                throw FileFailure::notSaved(where.name, cause);
            }
            // A folder opened during the call is used as it is; opening where.folder here would
            // resolve it against the working folder of this later moment.
            Result<Folder> folder = working ? Result<Folder>(*working) : Folder::open(where.folder);
            if (!folder) {
                throw FileFailure::notSaved(
                    where.name, folder.failure().within(QDir::toNativeSeparators(path)));
            }
            ReplacingWrite::write(folder.value(), where.name, bytes).orThrow();
            return WrittenFile{where.name, folder.value().path()};
        });
}
