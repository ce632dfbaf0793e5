/*
 * Serves X selection requests from its own thread, following a script fixed at construction.
 * takeSelections() connects, claims the selections and starts the thread; from then on run()
 * drains the connection's events into handle(), which passes requests to answer() and property
 * changes to partTaken(). An INCR answer only announces itself and fills m_transfer; each delete
 * of the property by the requestor then draws one sendPart(). The test's thread reaches the
 * running one through the locked request list and three atomics, nothing else.
 */
#pragma once

// A clipboard owner of the test's own: an X client on its own connection and
// thread that takes CLIPBOARD and PRIMARY and answers requests for them as a
// script says: not at all (a program that hangs), with the whole data at
// once, or in INCR parts, slowly, stopping halfway or holding a part back
// until the test lets it go.

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <cstring>
#include <poll.h>
#include <xcb/xcb.h>

struct OwnerScript
{
    QHash<QByteArray, QByteArray> data; // each target offered and its bytes
    // Requests left unanswered are still recorded for takeRequests().
    bool answers = true;                // false: no request is ever answered
    int partBytes = 0;                  // > 0: the data goes over in INCR parts of this size
    qint64 announced = -1;              // the size an INCR transfer announces (-1: the real one)
    // Counted like partsSent(): 2 lets two parts out, 0 leaves the requestor with the announcement
    // alone. A value equal to the number of parts withholds just the empty one that ends the
    // transfer.
    int stallAfterParts = -1;           // >= 0: no part after this many
    int partDelayMs = 0;                // a slow owner: the wait before each part
    int dataDelayMs = 0;                // a slow owner: the wait before it answers for data
    // Counted from 0: with 1, one part goes out and the second is held.
    int holdBeforePart = -1;            // >= 0: this part waits for letGo()
};

class X11ClipboardOwner : public QThread
{
public:
    explicit X11ClipboardOwner(OwnerScript script = {}) : m_script(std::move(script)) {}

    ~X11ClipboardOwner() override
    {
        // run() sees this after its poll of at most 20 ms and any scripted delay. The thread must
        // have ended before the disconnect, as it uses the connection until then.
        requestInterruption();
        wait();
        // Null only if takeSelections() was never called: xcb_connect() returns an object even
        // when it fails, and that too has to be freed.
        if (m_connection)
            xcb_disconnect(m_connection);
    }

    // Connects, takes both selections and starts answering.
    bool takeSelections()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // Never mapped: it serves only as the owner's identity.
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        m_targets = atom("TARGETS");
        m_incr = atom("INCR");
        // Setting an owner reports no result, so each selection is read back to see whether this
        // window really has it.
        for (const xcb_atom_t selection : {atom("CLIPBOARD"), xcb_atom_t(XCB_ATOM_PRIMARY)}) {
            xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);
            xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
                m_connection, xcb_get_selection_owner(m_connection, selection), nullptr);
            const bool owned = owner && owner->owner == m_window;
            free(owner);
            if (!owned)
                return false;
        }
        // The connection, window and atoms are all set by now, so run() can read them without a
        // lock.
        start();
        return true;
    }

    // The targets asked for since the last call, in order.
    QStringList takeRequests()
    {
        const QMutexLocker locker(&m_lock);
        return std::exchange(m_requests, {});
    }

    int partsSent() const { return m_partsSent; }
    bool isHolding() const { return m_holding; }
    // Stays set: called before the held part is due, it means nothing is held at all.
    void letGo() { m_letGo = true; }

protected:
    void run() override
    {
        pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!isInterruptionRequested()) {
            // Emptied before the poll, because waiting for a reply in atom() or atomName() can
            // already have moved events from the socket into xcb's queue, where poll() would not
            // see them.
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                handle(event);
                free(event);
            }
            // The held part is sent here rather than in letGo(), so that only this thread touches
            // m_transfer.
            if (m_holding && m_letGo) {
                m_holding = false;
                sendPart();
            }
            // xcb buffers requests; unflushed, the answers would stay here while the requestor
            // waits.
            xcb_flush(m_connection);
            // Neither letGo() nor an interruption wakes the poll, so the timeout bounds how late
            // they are noticed.
            poll(&connection, 1, 20);
        }
    }

