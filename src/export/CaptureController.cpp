#include "export/CaptureController.h"

#include "picture/PngEncoder.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/diagnostics/Failure.h"

#include <QApplication>
#include <QDebug>
#include <QFocusEvent>
#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent>
#include <cmath>
#include <memory>

namespace {

// Products that miss a whole number only by floating-point noise (800 x 1.1)
// count as that number; real fractions of widget sizes are far larger.
constexpr qreal roundingNoise = 1e-6;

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

constexpr char renderingProperty[] = "menukaartCaptureRendering";

// While it lives, the region renders without marks of editing. Widgets that
// paint their own marks see isRendering(); a text editor with the focus is
// told the window has gone inactive, which takes its caret away without a
// real focus change (nothing for screen readers to announce), and told
// the opposite afterwards.
class EditingMarksHidden
{
public:
    explicit EditingMarksHidden(QWidget *region) : m_region(region)
    {
        m_region->setProperty(renderingProperty, true);
        QWidget *focus = QApplication::focusWidget();
        if (region->isAncestorOf(focus) &&
            (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus))) {
            m_editor = focus;
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(focus, &out);
        }
    }
    ~EditingMarksHidden()
    {
        m_region->setProperty(renderingProperty, QVariant());
        if (m_editor && m_editor->hasFocus()) {
            QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(m_editor, &in);
        }
    }
    EditingMarksHidden(const EditingMarksHidden &) = delete;
    EditingMarksHidden &operator=(const EditingMarksHidden &) = delete;

private:
    QWidget *m_region;
    QPointer<QWidget> m_editor;
};

} // namespace

QSize captureSize(QSizeF logical, qreal ratio)
{
    return QSize(roundUp(logical.width() * ratio), roundUp(logical.height() * ratio));
}

CaptureController::CaptureController(QObject *parent) : QObject(parent) {}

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

void CaptureController::setContentSnapshot(std::function<CardContent()> snapshot)
{
    m_contentSnapshot = std::move(snapshot);
}

QFuture<std::optional<CapturedCard>> CaptureController::capture()
{
    auto promise = std::make_shared<CapturePromise>();
    promise->start();
    // Let the page finish what it is painting: a short wait, then one more
    // turn of the event loop. Every pending step is owned by this handle, so
    // should it go away meanwhile, the future is cancelled at that moment.
    auto *wait = new QTimer(this);
    wait->setSingleShot(true);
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
    std::optional<QImage> image;
    CardContent content;
    try {
        image = renderRegion();
        // The same moment as the picture: nothing can change in between.
        if (image && m_contentSnapshot)
            content = m_contentSnapshot();
    } catch (...) {
        promise->setException(std::current_exception());
        promise->finish();
        return;
    }
    if (!image) {
        promise->addResult(std::optional<CapturedCard>());
        promise->finish();
        return;
    }

    auto *encoding = new QFutureWatcher<QByteArray>(this);
    connect(encoding, &QFutureWatcherBase::finished, this,
            [encoding, promise, image = *image, content] {
                encoding->deleteLater();
                try {
                    promise->addResult(std::optional<CapturedCard>(
                        CapturedCard{image, encoding->result(), content}));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
    encoding->setFuture(QtConcurrent::run(encodePng, *image));
}

bool CaptureController::isRendering(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(renderingProperty).toBool())
            return true;
    }
    return false;
}

std::optional<QImage> CaptureController::renderRegion() const
{
    QWidget *region = m_region.data();
    if (!region || !region->isVisible() || region->rect().isEmpty())
        return std::nullopt;

    const qreal ratio = region->window()->windowHandle() ? region->devicePixelRatioF() : 1.0;
    const QSize size = captureSize(region->size(), ratio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw Failure(QStringLiteral("Cannot make a %1x%2 picture of the card area")
                          .arg(size.width())
                          .arg(size.height()));
    }
    // Filled first: rendering does not touch pixels that the region covers
    // less than half.
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    {
        const EditingMarksHidden clean(region);
        region->render(&image);
    }
    const QSizeF painted = QSizeF(region->size()) * ratio;
    if (size.width() > painted.width() || size.height() > painted.height())
        extendToPartialEdges(image);
    return image;
}
