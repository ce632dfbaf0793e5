#pragma once

#include "platform/clipboard/ClipboardData.h"
#include "platform/work/HandOff.h"

#include <QClipboard>
#include <QFuture>
#include <QGuiApplication>
#include <memory>
#include <type_traits>

class QThreadPool;

// Reads the clipboard so that its owner, however slow, large or silent,
// never stops the window. Where the program can talk to the clipboard's
// owner itself (X11), read(data) runs on a thread of its own with data
// fetched over a connection of its own: each fetch waits at most a few
// seconds for every answer (not for the whole transfer, which takes as long
// as the owner needs) and stops at maxBytes. Elsewhere the system hands the
// data over at once and read(data) runs on the UI thread with Qt's own.
// done(result) runs on the UI thread; it is dropped when receiver goes first.
namespace ClipboardReading {

// Data fetched over the program's own connection to the clipboard's
// owner, or null where there is none. Call it on the thread that reads it.
std::unique_ptr<ClipboardData> fetchedData(qint64 maxBytes);
bool fetchesItself();
QThreadPool *pool();

template <typename Read, typename Done>
void read(QObject *receiver, qint64 maxBytes, Read &&read, Done &&done)
{
    using Outcome = std::invoke_result_t<std::decay_t<Read>, const QMimeData *>;
    if (!fetchesItself()) {
        done(read(QGuiApplication::clipboard()->mimeData()));
        return;
    }
    HandOff::run(
        pool(), receiver,
        [maxBytes, read = std::forward<Read>(read)]() mutable {
            const std::unique_ptr<ClipboardData> data = fetchedData(maxBytes);
            return read(static_cast<const QMimeData *>(data.get()));
        },
        [done = std::forward<Done>(done)](const QFuture<Outcome> &finished) mutable {
            done(finished.result());
        });
}

} // namespace ClipboardReading
