#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

// Runs a dialog program as a child process, for the backends whose dialog is a
// separate program (Linux dialog programs, macOS osascript).
class FileOpenDialogProcess
{
public:
    // Full path of `name` on the program search path as it is now, "" when missing.
    static QString find(const QString &name);

    // Fails on the next event-loop turn with
    // "Couldn't find the executable <name> in the path.", so that a handler
    // attached after the call still sees it.
    static QFuture<QStringList> notFound(const QString &name);

    // Starts `program` directly (no shell, working directory inherited) and
    // answers on the calling thread with its standard output, decoded, less its
    // one trailing line break. A failure to start, a crash or a non-zero exit
    // answers "". Standard error is dropped.
    static QFuture<QString> run(const QString &program, const QStringList &arguments);

    // Output bytes as the answer text: decoded, one trailing "\n" removed.
    static QString answerText(const QByteArray &output);
};
