#include "card/PastedPictureStore.h"

#include "card/PastedPictureFolder.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/diagnostics/Result.h"
#include "platform/work/HandOff.h"
#include "platform/work/UnfinishedWork.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QMap>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>
#include <optional>
#include <utility>

// The files a store made, shared with the writes under way: a write enters
// its file only while the store is open, and the store removes every file
// it knows of when it closes, whichever thread is still writing to it. Only
// the bookkeeping is done under the lock, never the file work: a stalled
// folder must not hold up the thread that waits for the lock.
struct PastedPictureLedger
{
    QMutex lock;
    bool closed = false;
    QMap<QString, bool> files; // path, and whether it has been handed to the slot

    bool isClosed()
    {
        const QMutexLocker locker(&lock);
        return closed;
    }

    // Enters a file just made; false when the store has closed meanwhile
    // (the file is then the caller's to remove).
    bool enter(const QString &path)
    {
        const QMutexLocker locker(&lock);
        if (closed)
            return false;
        files.insert(path, false);
        return true;
    }

    void forget(const QString &path)
    {
        const QMutexLocker locker(&lock);
        files.remove(path);
    }

    // Written and now handed to the slot: from now on it goes once the
    // slot shows another picture. False when it has gone meanwhile.
    bool handOver(const QString &path)
    {
        const QMutexLocker locker(&lock);
        if (!files.contains(path))
            return false;
        files[path] = true;
        return true;
    }

    // The files handed over but path, no longer entered.
    QStringList takeShownBut(const QString &path)
    {
        const QMutexLocker locker(&lock);
        QStringList taken;
        for (auto file = files.begin(); file != files.end();) {
            if (file.value() && file.key() != path) {
                taken << file.key();
                file = files.erase(file);
            } else {
                ++file;
            }
        }
        return taken;
    }

    // Closes the store: every file, none entered any more.
    QStringList close()
    {
        const QMutexLocker locker(&lock);
        closed = true;
        return std::exchange(files, {}).keys();
    }
};

namespace {

// A kept picture's path, or nothing once the store has gone.
using Kept = Result<std::optional<QString>>;

// Without a home folder Qt names a cache folder under the root
// ("/.cache/..."), which is nobody's.
bool homeless()
{
    if (QDir(QDir::homePath()) != QDir::root())
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Unless the cache folder is named outright.
    return !QDir::isAbsolutePath(qEnvironmentVariable("XDG_CACHE_HOME"));
#else
    return true;
#endif
}

QString shown(const QString &path)
{
    return DiagnosticText::oneLine(QDir::toNativeSeparators(path));
}

} // namespace

PastedPictureStore::PastedPictureStore(QObject *parent)
    : QObject(parent), m_ledger(std::make_shared<PastedPictureLedger>())
{}

PastedPictureStore::~PastedPictureStore()
{
    // Writes still under way find the store closed. The files go at once:
    // the window has gone, and with it whatever showed them.
    for (const QString &path : m_ledger->close())
        QFile::remove(path);
}

QString PastedPictureStore::cacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || QDir::isRelativePath(cache) || homeless())
        return {};
    return cache;
}

QString PastedPictureStore::directory()
{
    if (const QString cache = cacheFolder(); !cache.isEmpty()) {
        if (const QString folder = PastedPictureFolder::underBase(cache); !folder.isEmpty())
            return folder;
    }
    return PastedPictureFolder::underBase(QDir::tempPath());
}

void PastedPictureStore::removeLeftovers()
{
    // Off the UI thread, the cache folder may be a stalled network share;
    // done before the program ends, should it end at once.
    UnfinishedWork::run(QStringLiteral("removing pasted pictures of runs that have ended"),
                        [cache = cacheFolder()] {
                            if (!cache.isEmpty())
                                PastedPictureFolder::removeLeftovers(cache);
                            PastedPictureFolder::removeLeftovers(QDir::tempPath());
                        });
}

void PastedPictureStore::save(const QImage &picture)
{
    start(picture, {}, {});
}

void PastedPictureStore::saveEncoded(const QByteArray &bytes, const QByteArray &format)
{
    start({}, bytes, format);
}

