#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

// Runs a dialog program as a child process, for the backends whose dialog is a
// separate program (Linux dialog programs, macOS osascript).
class FileOpenDialogProcess
{
public:
    // What an answer may hold: one path on one line; a path a line (several
    // chosen on Linux); or a list of paths on one line (several chosen on
    // macOS).
    enum class AnswerForm { OnePath, PathPerLine, PathList };

    // The longest answer taken, in bytes: a few times the longest path a
    // system allows (4096 bytes on Linux, 1024 on macOS), or room for a few
    // hundred such paths where several may be chosen. No real answer comes
    // near it; a program that writes more is ended there, so that a runaway
    // dialog never fills the memory or holds up the window.
    static constexpr qsizetype maxOnePathBytes = 16 * 1024;
    static constexpr qsizetype maxSeveralPathsBytes = 1024 * 1024;
    static qsizetype maxAnswerBytes(AnswerForm form);

    // Full path of `name` on the program search path as it is now, "" when missing.
    static QString find(const QString &name);

    // Fails on the next event-loop turn with
    // "Couldn't find the executable <name> in the path.", so that a handler
    // attached after the call still sees it.
    static QFuture<QStringList> notFound(const QString &name);

    // Starts `program` directly (no shell, working directory inherited) and
    // answers on the calling thread with its standard output as checkedAnswer()
    // takes it. A failure to start, a crash, a non-zero exit or a refused
    // answer answers "", the refusal with one diagnostic line. Output beyond
    // maxAnswerBytes(form) is never read: the program is ended at once.
    // Standard error is dropped.
    static QFuture<QString> run(const QString &program, const QStringList &arguments,
                                AnswerForm form = AnswerForm::OnePath);

    // Output bytes as the answer text: decoded, one trailing "\n" removed;
    // bytes that are no UTF-8 are kept (platform/files/FileName).
    static QString answerText(const QByteArray &output);

    // A dialog program's whole standard output judged as an answer: its
    // text (answerText()), or why it is no answer of that form, in words
    // that can follow "it ": longer than maxAnswerBytes(form), a NUL byte
    // (which would cut the path short where the system reads it), or more
    // than one line where one path was asked for.
    struct CheckedAnswer
    {
        QString text;
        QString refusal; // "" when the answer is taken
    };
    static CheckedAnswer checkedAnswer(const QByteArray &output, AnswerForm form);
};