private:
    struct Transfer
    {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0;
        xcb_atom_t type = 0;
        QByteArray bytes;
        qsizetype sent = 0;
        bool active = false;
    };

    void handle(const xcb_generic_event_t *event)
    {
        // The top bit marks events sent by another client with SendEvent; the type is in the rest.
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST)
            answer(*reinterpret_cast<const xcb_selection_request_event_t *>(event));
        else if (type == XCB_PROPERTY_NOTIFY)
            partTaken(*reinterpret_cast<const xcb_property_notify_event_t *>(event));
    }

    void answer(const xcb_selection_request_event_t &request)
    {
        const QByteArray target = atomName(request.target);
        {
            const QMutexLocker locker(&m_lock);
            m_requests << QString::fromLatin1(target);
        }
        if (!m_script.answers)
            return;
        // TARGETS is answered without this delay; only requests for data are slow.
        if (request.target != m_targets && m_script.dataDelayMs > 0)
            QThread::msleep(m_script.dataDelayMs);
        // By the ICCCM, a requestor that names no property gets the data in one named after the
        // target.
        const xcb_atom_t property =
            request.property != XCB_ATOM_NONE ? request.property : request.target;
        xcb_atom_t answered = property;
        if (request.target == m_targets) {
            QList<xcb_atom_t> offered{m_targets};
            for (auto it = m_script.data.cbegin(); it != m_script.data.cend(); ++it)
                offered << atom(it.key());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, uint32_t(offered.size()), offered.constData());
        } else if (!m_script.data.contains(target)) {
            // A notify without a property tells the requestor that it was refused.
            answered = XCB_ATOM_NONE;
        } else if (m_script.partBytes > 0) {
            m_transfer = {request.requestor,           property, request.target,
                          m_script.data.value(target), 0,        true};
            // The parts are paced by the requestor's deletes of the property.
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Must come before the announcement: the requestor's delete of that property asks for
            // the first part, and would otherwise go unseen. Event masks are kept per client, so
            // the requestor's own is not changed.
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK,
                                         &events);
            const quint32 size =
                quint32(m_script.announced >= 0 ? m_script.announced : m_transfer.bytes.size());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                m_incr, 32, 1, &size);
        } else {
            const QByteArray bytes = m_script.data.value(target);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                request.target, 8, uint32_t(bytes.size()), bytes.constData());
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered;
        xcb_send_event(m_connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    void partTaken(const xcb_property_notify_event_t &notify)
    {
        // Writing a part also raises a notify, with the state "new value"; only deletes count. The
        // delete of the final empty part finds the transfer no longer active.
        if (!m_transfer.active || notify.window != m_transfer.requestor ||
            notify.atom != m_transfer.property || notify.state != XCB_PROPERTY_DELETE)
            return;
        if (m_script.stallAfterParts >= 0 && m_partsSent >= m_script.stallAfterParts)
            return;
        if (m_script.holdBeforePart >= 0 && m_partsSent == m_script.holdBeforePart && !m_letGo) {
            m_holding = true;
            return;
        }
        sendPart();
    }

    // The next part, or the empty one that ends the transfer.
    void sendPart()
    {
        // Sleeps on the event thread, so other requests wait as well.
        if (m_script.partDelayMs > 0)
            QThread::msleep(m_script.partDelayMs);
        // Ten bytes in parts of 4 go as 4, 4 and 2; the next mid() starts at the end and gives the
        // empty part.
        const QByteArray part = m_transfer.bytes.mid(m_transfer.sent, m_script.partBytes);
        m_transfer.sent += part.size();
        m_transfer.active = !part.isEmpty();
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_transfer.requestor,
                            m_transfer.property, m_transfer.type, 8, uint32_t(part.size()),
                            part.constData());
        // Adds 1 for a part with bytes and 0 for the closing one. The count is not reset between
        // transfers.
        m_partsSent += !part.isEmpty();
    }

    xcb_atom_t atom(const QByteArray &name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    QByteArray atomName(xcb_atom_t atom)
    {
        xcb_get_atom_name_reply_t *reply =
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr);
        // The name in the reply has no terminating zero, hence the explicit length.
        const QByteArray name =
            reply ? QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply))
                  : QByteArray();
        free(reply);
        return name;
    }

    const OwnerScript m_script;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_targets = 0;
    xcb_atom_t m_incr = 0;
    Transfer m_transfer;
    // Guards m_requests only.
    QMutex m_lock;
    QStringList m_requests;
    std::atomic<int> m_partsSent{0};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_letGo{false};
};
