#include "export/CaptureController.h"

#include "export/PreparedCapture.h"
#include "picture/PngEncoder.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/diagnostics/Failure.h"
#include "platform/memory/LargeImage.h"
#include "ui/AfterNextFrame.h"
#include "ui/EditingMarks.h"

#include <QDebug>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>
#include <cmath>
#include <memory>

namespace {

// Products that miss a whole number only by floating-point noise (800 x 1.1)
// count as that number; real fractions of widget sizes are far larger.
constexpr qreal roundingNoise = 1e-6;

// When the window paints nothing after a capture, the encoding starts anyway.
constexpr int encodeAtLatestMs = 100;

int roundUp(qreal pixels)
{
    return int(std::ceil(pixels - roundingNoise));
}

// At a fractional ratio the last pixel column or row is only partly covered
// by the region, and rendering leaves it untouched (transparent). It shows
// the region's edge: copy what was painted next to it.
void extendToPartialEdges(QImage &image)
{
    const int w = image.width();
    const int h = image.height();
    if (w > 1) {
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            if (qAlpha(line[w - 1]) == 0)
                line[w - 1] = line[w - 2];
        }
    }
    if (h > 1) {
        const auto *above = reinterpret_cast<const QRgb *>(image.constScanLine(h - 2));
        auto *last = reinterpret_cast<QRgb *>(image.scanLine(h - 1));
        for (int x = 0; x < w; ++x) {
            if (qAlpha(last[x]) == 0)
                last[x] = above[x];
        }
    }
}

// The PNG of image, made on a worker by encoder once window has painted its
// next frame: the preview that opens now gets both cores for its first paint,
// and the encoding runs while it is on screen. The worker waits for that
// itself, at most encodeAtLatestMs, so that nothing needs the UI thread to
// get it going. Running out of memory is a failure with its own text, like
// every other.
QFuture<QByteArray> encodeOnWorker(const QImage &image, const CaptureController::Encoder &encoder,
                                   QWidget *window)
{
    auto goAhead = std::make_shared<QSemaphore>();
    afterNextFrame(window, encodeAtLatestMs, [goAhead] { goAhead->release(); });
    return QtConcurrent::run([image, encoder, goAhead] {
        goAhead->tryAcquire(1, encodeAtLatestMs);
        try {
            return encoder(image);
        } catch (const Failure &) {
            throw;
        } catch (const std::bad_alloc &) {
            throw Failure(QStringLiteral("Cannot encode the card as PNG: not enough memory"));
        } catch (const std::exception &e) {
            throw Failure(QStringLiteral("Cannot encode the card as PNG: %1")
                              .arg(QString::fromLocal8Bit(e.what())));
        }
    });
}

QByteArray encodeLeavingACore(const QImage &image)
{
    return encodePng(image, qMax(1, QThread::idealThreadCount() - 1));
}

// The ratio a region is captured at: its screen's, once it has a window.
qreal regionRatio(const QWidget *region)
{
    return region->window()->windowHandle() ? region->devicePixelRatioF() : 1.0;
}

} // namespace

QSize captureSize(QSizeF logical, qreal ratio)
{
    return QSize(roundUp(logical.width() * ratio), roundUp(logical.height() * ratio));
}

CaptureController::CaptureController(QObject *parent)
    : QObject(parent), m_encoder(encodeLeavingACore)
{}

void CaptureController::bind(QWidget *region)
{
    m_region = region;
}

QWidget *CaptureController::region() const
{
    return m_region.data();
}

void CaptureController::setPendingWork(std::function<QStringList()> pending)
{
    m_pendingWork = std::move(pending);
}

void CaptureController::setEncoder(Encoder encoder)
{
    m_encoder = encoder ? std::move(encoder) : Encoder(encodeLeavingACore);
}

void CaptureController::setContentSnapshot(std::function<CardContent()> snapshot)
{
    m_contentSnapshot = std::move(snapshot);
}

