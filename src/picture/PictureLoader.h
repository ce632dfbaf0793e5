#pragma once

#include "picture/DecodeBudget.h"
#include "platform/diagnostics/Failure.h"

#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

class QThreadPool;

// Reads pictures for the slots' image areas.
namespace PictureLoader {

// The size limits of every picture (see DecodeBudget).
constexpr qint64 maxPixels = DecodeBudget::maxPixels;
constexpr int maxSide = DecodeBudget::maxSide;

// The logical size at which a picture of the given size is shown in a box:
// its own size, shrunk with its aspect ratio kept where it is larger than
// the box, never enlarged.
QSizeF fittedSize(QSize pictureSize, QSizeF box);

// What a file was when it was read: a changed file has another size or time.
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;

    bool operator==(const FileStamp &other) const
    {
        return size == other.size && modified == other.modified;
    }
    bool operator!=(const FileStamp &other) const { return !(*this == other); }
};

// A picture decoded for display and the logical size to draw it at; or, when
// it cannot be shown, a null image and the reason.
struct Picture
{
    QImage image;
    QSizeF size;
    FileStamp stamp;
    QByteArray format;              // as read from the content: "jpeg", "png", ...
    std::optional<Failure> failure; // why there is no picture; none when there is one
    bool unchanged = false;         // the file was still as known: nothing was decoded

    bool isNull() const { return image.isNull(); }
};

// Decodes the picture at path, if its header allows it (DecodeBudget), upright (EXIF orientation
// applied), at no more pixels than it needs to fill fittedSize() at the given device pixel ratio:
// large JPEGs are decoded at a reduced scale, large PNGs shrunk row by row, rather than in full.
// Only regular files (and resources) are read. With a known stamp, a file that still has it is not
// decoded again: the answer is then only "unchanged".
Picture load(const QString &path, QSizeF box, qreal devicePixelRatio, const FileStamp &known = {});

// As load(), but only while the file is still the one that was read before
// (the expected stamp); otherwise nothing is decoded, and the error says
// that it has changed.
Picture loadIfSame(const QString &path, QSizeF box, qreal devicePixelRatio,
                   const FileStamp &expected);

// The threads that read the slots' picture files. A read that never returns
// (a stalled network share) holds only one of them: never Qt's global pool,
// which painting and the PNG encoder need, and nothing waits for them when
// the program ends.
QThreadPool *readerPool();

} // namespace PictureLoader
