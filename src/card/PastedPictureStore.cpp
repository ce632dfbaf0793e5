#include "card/PastedPictureStore.h"

#include <QDebug>
#include <QDir>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtConcurrent>

namespace {

struct Written
{
    QString path;
    QString error;
};

Written writePng(const QImage &picture, const QString &directory)
{
    if (!QDir().mkpath(directory))
        return {{}, QStringLiteral("Cannot make the directory %1").arg(directory)};
    // A name of its own per paste, made with exclusive creation: another
    // slot's pasted file is never touched.
    QTemporaryFile file(QDir(directory).filePath(QStringLiteral("geplakt-XXXXXX.png")));
    file.setAutoRemove(false);
    if (!file.open())
        return {{},
                QStringLiteral("Cannot keep the pasted picture in %1: %2")
                    .arg(directory, file.errorString())};
    QImageWriter writer(&file, "png");
    // The file is new, so it is removed again when the write fails.
    if (!writer.write(picture)) {
        file.remove();
        return {{},
                QStringLiteral("Cannot write the pasted picture %1: %2")
                    .arg(file.fileName(), writer.errorString())};
    }
    if (!file.flush()) {
        file.remove();
        return {{},
                QStringLiteral("Cannot write the pasted picture %1: %2")
                    .arg(file.fileName(), file.errorString())};
    }
    file.close();
    return {file.fileName(), {}};
}

} // namespace

PastedPictureStore::PastedPictureStore(QObject *parent) : QObject(parent) {}

QString PastedPictureStore::directory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

void PastedPictureStore::save(const QImage &picture)
{
    const QString dir = directory();
    // The watcher hands the result back on the UI thread and goes away with
    // this store.
    auto *writing = new QFutureWatcher<Written>(this);
    connect(writing, &QFutureWatcherBase::finished, this, [this, writing] {
        writing->deleteLater();
        const Written written = writing->result();
        if (written.path.isEmpty())
            qWarning().noquote() << written.error;
        else
            emit saved(written.path);
    });
    writing->setFuture(QtConcurrent::run(writePng, picture, dir));
}
