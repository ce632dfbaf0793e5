#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Lets the user resize a frameless window from its edges: near an edge the
// cursor shows the resize arrows and a press starts the system's own
// resize. Where the system offers none (no window manager), the resize
// follows the mouse here.
class WindowEdgeResizer : public QObject
{
    Q_OBJECT
public:
    static constexpr int borderWidth = 6;

    explicit WindowEdgeResizer(QWidget *window);

    // The edges under a point in window coordinates, for a window of the given size.
    static Qt::Edges edgesAt(QPoint pos, QSize size);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool active() const;
    void updateCursor(Qt::Edges edges);
    void resizeManually(QPoint globalPos);

    QWidget *m_window;
    bool m_cursorSet = false;
    Qt::Edges m_manualEdges;
    QPoint m_pressPos;
    QRect m_pressGeometry;
};
