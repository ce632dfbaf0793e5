#pragma once

#include <QPoint>
#include <QWidget>

class QLabel;
class QToolButton;

// A page's 56-tall title bar in the primary colour. It also stands in for
// the system title bar of a frameless window: dragging it moves the window
// (once the pointer has moved past the drag distance with the button held,
// so a tap is no drag), a double click maximises or restores it, and it can show the window
// buttons (minimise, maximise/restore, close) at its right.
class TitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit TitleBar(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    void setBackButtonVisible(bool visible);
    void setWindowButtonsVisible(bool visible);
    bool windowButtonsVisible() const;
    // A text button at the right of the bar, left of the window buttons;
    // later ones stand to the right of earlier ones.
    QToolButton *addActionButton(const QString &text, const QString &toolTip);

signals:
    void backClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *makeButton(const QString &name);
    void toggleMaximized();
    void updateMaximizeButton();
    void startMove(QPoint globalPos);
    void clearStaleHover();

    QLabel *m_title;
    QToolButton *m_back;
    QWidget *m_windowButtons;
    QToolButton *m_maximize;
    QWidget *m_watchedWindow = nullptr;
    // A left press on the bar that may still become a move.
    bool m_pressed = false;
    QPoint m_pressPos;
    // Manual move for platforms without a system move (no window manager).
    bool m_dragging = false;
    QPoint m_dragOffset;
};
