#include "platform/window/X11IconProperty.h"

namespace X11IconProperty {

// No X11 in this build: Qt sets every window's icon itself.
void prepare() {}

bool set(QWindow *, const QList<quint32> &)
{
    return false;
}

} // namespace X11IconProperty
