/*
 * Sets the icon over Qt's own X connection in two stages: prepare() asks for the property's name
 * without waiting, and set() collects the answer when first needed and keeps it for later windows.
 * Without an earlier prepare(), set() asks by itself and waits.
 */
#include "platform/window/X11IconProperty.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <xcb/xcb.h>

namespace X11IconProperty {

namespace {

xcb_connection_t *connection()
{
    const auto *x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::optional<xcb_intern_atom_cookie_t> &asked()
{
    static std::optional<xcb_intern_atom_cookie_t> cookie;
    return cookie;
}

xcb_atom_t propertyName(xcb_connection_t *x)
{
    static xcb_atom_t name = XCB_ATOM_NONE;
    if (name != XCB_ATOM_NONE)
        return name;
    prepare();
    if (!asked())
        return XCB_ATOM_NONE;
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(x, *asked(), nullptr);
    // A reply can be fetched only once, so the cookie is dropped. After a failed request the name
    // stays XCB_ATOM_NONE and the next call asks again.
    asked().reset();
    if (reply) {
        name = reply->atom;
        std::free(reply);
    }
    return name;
}

} // namespace

void prepare()
{
    xcb_connection_t *x = connection();
    if (!x || asked())
        return;
    static const char name[] = "_NET_WM_ICON";
    asked() = xcb_intern_atom(x, 0, sizeof name - 1, name);
    // The largest request the server takes, which set() checks against.
    xcb_prefetch_maximum_request_length(x);
}

bool set(QWindow *window, const QList<quint32> &content)
{
    xcb_connection_t *x = connection();
    if (!x || !window || content.isEmpty())
        return false;
    // A request larger than the server takes would close the connection.
    constexpr quint64 requestHeader = 24;
    // XCB gives the maximum in four-byte units. One 256 by 256 picture has 65538 values and needs
    // 24 + 262152 = 262176 bytes.
    if (requestHeader + quint64(content.size()) * 4 >
        quint64(xcb_get_maximum_request_length(x)) * 4)
        return false;
    const xcb_atom_t name = propertyName(x);
    if (name == XCB_ATOM_NONE)
        return false;
    // The outcome is not checked: true means handed to XCB, not applied by the server.
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), name,
                        XCB_ATOM_CARDINAL, 32, quint32(content.size()), content.constData());
    return true;
}

} // namespace X11IconProperty
