#include "card/CardScrollArea.h"

#include "card/SlotPictureView.h"
#include "card/SlotRow.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Scrolls the least that shows [from, to) in a view of the given length, or
// from its start where it is longer than the view.
void bringIntoView(QScrollBar *bar, int from, int to, int length)
{
    if (to - from > length || from < bar->value())
        bar->setValue(from);
    else if (to > bar->value() + length)
        bar->setValue(to - length);
}

QRect inCard(const QWidget *card, const QWidget *w)
{
    return QRect(w->mapTo(card, QPoint()), w->size());
}

} // namespace

CardScrollArea::CardScrollArea(QWidget *card, QSize minimumCardSize, QWidget *parent)
    : QScrollArea(parent), m_vertical(new QScrollBar(Qt::Vertical, this)),
      m_horizontal(new QScrollBar(Qt::Horizontal, this))
{
    setFrameShape(QFrame::NoFrame);
    // The area's own bars would take room from the card: they stay hidden
    // and drive the floating ones.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own in the tab chain; keys the card leaves unused
    // (Page Up/Page Down) still reach it.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    card->setMinimumSize(minimumCardSize);
    setWidget(card);
    // The card paints all of itself; a filled background would only add to
    // what a capture of it paints.
    card->setAutoFillBackground(false);

    follow(verticalScrollBar(), m_vertical);
    follow(horizontalScrollBar(), m_horizontal);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { showFocusedRow(now); });
}

QScrollBar *CardScrollArea::floatingScrollBar(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? m_vertical : m_horizontal;
}

void CardScrollArea::follow(QScrollBar *own, QScrollBar *floating)
{
    floating->setFocusPolicy(Qt::NoFocus);
    floating->hide();
    connect(own, &QScrollBar::rangeChanged, this, [this, own, floating](int min, int max) {
        floating->setRange(min, max);
        floating->setPageStep(own->pageStep());
        floating->setSingleStep(own->singleStep());
        floating->setVisible(max > min);
        placeScrollBars();
    });
    connect(own, &QScrollBar::valueChanged, floating, &QScrollBar::setValue);
    connect(floating, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
}

void CardScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeScrollBars();
}

void CardScrollArea::placeScrollBars()
{
    // With both bars shown, each leaves the corner to the other.
    const bool both = !m_vertical->isHidden() && !m_horizontal->isHidden();
    const int across = m_vertical->sizeHint().width();
    const int down = m_horizontal->sizeHint().height();
    m_vertical->setGeometry(width() - across, 0, across, height() - (both ? down : 0));
    m_horizontal->setGeometry(0, height() - down, width() - (both ? across : 0), down);
    m_vertical->setPageStep(verticalScrollBar()->pageStep());
    m_horizontal->setPageStep(horizontalScrollBar()->pageStep());
    m_vertical->raise();
    m_horizontal->raise();
}

void CardScrollArea::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Shift turns the wheel sideways. The bar gets it without the Shift,
    // which a bar reads as "a page at a time".
    QPoint angle = event->angleDelta();
    QPoint pixels = event->pixelDelta();
    if (qAbs(angle.y()) > qAbs(angle.x())) {
        angle = angle.transposed();
        pixels = pixels.transposed();
    }
    QWheelEvent sideways(event->position(), event->globalPosition(), pixels, angle,
                         event->buttons(), event->modifiers() & ~Qt::ShiftModifier, event->phase(),
                         event->inverted(), event->source(), event->pointingDevice());
    QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
    event->setAccepted(sideways.isAccepted());
}

void CardScrollArea::showFocusedRow(QWidget *focused)
{
    QWidget *card = widget();
    if (!focused || !card || !card->isAncestorOf(focused))
        return;
    const SlotRow *row = nullptr;
    for (QWidget *w = focused; w && w != card && !row; w = w->parentWidget())
        row = qobject_cast<SlotRow *>(w);
    if (!row) {
        ensureWidgetVisible(focused);
        return;
    }
    // What the floating bars leave uncovered.
    const int width = viewport()->width() - (m_vertical->isHidden() ? 0 : m_vertical->width());
    const int height =
        viewport()->height() - (m_horizontal->isHidden() ? 0 : m_horizontal->height());
    // The whole slot from top to bottom. Sideways its picture and text
    // together where the view is wide enough, else the part with the focus.
    const QRect band = inCard(card, row);
    const QRect slot = inCard(card, row->imageArea()) | inCard(card, row->textBox());
    const QRect across = slot.width() <= width ? slot : inCard(card, focused);
    bringIntoView(verticalScrollBar(), band.top(), band.bottom() + 1, height);
    bringIntoView(horizontalScrollBar(), across.left(), across.right() + 1, width);
}
