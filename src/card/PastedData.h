#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// What a paste or a drop hands over, read so that a clipboard whose owner
// does not answer costs one wait at most: the data's formats are asked for
// once, then only the one format that is used is fetched. On X11 each of
// those is a round trip to the program that holds the clipboard, and one
// that never answers costs Qt's clipboard timeout (5 s) each time; Qt's
// own readers (hasImage(), text()) try format after format.
//
// Pure functions of the data; nothing here touches a file but to see
// whether a named picture file is one.
namespace PastedData {

// The formats in which a text field takes text: plain text, or a list of
// URLs (taken as their text, as Qt does).
bool offersText(const QStringList &formats);

struct Text
{
    QString text;           // null when the data holds no text
    bool noFormats = false; // the data offered no format at all
};

// The text of the data for a text field: its UTF-8 text, its plain text or
// its URLs one a line, whichever it offers first.
Text text(const QMimeData *data);

// The first local file among the URLs whose name ends in jpg, jpeg or png
// (in any case) and that is a regular file, or "" when there is none, with
// why a file: URL was not taken where that is worth a line: one that names
// a file on another computer (a host other than "" or "localhost"; on
// Windows such a host is a network path and is taken). A path holding a NUL
// character is never one: the system would read it only up to there, which
// names another file. Names that are no UTF-8 are kept (platform/files/FileName).
struct FileChoice
{
    QString file;
    QString refusal; // "" when a file was taken, or none was refused
};
FileChoice pictureFile(const QList<QUrl> &urls);

// Encoded picture bytes beyond this are refused as they come, before they
// are looked at, kept or decoded: four times a large phone's photo as PNG,
// and far more than any slot needs.
constexpr qint64 maxEncodedBytes = qint64(256) * 1024 * 1024;

// The picture a paste on a slot takes, the first of: a picture file that
// the data names; a picture's encoded bytes (the first of PNG, JPEG or any
// other image format Qt reads that the data offers); a picture that is no
// file (a QImage). Or, when it takes none, why not: encoded bytes beyond
// maxEncodedBytes are refused whatever they hold.
struct Picture
{
    QString file;
    QByteArray encoded;
    QByteArray encodedFormat; // Qt's name of the bytes' format: "png", "jpeg", "bmp", ...
    QImage image;
    QSize size;             // the picture's size in pixels (encoded or image)
    QString refusal;        // what stands in the way, in words that follow "nothing pasted: "
    bool noFormats = false; // the data offered no format at all

    bool isNull() const { return file.isEmpty() && encoded.isEmpty() && image.isNull(); }
};
Picture picture(const QMimeData *data);

// The format and size of encoded picture bytes, read from their header
// alone, or why they cannot be taken: no picture Qt reads, or one its
// header does not allow (DecodeBudget: side, pixels, memory, scans).
struct EncodedCheck
{
    QByteArray format;
    QSize size;
    QString refusal;
};
EncodedCheck checkEncoded(const QByteArray &bytes);

// Why a picture of this size cannot be taken, or "".
QString sizeRefusal(QSize size);

} // namespace PastedData
