#include "card/SlotPictureView.h"

#include "card/PictureLoader.h"

#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent>

SlotPictureView::SlotPictureView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(areaWidth, areaHeight);
    setCursor(Qt::PointingHandCursor);
}

void SlotPictureView::show(const PictureSource &source)
{
    if (source == m_source && (m_loading || !m_picture.isNull()))
        return;
    m_source = source;
    const quint64 generation = ++m_generation;
    m_loading = true;
    setPicture({});

    const QString path = source.path;
    const qreal ratio = devicePixelRatioF();
    // The watcher hands the result over on the UI thread; as a child of this
    // view it goes away with it, and the result with it.
    auto *decoding = new QFutureWatcher<PictureLoader::Picture>(this);
    connect(decoding, &QFutureWatcherBase::finished, this, [this, decoding, generation] {
        decoding->deleteLater();
        // A later choice has replaced this one while it was decoding.
        if (generation != m_generation)
            return;
        m_loading = false;
        setPicture(decoding->result());
    });
    decoding->setFuture(QtConcurrent::run([path, ratio] {
        return PictureLoader::load(path, QSizeF(areaWidth, areaHeight), ratio);
    }));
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

void SlotPictureView::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(), m_picture.image);
}

void SlotPictureView::mousePressEvent(QMouseEvent *event)
{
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
