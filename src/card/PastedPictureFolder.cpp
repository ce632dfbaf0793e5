#include "card/PastedPictureFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <memory>

namespace PastedPictureFolder {

namespace {

const QString runName = QStringLiteral("menukaart-XXXXXX");
// "menukaart-" six characters ".lock", the locks run folders hold.
bool isRunLock(const QString &name)
{
    static const QString prefix = QStringLiteral("menukaart-");
    static const QString suffix = QStringLiteral(".lock");
    return name.size() == prefix.size() + 6 + suffix.size() && name.startsWith(prefix) &&
           name.endsWith(suffix);
}

// The folder is made first and removed first, so that a lock is never
// missing while its folder is there: only a lock marks a folder as one of
// ours to remove.
struct RunFolder
{
    std::unique_ptr<QLockFile> lock;
    std::unique_ptr<QTemporaryDir> folder;
};

std::unique_ptr<RunFolder> make(const QString &base)
{
    if (base.isEmpty() || !QDir().mkpath(base))
        return nullptr;
    auto run = std::make_unique<RunFolder>();
    run->folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(runName));
    if (!run->folder->isValid())
        return nullptr;
    run->lock = std::make_unique<QLockFile>(run->folder->path() + QStringLiteral(".lock"));
    // Held for as long as the program runs, however long that is.
    run->lock->setStaleLockTime(0);
    if (!run->lock->tryLock(0))
        return nullptr;
    return run;
}

// The runs' folders, one per base; they go when the program ends.
struct Runs
{
    QMutex lock;
    QMap<QString, std::shared_ptr<RunFolder>> byBase;
};

Runs &runs()
{
    static Runs all;
    return all;
}

void removeFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir() || folder.isSymLink())
        return;
    const QDir dir(path);
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &file : files)
        QFile::remove(file.filePath());
    // Fails where anything else is left in it: that stays, with the folder.
    QDir().rmdir(path);
}

} // namespace

QString underBase(const QString &base)
{
    Runs &all = runs();
    std::shared_ptr<RunFolder> known;
    {
        const QMutexLocker locker(&all.lock);
        known = all.byBase.value(base);
    }
    if (known) {
        // Made again, should someone have cleared the cache meanwhile.
        const QString path = known->folder->path();
        if (!QFileInfo(path).isDir()) {
            QDir().mkpath(base);
            QDir().mkdir(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return QFileInfo(path).isDir() ? path : QString();
    }
    // Made without the lock held: the base may be a stalled network folder.
    std::shared_ptr<RunFolder> made = make(base);
    if (!made)
        return {};
    const QMutexLocker locker(&all.lock);
    std::shared_ptr<RunFolder> &run = all.byBase[base];
    if (!run)
        run = made;
    // Another thread's folder, made meanwhile, is the one kept; this one
    // goes with the last reference, after the lock is released.
    return run->folder->path();
}

int removeLeftovers(const QString &base)
{
    int removed = 0;
    // Matched by hand: a name filter would compile a regular expression,
    // and the JIT compiler behind it stays resident for the program's life.
    const QFileInfoList entries =
        QDir(base).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &lockFile : entries) {
        if (!isRunLock(lockFile.fileName()))
            continue;
        // Taken only from a program that has ended: QLockFile knows a lock
        // as stale when no process of the program's name has its number.
        QLockFile lock(lockFile.filePath());
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        removeFolder(QDir(base).filePath(lockFile.completeBaseName()));
        lock.unlock();
        ++removed;
    }
    return removed;
}

} // namespace PastedPictureFolder
