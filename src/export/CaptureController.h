#pragma once

#include "export/CapturedCard.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSize>
#include <QSizeF>
#include <memory>
#include <optional>

class QWidget;

// The pixel size of a capture: the logical size times the ratio, each side
// rounded up to a whole pixel.
QSize captureSize(QSizeF logical, qreal ratio);

// The capture handle of the card area. The page binds its card area to it;
// capture() renders that area at the display's device pixel ratio and
// encodes it as PNG.
class CaptureController : public QObject
{
    Q_OBJECT
public:
    explicit CaptureController(QObject *parent = nullptr);

    // The region is held weakly: once it is deleted, captures find nothing.
    void bind(QWidget *region);
    QWidget *region() const;

    // After 10 ms and one more turn of the event loop: the region rendered
    // and encoded, or std::nullopt when the region is gone or not on screen.
    // A failure of the render or the encoding arrives as a Failure.
    QFuture<std::optional<CapturedCard>> capture();

    // Whether the widget is being rendered into a capture right now: widgets
    // leave out their marks of editing (focus ring, drop highlight) then.
    static bool isRendering(const QWidget *widget);

private:
    using CapturePromise = QPromise<std::optional<CapturedCard>>;

    void renderAndEncode(const std::shared_ptr<CapturePromise> &promise);
    std::optional<QImage> renderRegion() const;

    QPointer<QWidget> m_region;
};
