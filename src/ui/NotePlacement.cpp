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
    // Where every place hides something, the first that hides nothing in use.
    for (const QList<QRect> *avoided : {&room.keepClear, &room.inUse}) {
        for (const int top : std::as_const(tops)) {
            for (const int left : {centred, right}) {
                const QRect place(QPoint(left, top), note);
                if (!hides(place, *avoided))
                    return place;
            }
        }
    }
    return QRect(QPoint(centred, highest), note);
}

} // namespace NotePlacement
