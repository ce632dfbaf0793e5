#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Reads pictures for the slots' image areas.
namespace PictureLoader {

// The logical size at which a picture of the given size is shown in a box:
// its own size, shrunk with its aspect ratio kept where it is larger than
// the box, never enlarged.
QSizeF fittedSize(QSize pictureSize, QSizeF box);

// A picture decoded for display and the logical size to draw it at.
struct Picture
{
    QImage image;
    QSizeF size;

    bool isNull() const { return image.isNull(); }
};

// Decodes the picture at path, upright (EXIF orientation applied), at no
// more pixels than it needs to fill fittedSize() at the given device pixel
// ratio: large JPEGs are decoded at a reduced scale rather than in full.
// A missing or unreadable file gives a null picture.
Picture load(const QString &path, QSizeF box, qreal devicePixelRatio);

} // namespace PictureLoader
