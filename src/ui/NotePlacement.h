#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a note floats over its host: the first place from the top down,
// centred or at the right, that hides nothing the host keeps clear (a card's
// slots, its print button). Where every place would hide some of it (a
// small screen), the first that hides nothing the pointer or the focus is
// in; the places tried are the top, the bottom and right below each thing
// kept clear.
namespace NotePlacement {

struct Room
{
    QSize host;
    int top = 0;    // the host's title bar ends here
    int margin = 0; // from the title bar and the host's edges
    QList<QRect> keepClear;
    QList<QRect> inUse; // of keepClear, what the pointer or the focus is in
};

QRect place(const Room &room, QSize note);

} // namespace NotePlacement
