/*
 * Fetches the clipboard as an X11 client on its own connection. targets() and fetch() both go
 * through convert(), which asks the owner to store its data in a property of a private window and
 * waits for the notice; the data is then read from that property, whole or, for the INCR type,
 * part by part. All transfers share that one property, so they must run one after another. Waits
 * for the owner have a deadline in waitFor(), while replies of the X server itself are waited for
 * without one.
 */
#include "platform/clipboard/X11SelectionTransfer.h"

#include <QDeadlineTimer>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

// xcb allocates replies and events with malloc, so they are released with free, not delete.
struct FreeReply
{
    void operator()(void *reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The property that the owner fills on the window: a name of the program's own.
const QByteArray propertyName("MENUKAART_CLIPBOARD");

} // namespace

X11SelectionTransfer::X11SelectionTransfer(int answerMs) : m_answerMs(answerMs)
{
    m_connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, so the state has to be asked for. The
    // window and atoms are then not set up, which is why targets() and fetch() check the
    // connection first.
    if (xcb_connection_has_error(m_connection))
        return;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    // Property changes on the window pace a transfer in parts.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped; it exists to hold the property and receive the events.
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    m_clipboard = atom("CLIPBOARD");
    m_targets = atom("TARGETS");
    m_incr = atom("INCR");
    m_property = atom(propertyName);
}

X11SelectionTransfer::~X11SelectionTransfer()
{
    // Disconnecting destroys the window; an owner still handing parts over
    // learns so from its next write.
    xcb_disconnect(m_connection);
}

X11SelectionTransfer::Atom X11SelectionTransfer::atom(const QByteArray &name)
{
    // The 0 has the server create the name if it does not exist yet. Without a reply the atom is
    // None.
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : Atom(XCB_ATOM_NONE);
}

// Returns the first event that passes test, or null when the time is up or the connection breaks.
// The caller owns the event and must free it; events that fail the test are discarded for good.
// The deadline covers the whole wait, so unrelated events do not extend it.
xcb_generic_event_t *X11SelectionTransfer::waitFor(const EventTest &test, int ms)
{
    const QDeadlineTimer deadline(ms);
    // Requests are buffered; unsent, they would leave the owner nothing to answer.
    xcb_flush(m_connection);
    for (;;) {
        // Queued events are taken before sleeping, because xcb may already have read them off the
        // socket while fetching a reply, and poll() would not report those. Looking here before
        // checking the deadline also catches an event that arrived during the last sleep.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if (test(event))
                return event;
            std::free(event);
        }
        const qint64 left = deadline.remainingTime();
        if (xcb_connection_has_error(m_connection) || left == 0)
            return nullptr;
        pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&connection, 1, int(left));
    }
}

bool X11SelectionTransfer::convert(Atom target, const QByteArray &name, int ms,
                                   ClipboardData::Shortfall *shortfall)
{
    // Removes what an earlier transfer may have left, so that it cannot be read as this answer.
    xcb_delete_property(m_connection, m_window, m_property);
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property,
                          XCB_CURRENT_TIME);
    const Reply<xcb_generic_event_t> answer(waitFor(
        [&](const xcb_generic_event_t *event) {
            // The owner delivers this event through SendEvent, which sets the top bit of the type;
            // the mask removes it.
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                return false;
            const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event);
            // Comparing the target keeps a late answer to an earlier request for another format
            // from being taken for this one.
            return notify->requestor == m_window && notify->selection == m_clipboard &&
                   notify->target == target;
        },
        ms));
    const QString format = QString::fromLatin1(name);
    if (!answer && target == m_targets) {
        shortfall->reason = QStringLiteral("the clipboard holds nothing, or the program that "
                                           "holds it does not answer");
        return false;
    }
    if (!answer) {
        shortfall->reason =
            QStringLiteral("the program that holds the clipboard did not hand over %1 within %2 s")
                .arg(format)
                .arg(ms / 1000.0);
        return false;
    }
    // An answer without a property is the protocol's refusal: nothing was stored.
    if (reinterpret_cast<const xcb_selection_notify_event_t *>(answer.get())->property ==
        XCB_ATOM_NONE) {
        shortfall->reason =
            QStringLiteral("the program that holds the clipboard does not hand over %1")
                .arg(format);
        return false;
    }
    return true;
}

