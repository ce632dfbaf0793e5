/*
 * Turns mouse events near the border of a frameless window into a resize. The filter sits on the
 * whole application, picks out the mouse events of this window's QWindow and works out which edges
 * lie under the pointer. From those edges it either sets the cursor or, on a left press, asks the
 * system to resize. If the system refuses, the press position, geometry and edges are stored, and
 * until a release the mouse events go to the manual resize instead.
 */
#include "ui/WindowEdgeResizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

WindowEdgeResizer::WindowEdgeResizer(QWidget *window) : QObject(window), m_window(window)
{
    // The window's QWindow exists only once it is shown; the application's
    // filter sees its events either way.
    qApp->installEventFilter(this);
}

// A corner yields two edges. With a width of 100 and a border of 6, x 0 to 5 is left and 94 to 99
// is right.
Qt::Edges WindowEdgeResizer::edgesAt(QPoint pos, QSize size)
{
    Qt::Edges edges;
    if (pos.x() < borderWidth)
        edges |= Qt::LeftEdge;
    if (pos.x() >= size.width() - borderWidth)
        edges |= Qt::RightEdge;
    if (pos.y() < borderWidth)
        edges |= Qt::TopEdge;
    if (pos.y() >= size.height() - borderWidth)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowEdgeResizer::active() const
{
    return m_window->isVisible() && (m_window->windowFlags() & Qt::FramelessWindowHint) &&
           !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void WindowEdgeResizer::updateCursor(Qt::Edges edges)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
        shape = Qt::SizeFDiagCursor;
    else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge))
        shape = Qt::SizeBDiagCursor;
    else if (edges & (Qt::LeftEdge | Qt::RightEdge))
        shape = Qt::SizeHorCursor;
    else if (edges & (Qt::TopEdge | Qt::BottomEdge))
        shape = Qt::SizeVerCursor;

    // Override cursors form a stack in QApplication, so only the first edge pushes one and later
    // edges replace it. m_cursorSet records that one entry is ours to pop.
    if (edges && !m_cursorSet) {
        QApplication::setOverrideCursor(shape);
        m_cursorSet = true;
    } else if (edges) {
        QApplication::changeOverrideCursor(shape);
    } else if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
}

void WindowEdgeResizer::resizeManually(QPoint globalPos)
{
    // Measured from the press, not from the last move, so moves stopped at the minimum size leave
    // no drift.
    const QPoint d = globalPos - m_pressPos;
    QRect g = m_pressGeometry;
    const QSize min = m_window->minimumSize();
    // QRect::right() is left + width - 1, hence the + 1: with right at 499 and a minimum width of
    // 200, left stops at 300. Without the limit, dragging on would push the whole window to the
    // right.
    if (m_manualEdges & Qt::LeftEdge)
        g.setLeft(qMin(g.left() + d.x(), g.right() - min.width() + 1));
    if (m_manualEdges & Qt::RightEdge)
        g.setRight(g.right() + d.x());
    if (m_manualEdges & Qt::TopEdge)
        g.setTop(qMin(g.top() + d.y(), g.bottom() - min.height() + 1));
    if (m_manualEdges & Qt::BottomEdge)
        g.setBottom(g.bottom() + d.y());
    m_window->setGeometry(g);
}

bool WindowEdgeResizer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease)
        return false;
    // Every mouse event of the window reaches its QWindow before any widget.
    if (!watched->isWindowType() || watched != m_window->windowHandle())
        return false;
    auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint globalPos = mouse->globalPosition().toPoint();

    // Comes before the other checks because the pointer may be anywhere during the drag.
    if (m_manualEdges) {
        if (type == QEvent::MouseMove)
            resizeManually(globalPos);
        else if (type == QEvent::MouseButtonRelease)
            m_manualEdges = {};
        return true;
    }
    if (!active()) {
        updateCursor({});
        return false;
    }
    const Qt::Edges edges = edgesAt(m_window->mapFromGlobal(globalPos), m_window->size());
    // With a button held the cursor stays as it is, so a drag begun inside does not change it on
    // crossing the border.
    if (type == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
        updateCursor(edges);
    if (type != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton || !edges)
        return false;
    QWindow *handle = m_window->windowHandle();
    if (!handle || !handle->startSystemResize(edges)) {
        m_manualEdges = edges;
        m_pressPos = globalPos;
        m_pressGeometry = m_window->geometry();
    }
    return true;
}
