#include "app/ProgramIcon.h"

#include "platform/window/X11IconProperty.h"

#include <QApplication>
#include <QFuture>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <QtConcurrent>

namespace ProgramIcon {

namespace {

constexpr int sizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage readPicture(int size)
{
    // Read as the PNG it is: a reader left to detect the format loads every
    // image format plugin first.
    QImageReader reader(QStringLiteral(":/icons/menukaart-%1.png").arg(size), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The icon read from the resources whenever a size is asked for, holding
// nothing in between: once the first window has its icon, the application's
// is for the rare windows after it.
class ReadOnDemand : public QIconEngine
{
public:
    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        int chosen = sizes[std::size(sizes) - 1];
        for (int available : sizes) {
            if (available >= size.width() && available >= size.height()) {
                chosen = available;
                break;
            }
        }
        QImage picture = readPicture(chosen);
        // Smaller than asked for, never larger, as QIcon's own pixmaps.
        if (picture.width() > size.width() || picture.height() > size.height())
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(std::move(picture));
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> all;
        for (int size : sizes)
            all.append(QSize(size, size));
        return all;
    }

    QIconEngine *clone() const override { return new ReadOnDemand; }
    QString key() const override { return QStringLiteral("menukaart-program-icon"); }
};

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
        for (int size : sizes)
            read.images.append(
                readPicture(size).convertToFormat(QImage::Format_ARGB32_Premultiplied));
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
    // from Qt; on X11 it is read again for them.
    QWindow *native = window ? window->windowHandle() : nullptr;
    if (native && native->devicePixelRatio() == 1.0 &&
        X11IconProperty::set(native, read.x11Property)) {
        window->setAttribute(Qt::WA_SetWindowIcon);
        QApplication::setWindowIcon(QIcon(new ReadOnDemand));
        return;
    }
    QApplication::setWindowIcon(iconOf(std::move(read.images)));
}

} // namespace ProgramIcon
