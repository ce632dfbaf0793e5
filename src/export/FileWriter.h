#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

// Writes bytes to path on a worker thread, replacing an existing file only by
// a complete new one. A relative path is taken against the working directory
// at the moment of the call. The future fails with a Failure carrying the
// path and the file operation's error text. Call it on the UI thread: the
// future finishes there.
QFuture<void> writeFileReplacing(const QString &path, const QByteArray &bytes);
