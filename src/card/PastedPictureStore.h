#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <memory>

// Keeps pasted pictures that are no file (a screenshot on the clipboard) as
// files of their own, so that a slot can show them by path like any chosen
// file. One store per slot: a file goes again once its slot shows another
// picture, and every file of the store goes with the store (when the window
// goes, at the latest when the program ends), those still being written
// then included.
struct PastedPictureLedger;

class PastedPictureStore : public QObject
{
    Q_OBJECT
public:
    explicit PastedPictureStore(QObject *parent = nullptr);
    ~PastedPictureStore() override;

    // The folder: this run's own (see PastedPictureFolder) in the system's
    // cache folder (QStandardPaths::CacheLocation), or, where there is none
    // (no home folder) or it cannot be made, in the temporary folder. Made
    // when missing; "" when it cannot be made.
    static QString directory();
    // The system's cache folder, or "" where there is none to use.
    static QString cacheFolder();
    // Removes, off the UI thread, the pasted pictures that runs which ended
    // abnormally left (see PastedPictureFolder). Called once at start.
    static void removeLeftovers();

    // Writes the picture to a new PNG file there (no existing file is ever
    // replaced) off the UI thread, then
    // emits saved() with its path. A failure is one warning line.
    void save(const QImage &picture);
    // The same for a picture as encoded bytes of Qt's format name (see
    // PastedData::checkEncoded()): PNG and JPEG are kept as they are, other
    // formats decoded and kept as PNG.
    void saveEncoded(const QByteArray &bytes, const QByteArray &format);

    // The slot shows path now: every written file of this store but that
    // one is removed. Files still being written stay: the last paste to
    // arrive is still to be shown.
    void keepOnly(const QString &path);

signals:
    void saved(const QString &path);

private:
    void start(const QImage &image, const QByteArray &encoded, const QByteArray &format);

    std::shared_ptr<PastedPictureLedger> m_ledger;
};
