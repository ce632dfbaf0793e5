#include "app/ProgramIcon.h"

#include <QApplication>
#include <QFuture>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QtConcurrent>

namespace ProgramIcon {

namespace {

// Touched on the UI thread only.
QFuture<QList<QImage>> &pictures()
{
    static QFuture<QList<QImage>> reading;
    return reading;
}

} // namespace

void startReading()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    pictures() = QtConcurrent::run([] {
        QList<QImage> images;
        // In the format pixmaps keep, so that they take them over without a copy.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // Read as the PNGs they are: a reader left to detect the format
            // loads every image format plugin first.
            QImageReader reader(QStringLiteral(":/icons/menukaart-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            images.append(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        return images;
    });
}

void apply()
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    startReading();
    QList<QImage> images = pictures().result();
    pictures() = {};
    QIcon icon;
    for (QImage &image : images) {
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    QApplication::setWindowIcon(icon);
}

} // namespace ProgramIcon