// Asks for zero bytes from offset 0, so the reply carries only the type and, in bytes_after, the
// full size. The property stays in place.
bool X11SelectionTransfer::probeProperty(Atom *type, qint64 *size)
{
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        m_connection,
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
        nullptr));
    if (!reply)
        return false;
    *type = reply->type;
    *size = reply->bytes_after;
    return true;
}

// Appends the property's value and returns its length, which is 0 for an empty one. Returns -1 and
// leaves bytes alone when there is no reply or the value exceeds limit; only the second case sets
// larger. With limit 10 it asks for 10 / 4 + 1 = 3 units, or 12 bytes; a 40-byte value leaves 28
// behind, and larger becomes 12 + 28 = 40. The cap on units keeps the length in bytes within an
// int.
qint64 X11SelectionTransfer::appendProperty(bool remove, qint64 limit, QByteArray *bytes,
                                            qint64 *larger)
{
    // One 32-bit unit more than the limit, to see whether there is more.
    const uint32_t units = uint32_t(qMin<qint64>(limit / 4 + 1, 0x1fffffff));
    // With remove set, the server deletes the property only if this read reaches its end.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_connection,
                               xcb_get_property(m_connection, remove ? 1 : 0, m_window, m_property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, units),
                               nullptr));
    if (!reply)
        return -1;
    const int length = xcb_get_property_value_length(reply.get());
    // Widened first, as the sum of the two 32-bit values could wrap around.
    if (qint64(length) + reply->bytes_after > limit) {
        if (larger)
            *larger = qint64(length) + reply->bytes_after;
        return -1;
    }
    // Straight from the reply into the transfer's buffer: a large picture
    // is copied once.
    bytes->append(static_cast<const char *>(xcb_get_property_value(reply.get())), length);
    return length;
}

QByteArray X11SelectionTransfer::readProperty(bool remove, qint64 limit)
{
    QByteArray value;
    appendProperty(remove, limit, &value);
    return value;
}

QStringList X11SelectionTransfer::targets(QString *failure)
{
    if (xcb_connection_has_error(m_connection)) {
        *failure = QStringLiteral("cannot reach the X server");
        return {};
    }
    ClipboardData::Shortfall shortfall;
    if (!convert(m_targets, "TARGETS", m_answerMs, &shortfall)) {
        *failure = shortfall.reason;
        return {};
    }
    // Far more targets than any owner offers.
    const QByteArray value = readProperty(true, 4096 * qint64(sizeof(Atom)));
    // The value is a plain array of atoms; the division drops an incomplete one at the end.
    const int count = int(value.size() / sizeof(Atom));
    // All the requests go out before the first reply is awaited, so the names cost about one round
    // trip instead of one each.
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (int i = 0; i < count; ++i) {
        Atom target;
        std::memcpy(&target, value.constData() + i * sizeof(Atom), sizeof target);
        cookies << xcb_get_atom_name(m_connection, target);
    }
    QStringList names;
    for (const xcb_get_atom_name_cookie_t cookie : cookies) {
        const Reply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_connection, cookie, nullptr));
        // An atom the server cannot name is left out.
        if (name) {
            names << QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                         xcb_get_atom_name_name_length(name.get()));
        }
    }
    return names;
}

