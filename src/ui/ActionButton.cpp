/*
 * Paints a round button and accepts clicks only within its circle. The widget is a fixed square
 * larger than the circle, to leave room for the shadow; the size, the hit test and the painting
 * share Theme::actionButtonSize and must stay in step. Enter and leave events only ask for a
 * repaint, which then picks the fill from the button's current state.
 */
#include "ui/ActionButton.h"

#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Pixels kept free on each side of the circle; the largest shadow ring reaches 3 sideways and 5
// below.
constexpr int shadowSpread = 6;
}

ActionButton::ActionButton(const QIcon &icon, const QString &toolTip, QWidget *parent)
    : QAbstractButton(parent)
{
    setIcon(icon);
    setIconSize(QSize(24, 24));
    setToolTip(toolTip);
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize ActionButton::sizeHint() const
{
    // Room for the shadow around the circle.
    const int side = Theme::actionButtonSize + 2 * shadowSpread;
    return {side, side};
}

bool ActionButton::hitButton(const QPoint &pos) const
{
    // Measured from the centre, so the shadow and the square's corners do not react: with a radius
    // of 28, an offset of (20, 20) gives 800, more than 784, and misses.
    const QPointF d = QPointF(pos) - QRectF(rect()).center();
    const qreal r = Theme::actionButtonSize / 2.0;
    return d.x() * d.x() + d.y() * d.y() <= r * r;
}

void ActionButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad's Enter carries KeypadModifier, so that one is ignored; with another modifier the
    // base class gets the key.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) ||
        (event->modifiers() & ~Qt::KeypadModifier)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    event->accept();
    // Held down, the key presses it once.
    if (!event->isAutoRepeat())
        animateClick();
}

void ActionButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ActionButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ActionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(shadowSpread, shadowSpread, Theme::actionButtonSize,
                        Theme::actionButtonSize);

    // A shadow falling a little downwards, fading outwards.
    p.setPen(Qt::NoPen);
    // From the largest ring down, so that the layers pile up towards the circle.
    for (int i = shadowSpread; i > 0; --i) {
        p.setBrush(Theme::shadowRing());
        p.drawEllipse(circle.adjusted(-i / 2.0, -i / 2.0 + 2, i / 2.0, i / 2.0 + 2));
    }

    QColor fill = Theme::primary();
    // Pressed is tested before hover, as the pointer is usually over a button being pressed.
    if (isDown())
        fill = Theme::orange(700);
    else if (underMouse())
        fill = Theme::orange(600);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (hasFocus()) {
        p.setPen(QPen(Theme::orange(900), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 2-pixel pen, so the ring's outer edge meets the circle's.
        p.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }

    const QSize is = iconSize();
    const QRect iconRect(QPoint(int(circle.center().x() - is.width() / 2.0),
                                int(circle.center().y() - is.height() / 2.0)),
                         is);
    icon().paint(&p, iconRect);
}
