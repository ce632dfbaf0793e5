#include "card/CardScrollArea.h"

#include "card/SlotRow.h"

#include <QApplication>
#include <QScrollBar>

CardScrollArea::CardScrollArea(QWidget *card, int minimumCardHeight, QWidget *parent)
    : QScrollArea(parent), m_bar(new QScrollBar(Qt::Vertical, this))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The area's own bar would take width from the card: it stays hidden and
    // drives the floating one.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own in the tab chain; keys the card leaves unused
    // (Page Up/Page Down) still reach it.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    card->setMinimumHeight(minimumCardHeight);
    setWidget(card);
    // The card paints all of itself; a filled background would only add to
    // what a capture of it paints.
    card->setAutoFillBackground(false);

    QScrollBar *own = verticalScrollBar();
    m_bar->setFocusPolicy(Qt::NoFocus);
    m_bar->hide();
    connect(own, &QScrollBar::rangeChanged, this, [this, own](int min, int max) {
        m_bar->setRange(min, max);
        m_bar->setPageStep(own->pageStep());
        m_bar->setSingleStep(own->singleStep());
        m_bar->setVisible(max > min);
    });
    connect(own, &QScrollBar::valueChanged, m_bar, &QScrollBar::setValue);
    connect(m_bar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { showFocusedRow(now); });
}

void CardScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeScrollBar();
}

void CardScrollArea::placeScrollBar()
{
    const int width = m_bar->sizeHint().width();
    m_bar->setGeometry(this->width() - width, 0, width, height());
    m_bar->setPageStep(verticalScrollBar()->pageStep());
    m_bar->raise();
}

void CardScrollArea::showFocusedRow(QWidget *focused)
{
    if (!focused || !widget() || !widget()->isAncestorOf(focused))
        return;
    for (QWidget *w = focused; w && w != widget(); w = w->parentWidget()) {
        if (qobject_cast<SlotRow *>(w)) {
            ensureWidgetVisible(w, 0, 0);
            return;
        }
    }
    ensureWidgetVisible(focused);
}
