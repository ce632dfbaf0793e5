#pragma once

#include "platform/work/HandOff.h"

#include <QString>
#include <memory>

class QThreadPool;

// Work the user asked for that must not be lost when the window closes: a
// file being written, a PDF being made, a print job. Each piece is known by
// a token while it runs. When the event loop has ended, finishAll() lets
// the pieces still under way finish, for a few seconds at most.
namespace UnfinishedWork {

// One piece of work; it counts as finished once done() has been called or
// the last copy of its token has gone, whichever comes first.
class Piece
{
public:
    explicit Piece(QString what);
    ~Piece();
    Piece(const Piece &) = delete;
    Piece &operator=(const Piece &) = delete;

    void done();

private:
    quint64 m_id;
};
using Token = std::shared_ptr<Piece>;

// what names the work in a diagnostic line ("writing menu.pdf"). Any thread.
Token begin(const QString &what);

// The pieces under way.
int count();

// Runs the event loop until every piece has finished, or timeoutMs have
// passed; then writes one diagnostic line for each piece left, which is
// abandoned. Returns whether all finished. Call it on the UI thread.
bool finishAll(int timeoutMs = 5000);

// Threads for such work and for reading the user's files, apart from Qt's
// global pool (which painting needs) and never waited for at exit.
QThreadPool *pool();

// Runs work() on pool() as a piece named what; the future finishes on the UI
// thread (call it there), and the piece counts as finished once it has.
template <typename Work> auto run(const QString &what, Work &&work)
{
    return HandOff::onPool(pool(), std::forward<Work>(work),
                           [token = begin(what)] { token->done(); });
}

} // namespace UnfinishedWork