QFuture<std::optional<CapturedCard>> CaptureController::capture()
{
    auto promise = std::make_shared<CapturePromise>();
    promise->start();
    // What the region can make ahead, it makes while the capture waits.
    if (auto *prepared = dynamic_cast<PreparedCapture *>(m_region.data());
        prepared && m_region->isVisible()) {
        const qreal ratio = regionRatio(m_region);
        prepared->prepareCapture(captureSize(m_region->size(), ratio), ratio);
    }
    // Let the page finish what it is painting: a short wait, then one more
    // turn of the event loop. Every pending step is owned by this handle, so
    // should it go away meanwhile, the future is cancelled at that moment.
    auto *wait = new QTimer(this);
    wait->setSingleShot(true);
    // To the millisecond: a coarse timer may add a millisecond or two.
    wait->setTimerType(Qt::PreciseTimer);
    connect(wait, &QTimer::timeout, this, [this, wait, promise] {
        wait->deleteLater();
        QMetaObject::invokeMethod(
            this, [this, promise] { renderWhenSettled(promise, QDeadlineTimer(pendingWaitMs)); },
            Qt::QueuedConnection);
    });
    wait->start(10);
    return promise->future();
}

void CaptureController::renderWhenSettled(const std::shared_ptr<CapturePromise> &promise,
                                          QDeadlineTimer deadline)
{
    const QStringList pending = m_pendingWork ? m_pendingWork() : QStringList();
    if (!pending.isEmpty() && !deadline.hasExpired()) {
        // Looked at again shortly; owned by this handle like every other step.
        QTimer::singleShot(20, this,
                           [this, promise, deadline] { renderWhenSettled(promise, deadline); });
        return;
    }
    for (const QString &what : pending)
        qWarning().noquote() << QStringLiteral(
                                    "The card is captured without %1: it is still being read")
                                    .arg(DiagnosticText::oneLine(what));
    renderAndEncode(promise);
}

void CaptureController::renderAndEncode(const std::shared_ptr<CapturePromise> &promise)
{
    std::optional<CapturedCard> card;
    std::exception_ptr failure;
    try {
        if (std::optional<QImage> image = renderRegion()) {
            card = CapturedCard{*image, encodeOnWorker(*image, m_encoder, m_region), {}};
            // The same moment as the picture: nothing can change in between.
            if (m_contentSnapshot)
                card->content = m_contentSnapshot();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Handed over on the next turn of the event loop: what waits for the
    // capture (the preview) starts in an event of its own, and the encoding
    // goes on beside it.
    QMetaObject::invokeMethod(
        this,
        [promise, card = std::move(card), failure] {
            if (failure)
                promise->setException(failure);
            else
                promise->addResult(card);
            promise->finish();
        },
        Qt::QueuedConnection);
}

std::optional<QImage> CaptureController::renderRegion() const
{
    QWidget *region = m_region.data();
    if (!region || !region->isVisible() || region->rect().isEmpty())
        return std::nullopt;

    const qreal ratio = regionRatio(region);
    const QSize size = captureSize(region->size(), ratio);
    const QSizeF painted = QSizeF(region->size()) * ratio;
    const bool partialEdges = size.width() > painted.width() || size.height() > painted.height();
    const bool opaque = region->testAttribute(Qt::WA_OpaquePaintEvent);
    QImage image;
    {
        const EditingMarks::Hidden clean(region);
        if (auto *prepared = dynamic_cast<PreparedCapture *>(region))
            image = prepared->renderPrepared(size, ratio);
        if (image.isNull())
            image = renderPlain(region, size, ratio, partialEdges || !opaque);
    }
    if (partialEdges)
        extendToPartialEdges(image);
    else if (opaque)
        // Every pixel was painted by a region that paints all of itself
        // opaquely: said so without touching them, the preview copies the
        // picture to the screen instead of blending it, and the encoder does
        // not look for transparent pixels.
        image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QImage CaptureController::renderPlain(QWidget *region, QSize size, qreal ratio, bool fill)
{
    QImage image = LargeImage::make(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw Failure(QStringLiteral("Cannot make a %1x%2 picture of the card area")
                          .arg(size.width())
                          .arg(size.height()));
    }
    // Filled first: rendering does not touch pixels that the region covers
    // less than half. A region that paints all of itself (the card) covers
    // every pixel when there are no such edges: filling would be lost work.
    if (fill)
        image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    region->render(&image);
    return image;
}
