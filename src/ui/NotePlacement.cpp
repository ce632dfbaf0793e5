#include "ui/NotePlacement.h"

#include <algorithm>

namespace NotePlacement {

namespace {

bool hides(const QRect &place, const QList<QRect> &rects)
{
    return std::any_of(rects.begin(), rects.end(),
                       [&](const QRect &rect) { return rect.intersects(place); });
}

} // namespace

QRect place(const Room &room, QSize note)
{
    const int highest = room.top + room.margin;
    const int lowest = qMax(highest, room.host.height() - room.margin - note.height());
    // A free place starts at the top or right below something kept clear.
    QList<int> tops{highest, lowest};
    for (const QRect &rect : room.keepClear) {
        const int below = rect.bottom() + 1 + room.margin;
        if (below > highest && below < lowest)
            tops << below;
    }
    std::sort(tops.begin(), tops.end());
    const int centred = (room.host.width() - note.width()) / 2;
    const int right = qMax(centred, room.host.width() - room.margin - note.width());
    for (const int top : std::as_const(tops)) {
        for (const int left : {centred, right}) {
            const QRect place(QPoint(left, top), note);
            if (!hides(place, room.keepClear))
                return place;
        }
    }
    const QRect atTop(QPoint(centred, highest), note);
    const QRect atBottom(QPoint(centred, lowest), note);
    return hides(atTop, room.inUse) && !hides(atBottom, room.inUse) ? atBottom : atTop;
}

} // namespace NotePlacement
