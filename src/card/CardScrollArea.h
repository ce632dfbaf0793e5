#pragma once

#include <QScrollArea>

class QScrollBar;

// Holds the card area below the title bar. The card keeps at least the
// height it has in a window of the minimum height, so on a screen too short
// for that window it scrolls (wheel, touchpad, Page Up/Page Down) instead of
// being squeezed. The scroll bar floats over the card's right edge, so the
// card keeps its width, and shows only when there is something to scroll.
// A slot row that gets the keyboard focus is scrolled into view.
class CardScrollArea : public QScrollArea
{
    Q_OBJECT
public:
    explicit CardScrollArea(QWidget *card, int minimumCardHeight, QWidget *parent = nullptr);

    QScrollBar *floatingScrollBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeScrollBar();
    void showFocusedRow(QWidget *focused);

    QScrollBar *m_bar;
};
