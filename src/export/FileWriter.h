#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>

// A file that has been written: its name and the folder it is in.
struct WrittenFile
{
    QString name;
    QString folder; // as text (platform/files/FileName); "" when not known
};

// Writes bytes to path on a worker thread, replacing an existing file only by
// a complete new one (platform/files/ReplacingWrite). A relative path is
// taken in the working folder as it is at the moment of the call, held open
// from then on. The future fails with a Failure told to the owner as the
// file not having been saved. A write under way when the window closes is
// finished before the program ends. Call it on the UI thread: the future
// finishes there.
QFuture<WrittenFile> writeFileReplacing(const QString &path, const QByteArray &bytes);

// The same for bytes that make() produces on the worker thread first; what
// it throws fails the future.
QFuture<WrittenFile> writeFileReplacing(const QString &path, std::function<QByteArray()> make);
