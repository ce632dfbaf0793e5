#include "card/PastedPictureStore.h"

#include "platform/diagnostics/DiagnosticText.h"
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
#include <QTemporaryDir>
#include <QTemporaryFile>

namespace {

// A folder of this run only, readable by its user alone, removed with all
// it holds when the program ends.
QString privateFolder()
{
    static QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QStringLiteral("menukaart-XXXXXX")));
    return folder.isValid() ? folder.path() : QString();
}

} // namespace

// The files a store made, shared with the writes under way: a write makes
// its file only while the store is open, and the store removes every file
// it knows of when it closes, whichever thread is still writing to it.
struct PastedPictureLedger
{
    QMutex lock;
    bool closed = false;
    QMap<QString, bool> files; // path, and whether it has been handed to the slot

    // Makes the new file (opened; its name unique by exclusive creation, so
    // another paste's file is never touched) and enters it, unless the
    // store has closed: then false with no error.
    bool create(QTemporaryFile &file, QString *error)
    {
        const QMutexLocker locker(&lock);
        if (closed)
            return false;
        file.setAutoRemove(false);
        if (!file.open()) {
            *error = file.errorString();
            return false;
        }
        files.insert(file.fileName(), false);
        return true;
    }

    // Makes the folder for a new file: the one wanted or, where that cannot
    // be made, the private one. Empty when neither can be made, and when the
    // store has closed (then with *gone set): the private folder goes at the
    // program's end, after the store, and a write that starts that late must
    // not make it again.
    QString makeFolder(const QString &wanted, bool *gone)
    {
        const QMutexLocker locker(&lock);
        *gone = closed;
        if (closed)
            return {};
        if (!wanted.isEmpty() && QDir().mkpath(wanted))
            return wanted;
        return privateFolder();
    }

    // A file whose write failed goes at once.
    void drop(QTemporaryFile &file)
    {
        const QMutexLocker locker(&lock);
        file.remove();
        files.remove(file.fileName());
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
};

namespace {

struct Written
{
    QString path;
    QString error;
};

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
    // Writes still under way find the store closed.
    const QMutexLocker locker(&m_ledger->lock);
    m_ledger->closed = true;
    for (auto file = m_ledger->files.cbegin(); file != m_ledger->files.cend(); ++file)
        QFile::remove(file.key());
    m_ledger->files.clear();
}

QString PastedPictureStore::directory()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || QDir::isRelativePath(cache) || homeless())
        return privateFolder();
    return cache;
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
    const QMutexLocker locker(&m_ledger->lock);
    // Files not handed over yet are still to be shown.
    for (auto file = m_ledger->files.begin(); file != m_ledger->files.end();) {
        if (file.value() && file.key() != path) {
            QFile::remove(file.key());
            file = m_ledger->files.erase(file);
        } else {
            ++file;
        }
    }
}

namespace {

// A picture in a format other than PNG or JPEG, decoded to be kept as PNG.
QImage decoded(const QByteArray &encoded, const QByteArray &format, QString *error)
{
    QByteArray bytes = encoded;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    const QImage image = reader.read();
    if (image.isNull()) {
        // Qt refuses to decode beyond its allocation limit, in a line of its own.
        const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
        const bool tooLarge =
            limit > 0 && size.isValid() && qint64(size.width()) * size.height() * 4 > limit;
        const QString why =
            tooLarge ? QStringLiteral("it needs more than the %1 MB a picture may be decoded into")
                           .arg(QImageReader::allocationLimit())
                     : DiagnosticText::oneLine(reader.errorString());
        *error = QStringLiteral("Cannot keep the pasted picture (%1x%2 pixels, %3): %4")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(QString::fromLatin1(format), why);
    }
    return image;
}

// Writes one pasted picture to a new file of the ledger in the folder (or,
// where that cannot be made, in the private one). Runs on a worker thread.
Written keep(PastedPictureLedger &ledger, const QString &folderWanted, QImage image,
             const QByteArray &encoded, const QByteArray &format)
{
    bool gone = false;
    const QString folder = ledger.makeFolder(folderWanted, &gone);
    if (gone)
        return {}; // the store has gone: nothing to keep
    if (folder.isEmpty()) {
        return {{},
                QStringLiteral("Cannot keep the pasted picture: cannot make the folder %1")
                    .arg(shown(folderWanted))};
    }

    // Photos and screenshots are kept as the clipboard had them; other
    // formats as PNG.
    QString error;
    const bool asItCame = !encoded.isEmpty() && (format == "png" || format == "jpeg");
    if (!encoded.isEmpty() && !asItCame) {
        image = decoded(encoded, format, &error);
        if (image.isNull())
            return {{}, error};
    }
    const QString suffix =
        format == "jpeg" && asItCame ? QStringLiteral("jpg") : QStringLiteral("png");

    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("geplakt-XXXXXX.") + suffix));
    if (!ledger.create(file, &error)) {
        if (error.isEmpty())
            return {}; // the store has gone: nothing to keep
        return {{},
                QStringLiteral("Cannot keep the pasted picture in %1: %2")
                    .arg(shown(folder), DiagnosticText::oneLine(error))};
    }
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
        ledger.drop(file);
        return {{},
                QStringLiteral("Cannot write the pasted picture %1: %2")
                    .arg(shown(file.fileName()), DiagnosticText::oneLine(error))};
    }
    return {file.fileName(), {}};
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
        [ledger = m_ledger, folder = directory(), picture, encoded, format] {
            return keep(*ledger, folder, picture, encoded, format);
        },
        [this](QFuture<Written> writing) {
            const Written written = writing.result();
            if (!written.error.isEmpty())
                qWarning().noquote() << written.error;
            else if (!written.path.isEmpty() && m_ledger->handOver(written.path))
                emit saved(written.path);
        });
}
