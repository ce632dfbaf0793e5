#pragma once

#include <QScrollArea>

class QScrollBar;

// Holds the card area below the title bar. The card keeps at least the size
// it has in a window of the minimum size, so on a screen too small for that
// window it scrolls (wheel, Shift+wheel sideways, touchpad, Page Up/Page
// Down) instead of being squeezed or cut. The scroll bars float over the
// card's right and bottom edges, so the card keeps its size, and show only
// when there is something to scroll. A slot row that gets the keyboard
// focus is scrolled into view.
class CardScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    CardScrollArea(QWidget *card, QSize minimumCardSize, QWidget *parent = nullptr);

    QScrollBar *floatingScrollBar(Qt::Orientation orientation = Qt::Vertical) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void follow(QScrollBar *own, QScrollBar *floating);
    void placeScrollBars();
    void showFocusedRow(QWidget *focused);

    QScrollBar *m_vertical;
    QScrollBar *m_horizontal;
};
