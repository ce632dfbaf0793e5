/*
 * Skips only the painting, so the label keeps its place in the layout.
 */
#include "ui/EditingMarkLabel.h"

#include "ui/EditingMarks.h"

void EditingMarkLabel::paintEvent(QPaintEvent *event)
{
    if (!EditingMarks::hidden(this))
        QLabel::paintEvent(event);
}