X11SelectionTransfer::Fetched X11SelectionTransfer::fetch(const QByteArray &target, qint64 maxBytes)
{
    Fetched fetched;
    if (xcb_connection_has_error(m_connection)) {
        fetched.shortfall.reason = QStringLiteral("cannot reach the X server");
        return fetched;
    }
    // The owner may have to produce the data first, so this wait has its own multiple of the
    // answer time.
    if (!convert(atom(target), target, dataWaitFactor * m_answerMs, &fetched.shortfall))
        return fetched;
    Atom type = XCB_ATOM_NONE;
    qint64 size = 0;
    if (!probeProperty(&type, &size)) {
        fetched.shortfall.reason =
            QStringLiteral("the X server lost the clipboard's %1").arg(QString::fromLatin1(target));
        return fetched;
    }
    // Under this type the property holds only a size announcement, not data, so it must be checked
    // before size is judged.
    if (type == m_incr)
        return fetchInParts(target, maxBytes);
    if (size > maxBytes) {
        // Deleting the property frees the data on the server and tells the owner that the transfer
        // is over. A value of exactly maxBytes is still taken.
        xcb_delete_property(m_connection, m_window, m_property);
        fetched.shortfall = {true, size, {}};
        return fetched;
    }
    // Reserving the probed size spares the append a reallocation.
    fetched.bytes.reserve(size);
    appendProperty(true, maxBytes, &fetched.bytes);
    return fetched;
}

X11SelectionTransfer::Fetched X11SelectionTransfer::fetchInParts(const QByteArray &name,
                                                                 qint64 maxBytes)
{
    Fetched fetched;
    // The owner announces a lower bound of the size. Beyond what is taken,
    // the transfer is never begun: the property stays, and the owner gives
    // up on it.
    const QByteArray announcement = readProperty(false, sizeof(quint32));
    // Stays 0 when no usable announcement is there; the limit is then enforced by the loop alone.
    quint32 announced = 0;
    if (announcement.size() >= int(sizeof announced))
        std::memcpy(&announced, announcement.constData(), sizeof announced);
    if (announced > maxBytes) {
        fetched.shortfall = {true, announced, {}};
        return fetched;
    }
    // Collected apart from fetched, so that a transfer that breaks off returns its shortfall and
    // no truncated data.
    QByteArray bytes;
    bytes.reserve(qsizetype(announced));
    // Deleting the property asks for the first part, and reading each part
    // with delete for the next; an empty part ends the transfer.
    xcb_delete_property(m_connection, m_window, m_property);
    for (;;) {
        // The time starts anew for each part, so a long transfer may go on as long as parts keep
        // coming.
        const Reply<xcb_generic_event_t> part(waitFor(
            [this](const xcb_generic_event_t *event) {
                if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                // Our own deletions raise property events too; only a new value is a part.
                return notify->window == m_window && notify->atom == m_property &&
                       notify->state == XCB_PROPERTY_NEW_VALUE;
            },
            dataWaitFactor * m_answerMs));
        if (!part) {
            fetched.shortfall.reason =
                QStringLiteral("the program that holds the clipboard stopped handing over %1 "
                               "after %2 bytes (nothing came for %3 s)")
                    .arg(QString::fromLatin1(name))
                    .arg(bytes.size())
                    .arg(dataWaitFactor * m_answerMs / 1000.0);
            return fetched;
        }
        qint64 larger = 0;
        // The limit is what remains. With maxBytes 100 and 90 bytes collected, a 25-byte part
        // exceeds the remaining 10 and is reported as at least 90 + 25 = 115. At exactly 100 the
        // limit is 0, and the empty part still ends the transfer normally.
        const qint64 appended = appendProperty(true, maxBytes - bytes.size(), &bytes, &larger);
        if (appended == 0)
            break; // the empty part: all is there
        // Tested before the negative result, which an oversized part gives as well; what is left
        // after this is a missing reply.
        if (larger > 0) {
            fetched.shortfall = {true, bytes.size() + larger, {}};
            return fetched;
        }
        if (appended < 0) {
            fetched.shortfall.reason = QStringLiteral("the X server lost the clipboard's %1")
                                           .arg(QString::fromLatin1(name));
            return fetched;
        }
    }
    fetched.bytes = bytes;
    return fetched;
}
