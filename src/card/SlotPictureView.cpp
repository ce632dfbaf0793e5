#include "card/SlotPictureView.h"

#include "card/SlotPictureAccessible.h"
#include "picture/PictureLoader.h"
#include "platform/diagnostics/DiagnosticText.h"
#include "platform/work/AbandonableWork.h"
#include "platform/work/HandOff.h"
#include "ui/EditingMarks.h"
#include "ui/Theme.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SlotPictureView::SlotPictureView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(areaWidth, areaHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    SlotPictureAccessible::install();
}

SlotPictureView::~SlotPictureView()
{
    abandonDecode();
}

void SlotPictureView::show(const PictureSource &source)
{
    // Every build of the page hands each slot its source: one that failed
    // is not read again for another slot's change.
    if (source == m_source && !m_source.path.isEmpty())
        return;
    m_source = source;
    m_reportedError.clear();
    setAccessibleDescription(
        source.placeholder ? tr("Nog geen afbeelding gekozen")
                           : tr("Gekozen afbeelding: %1").arg(QFileInfo(source.path).fileName()));
    setPicture({});
    abandonDecode();
    if (source.placeholder) {
        // Small and part of the program: shown from the first frame on,
        // decoded once for every slot.
        ++m_generation;
        m_loading = false;
        takePicture(placeholder(source.path, devicePixelRatioF()), source.path);
        return;
    }
    decode({});
}

void SlotPictureView::reloadIfChanged()
{
    if (m_loading || m_source.placeholder || m_source.path.isEmpty())
        return;
    decode(m_picture.stamp);
}

void SlotPictureView::decode(const PictureLoader::FileStamp &known)
{
    const quint64 generation = ++m_generation;
    m_loading = true;
    const QString path = m_source.path;
    const qreal ratio = devicePixelRatioF();
    abandonDecode();
    auto work = std::make_shared<AbandonableWork>(PictureLoader::readerPool());
    m_decoding = work;
    // The result comes back on the UI thread, and not at all once this view
    // has gone. A decode replaced by another does not hold up the new one.
    HandOff::run(
        PictureLoader::readerPool(), this,
        [path, ratio, known, work] {
            if (!work->begin())
                return PictureLoader::Picture();
            const auto ended = qScopeGuard([&work] { work->end(); });
            return PictureLoader::load(path, QSizeF(areaWidth, areaHeight), ratio, known);
        },
        [this, generation, path](QFuture<PictureLoader::Picture> decoding) {
            // A later choice has replaced this one while it was decoding.
            if (generation != m_generation)
                return;
            m_loading = false;
            m_decoding.reset();
            const PictureLoader::Picture picture = decoding.result();
            if (!picture.unchanged)
                takePicture(picture, path);
        });
}

void SlotPictureView::abandonDecode()
{
    if (m_decoding)
        m_decoding->abandon();
    m_decoding.reset();
}

void SlotPictureView::takePicture(const PictureLoader::Picture &picture, const QString &path)
{
    // Said once per source, however often it is chosen again.
    const QString reason = picture.failure ? picture.failure->diagnostic() : QString();
    if (!reason.isEmpty() && reason != m_reportedError) {
        qWarning().noquote() << QStringLiteral("Cannot show the picture %1: %2")
                                    .arg(DiagnosticText::oneLine(QDir::toNativeSeparators(path)),
                                         DiagnosticText::oneLine(reason));
    }
    m_reportedError = reason;
    setPicture(picture);
}

PictureLoader::Picture SlotPictureView::placeholder(const QString &path, qreal ratio)
{
    // UI thread only; the slots share the one picture.
    static QString lastPath;
    static qreal lastRatio = 0;
    static PictureLoader::Picture last;
    if (path != lastPath || ratio != lastRatio) {
        last = PictureLoader::load(path, QSizeF(areaWidth, areaHeight), ratio);
        lastPath = path;
        lastRatio = ratio;
    }
    return last;
}

void SlotPictureView::setPicture(const PictureLoader::Picture &picture)
{
    m_picture = picture;
    update();
    emit pictureChanged();
}

QRectF SlotPictureView::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    const QSizeF size = m_picture.size;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void SlotPictureView::setDropHighlighted(bool on)
{
    if (on == m_dropHighlighted)
        return;
    m_dropHighlighted = on;
    update();
}

void SlotPictureView::paintEvent(QPaintEvent *)
{
    // The highlight and the focus ring are marks of editing, never of the menu.
    const bool marks = !EditingMarks::hidden(this);
    const bool ring = marks && (m_dropHighlighted || (m_focusVisible && hasFocus()));
    if (m_picture.isNull() && !ring)
        return;
    QPainter painter(this);
    if (marks && m_dropHighlighted)
        painter.fillRect(rect(), Theme::orange(50));
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), m_picture.image);
    }
    if (ring) {
        constexpr qreal width = 3;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_dropHighlighted ? Theme::orange(500) : Theme::editingMark(), width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 4, 4);
    }
}

void SlotPictureView::mousePressEvent(QMouseEvent *event)
{
    // A click gives no visual feedback: no ring for a focus the mouse gave.
    if (m_focusVisible) {
        m_focusVisible = false;
        update();
    }
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void SlotPictureView::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

void SlotPictureView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (!activates || (event->modifiers() & ~Qt::KeypadModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!m_focusVisible) {
        m_focusVisible = true;
        update();
    }
    if (!event->isAutoRepeat())
        emit clicked();
}

void SlotPictureView::focusInEvent(QFocusEvent *event)
{
    // The window coming back (after a dialog, say) keeps what the ring was.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_focusVisible = reason != Qt::MouseFocusReason;
    update();
    QWidget::focusInEvent(event);
}

void SlotPictureView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}
