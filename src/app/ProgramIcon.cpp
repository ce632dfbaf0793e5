#include "app/ProgramIcon.h"

#include "platform/window/X11IconProperty.h"

#include <QApplication>
#include <QFuture>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent>

namespace ProgramIcon {

namespace {

struct Pictures
{
    QList<QImage> images;
    // The same pictures as X11's icon property, when the windows are X11's.
    QList<quint32> x11Property;
};

// Touched on the UI thread only.
QFuture<Pictures> &pictures()
{
    static QFuture<Pictures> reading;
    return reading;
}

QIcon iconOf(QList<QImage> images)
{
    QIcon icon;
    for (QImage &image : images) {
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(std::move(image)));
    }
    return icon;
}

} // namespace

void startReading()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (x11)
        X11IconProperty::prepare();
    pictures() = QtConcurrent::run([x11] {
        Pictures read;
        // In the format pixmaps keep, so that they take them over without a copy.
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // Read as the PNGs they are: a reader left to detect the format
            // loads every image format plugin first.
            QImageReader reader(QStringLiteral(":/icons/menukaart-%1.png").arg(size), "png");
            reader.setAutoDetectImageFormat(false);
            read.images.append(reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        if (x11)
            read.x11Property = X11IconProperty::content(read.images);
        return read;
    });
}

void apply(QWidget *window)
{
    static bool applied = false;
    if (applied)
        return;
    applied = true;
    startReading();
    Pictures read = pictures().result();
    pictures() = {};
    // On X11 the first window gets the icon made on the worker; Qt would
    // make it again on the UI thread before the window could show, and
    // would send it again when the application's icon is set: the window
    // is marked as having its own. On a scaled screen Qt sends every size
    // scaled, which only Qt makes. Later windows get the application's icon
    // from Qt.
    QWindow *native = window ? window->windowHandle() : nullptr;
    if (native && native->devicePixelRatio() == 1.0 &&
        X11IconProperty::set(native, read.x11Property))
        window->setAttribute(Qt::WA_SetWindowIcon);
    QApplication::setWindowIcon(iconOf(std::move(read.images)));
}

} // namespace ProgramIcon
