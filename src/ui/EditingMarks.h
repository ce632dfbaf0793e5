#pragma once

#include <QPointer>
#include <QWidget>

// The marks of editing (text caret, focus ring, drop highlight) belong on
// screen, never in a picture of the card. A capture hides them while it
// renders; widgets that paint their own marks ask whether they are hidden.
namespace EditingMarks {

// Whether the widget (or one of its parents) is being rendered with its
// marks of editing hidden right now.
bool hidden(const QWidget *widget);

// While it lives, the region renders without marks of editing. A text
// editor with the focus is told the window has gone inactive, which takes
// its caret away without a real focus change (nothing for screen readers
// to announce), and told the opposite afterwards.
class Hidden
{
public:
    explicit Hidden(QWidget *region);
    ~Hidden();
    Hidden(const Hidden &) = delete;
    Hidden &operator=(const Hidden &) = delete;

private:
    QWidget *m_region;
    QPointer<QWidget> m_editor;
};

} // namespace EditingMarks
