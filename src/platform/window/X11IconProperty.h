#pragma once

#include <QImage>
#include <QList>

class QWindow;

// The icon of an X11 window as the window manager reads it (_NET_WM_ICON),
// set directly from content made beforehand. Qt's own way converts and
// copies every size again on the UI thread, for each window (milliseconds
// of the start for a 256-pixel icon).
namespace X11IconProperty {

// The property's content for pictures: for each, its width, its height and
// its pixels as non-premultiplied ARGB, row by row. Null pictures are left
// out. Any thread.
QList<quint32> content(const QList<QImage> &pictures);

// Asks the X server ahead for the property's name and its largest request,
// so that set() need not wait for them. UI thread; does nothing off X11.
void prepare();

// Sets content as the icon of window, whose native window must exist.
// False when the window is not an X11 window of this application (another
// window system, or a build without X11) or the content is empty or too
// large for one request. UI thread.
bool set(QWindow *window, const QList<quint32> &content);

} // namespace X11IconProperty
