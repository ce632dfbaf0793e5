#pragma once

#include "platform/clipboard/ClipboardData.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <xcb/xcb.h>

// The asking side of the X11 clipboard (ICCCM's selection transfer, large
// data in INCR parts) on a connection and an unseen window of its own, so
// that waiting for the clipboard's owner blocks only the thread that asks.
// The owner's list of formats is waited for at most answerMs: an owner that
// does not give it is taken to hang. Once it has answered, its data may take
// longer to come (a program may encode a large picture first), and each part
// of a transfer in parts is waited for at most dataWaitFactor * answerMs; the
// whole transfer takes as long as the owner keeps handing parts over. Use it
// on one thread.
class X11SelectionTransfer
{
public:
    static constexpr int defaultAnswerMs = 5000;
    static constexpr int dataWaitFactor = 6;

    // Connects to the X server of the DISPLAY variable, the one Qt uses.
    explicit X11SelectionTransfer(int answerMs = defaultAnswerMs);
    ~X11SelectionTransfer();
    X11SelectionTransfer(const X11SelectionTransfer &) = delete;
    X11SelectionTransfer &operator=(const X11SelectionTransfer &) = delete;

    // The names of the targets (formats) the clipboard's owner offers, or
    // none, with why in failure.
    QStringList targets(QString *failure);

    struct Fetched
    {
        QByteArray bytes;
        ClipboardData::Shortfall shortfall;
    };
    // The owner's bytes in target, at most maxBytes of them.
    Fetched fetch(const QByteArray &target, qint64 maxBytes);

private:
    using EventTest = std::function<bool(const xcb_generic_event_t *)>;
    using Atom = uint32_t;

    Atom atom(const QByteArray &name);
    // The next event that passes test, or null when none came within ms or
    // the connection broke. The caller frees it.
    xcb_generic_event_t *waitFor(const EventTest &test, int ms);
    // Asks the owner for target into the window's property; true when it
    // put the data there, else why not in shortfall.
    bool convert(Atom target, const QByteArray &name, int ms, ClipboardData::Shortfall *shortfall);
    // The window's property: its type and size in bytes (false when it
    // cannot be read), or its value, deleted after reading if remove. A
    // value of more than limit bytes (an owner may append to a property far
    // beyond what one request carries) is not read: *larger is set instead.
    // appendProperty() gives the bytes it appended, -1 when it could not.
    bool probeProperty(Atom *type, qint64 *size);
    qint64 appendProperty(bool remove, qint64 limit, QByteArray *bytes, qint64 *larger = nullptr);
    QByteArray readProperty(bool remove, qint64 limit);
    Fetched fetchInParts(const QByteArray &name, qint64 maxBytes);

    xcb_connection_t *m_connection = nullptr;
    int m_answerMs;
    uint32_t m_window = 0;
    Atom m_clipboard = 0;
    Atom m_targets = 0;
    Atom m_incr = 0;
    Atom m_property = 0;
};
