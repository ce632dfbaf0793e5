#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Keeps pasted pictures that are no file (a screenshot on the clipboard) as
// PNG files of their own in the application's cache directory, so that a
// slot can show them by path like any chosen file.
class PastedPictureStore : public QObject
{
    Q_OBJECT
public:
    explicit PastedPictureStore(QObject *parent = nullptr);

    // The cache directory: QStandardPaths::CacheLocation.
    static QString directory();

    // Writes the picture to a new file there (the directory is made when
    // missing; no existing file is ever replaced) off the UI thread, then
    // emits saved() with its path. A failure is one warning line.
    void save(const QImage &picture);

signals:
    void saved(const QString &path);
};
