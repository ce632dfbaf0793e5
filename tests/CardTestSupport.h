#pragma once

#include "TestHelpers.h"
#include "app/MainWindow.h"
#include "app/MyApp.h"
#include "card/CardArea.h"
#include "card/MyHomePage.h"
#include "card/MyHomePageState.h"
#include "card/SlotPictureView.h"
#include "card/SlotRow.h"
#include "picture/PictureLoader.h"
#include "platform/work/UnfinishedWork.h"

#include <QImage>
#include <QPainter>
#include <QThreadPool>
#include <QtMath>
#include <QtTest>
#include <memory>

// Shared by the card tests: a shown main window and helpers to look at it.
namespace CardTestSupport {

inline const QStringList letters{"A", "B", "C", "D"};

// Waits until nothing the card set off is left: every picture read and
// every file written has ended, and what they sent back has been handled.
// For the checks that something did not happen.
inline bool cardSettled()
{
    if (!PictureLoader::readerPool()->waitForDone(30000) ||
        !UnfinishedWork::pool()->waitForDone(30000))
        return false;
    runUntilIdle();
    return true;
}

// The main window as the program builds it, shown at a given size, with
// every slot's picture decoded.
inline std::unique_ptr<MainWindow> showWindow(QSize size)
{
    auto window = MyApp().build();
    window->resize(size);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    MyHomePageState *state = window->homePage()->state();
    for (const QString &letter : letters) {
        if (!QTest::qWaitFor([&] { return !state->row(letter)->imageArea()->isLoading(); }))
            return nullptr;
    }
    return window;
}

// The widget rendered as a capture renders it: an image of the ceil size at
// the widget's device pixel ratio.
inline QImage render(QWidget *widget)
{
    const qreal ratio = widget->devicePixelRatioF();
    QImage image(qCeil(widget->width() * ratio), qCeil(widget->height() * ratio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

// The colour at a logical point of an image rendered at some ratio.
inline QColor at(const QImage &image, QPointF logical)
{
    const qreal r = image.devicePixelRatio();
    return image.pixelColor(int(logical.x() * r), int(logical.y() * r));
}

inline bool near(QColor a, QColor b, int tolerance = 12)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Whether any pixel of a logical rectangle has exactly the colour.
inline bool contains(const QImage &image, QRectF logical, QColor color)
{
    const qreal r = image.devicePixelRatio();
    const QRect pixels(QPoint(int(logical.left() * r), int(logical.top() * r)),
                       QPoint(int(logical.right() * r) - 1, int(logical.bottom() * r) - 1));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (image.pixelColor(x, y).rgb() == color.rgb())
                return true;
    return false;
}

} // namespace CardTestSupport