void PastedPictureStore::keepOnly(const QString &path)
{
    // Files not handed over yet are still to be shown.
    const QStringList unshown = m_ledger->takeShownBut(path);
    if (unshown.isEmpty())
        return;
    // Off the UI thread: the folder may be a stalled network share.
    UnfinishedWork::pool()->start([unshown] {
        for (const QString &file : unshown)
            QFile::remove(file);
    });
}

namespace {

// A picture in a format other than PNG or JPEG, decoded to be kept as PNG.
Result<QImage> decoded(const QByteArray &encoded, const QByteArray &format)
{
    QByteArray bytes = encoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    QImage image = reader.read();
    if (image.isNull()) {
        // Qt refuses to decode beyond its allocation limit, in a line of its own.
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        const bool tooLarge =
            limit > 0 && size.isValid() && qint64(size.width()) * size.height() * 4 > limit;
        const QString why =
            tooLarge ? QStringLiteral("it needs more than the %1 MB a picture may be decoded into")
                           .arg(QImageReader::allocationLimit())
                     : DiagnosticText::oneLine(reader.errorString());
        return Failure(QStringLiteral("Cannot keep the pasted picture (%1x%2 pixels, %3): %4")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(QString::fromLatin1(format), why));
    }
    return image;
}

// Writes one pasted picture to a new file of the ledger in this run's
// folder. Runs on a worker thread.
Kept keep(PastedPictureLedger &ledger, QImage image, const QByteArray &encoded,
          const QByteArray &format)
{
    if (ledger.isClosed())
        return Kept(std::nullopt); // the store has gone: nothing to keep
    const QString folder = PastedPictureStore::directory();
    if (folder.isEmpty()) {
        return Failure(QStringLiteral("Cannot keep the pasted picture: cannot make a folder for "
                                      "it in %1 or %2")
                           .arg(shown(PastedPictureStore::cacheFolder()), shown(QDir::tempPath())));
    }

    // Photos and screenshots are kept as the clipboard had them; other
    // formats as PNG.
    const bool asItCame = !encoded.isEmpty() && (format == "png" || format == "jpeg");
    if (!encoded.isEmpty() && !asItCame) {
        Result<QImage> converted = decoded(encoded, format);
        if (!converted)
            return converted.failure();
        image = std::move(converted).value();
    }
    const QString suffix =
        format == "jpeg" && asItCame ? QStringLiteral("jpg") : QStringLiteral("png");

    // Its name unique by exclusive creation: another paste's file is never
    // touched.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("geplakt-XXXXXX.") + suffix));
    file.setAutoRemove(false);
    if (!file.open()) {
        return Failure(QStringLiteral("Cannot keep the pasted picture in %1: %2")
                           .arg(shown(folder), DiagnosticText::oneLine(file.errorString())));
    }
    if (!ledger.enter(file.fileName())) {
        file.remove();
        return Kept(std::nullopt);
    }
    QString error;
    bool written = false;
    if (asItCame) {
        written = file.write(encoded) == encoded.size();
        error = file.errorString();
    } else {
        QImageWriter writer(&file, "png");
        written = writer.write(image);
        error = writer.errorString();
    }
    if (written && !file.flush()) {
        written = false;
        error = file.errorString();
    }
    file.close();
    if (!written) {
        // A file whose write failed goes at once.
        file.remove();
        ledger.forget(file.fileName());
        return Failure(QStringLiteral("Cannot write the pasted picture %1: %2")
                           .arg(shown(file.fileName()), DiagnosticText::oneLine(error)));
    }
    return std::optional(file.fileName());
}

} // namespace

void PastedPictureStore::start(const QImage &picture, const QByteArray &encoded,
                               const QByteArray &format)
{
    // The result comes back on the UI thread, and not at all once this store
    // has gone. Off Qt's global pool: the cache folder may be a stalled
    // network share.
    HandOff::run(
        UnfinishedWork::pool(), this,
        [ledger = m_ledger, picture, encoded, format] {
            return keep(*ledger, picture, encoded, format);
        },
        [this](QFuture<Kept> writing) {
            const Kept kept = writing.result();
            if (!kept)
                kept.failure().report();
            else if (const std::optional<QString> &path = kept.value();
                     path && m_ledger->handOver(*path))
                emit saved(*path);
        });
}
