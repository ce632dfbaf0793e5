#pragma once

#include "export/CapturedCard.h"

#include <QDeadlineTimer>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSize>
#include <QSizeF>
#include <functional>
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

    // Work the region's picture waits for (pictures still being read), one
    // description each. A capture renders once none is left, or after
    // pendingWaitMs with one diagnostic line for each that is still there.
    void setPendingWork(std::function<QStringList()> pending);
    static constexpr int pendingWaitMs = 3000;

    // Turns the rendered picture into PNG bytes, on a worker: by default
    // encodePng on every core but one (the UI thread shows the preview
    // meanwhile). Its exceptions become the capture's encoding failure.
    using Encoder = std::function<QByteArray(const QImage &)>;
    void setEncoder(Encoder encoder);

    // What the region holds as a plain value, taken together with each
    // render: the captured card's PDF and print show that, not what the
    // page holds by then.
    void setContentSnapshot(std::function<CardContent()> snapshot);

    // After 10 ms and one more turn of the event loop: the region rendered,
    // with its PNG encoding (the card's png), which a worker starts once the
    // window has painted its next frame (the preview, opened meanwhile) or
    // after 100 ms at the latest, or
    // std::nullopt when the region is gone or not on screen. The future
    // finishes on the turn after the render, without waiting for the
    // encoding. A failure of the render arrives as a Failure; one of the
    // encoding in the card's png.
    QFuture<std::optional<CapturedCard>> capture();

private:
    using CapturePromise = QPromise<std::optional<CapturedCard>>;

    void renderWhenSettled(const std::shared_ptr<CapturePromise> &promise, QDeadlineTimer deadline);
    void renderAndEncode(const std::shared_ptr<CapturePromise> &promise);
    std::optional<QImage> renderRegion() const;
    static QImage renderPlain(QWidget *region, QSize size, qreal ratio, bool fill);

    QPointer<QWidget> m_region;
    std::function<QStringList()> m_pendingWork;
    std::function<CardContent()> m_contentSnapshot;
    Encoder m_encoder;
};
