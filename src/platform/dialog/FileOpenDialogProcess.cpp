/*
 * Runs a dialog program without blocking and turns its standard output into one answer text. run()
 * collects output as it arrives and settles its promise from whichever comes first: too much
 * output, the program's end or a failed start. The handlers share the promise and the reading
 * state, which live as long as the connections that hold them. checkedAnswer() judges the bytes
 * both when the limit is passed and at a normal end, so a refusal is worded in one place. In all
 * these cases the future finishes with a text, which is empty when nothing usable came.
 */
#include "platform/dialog/FileOpenDialogProcess.h"

#include "platform/diagnostics/DiagnosticText.h"
#include "platform/files/FileName.h"
#include "platform/work/DeferredReply.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>

#include <memory>

namespace {

// As much of a refused answer as a diagnostic line shows.
constexpr int shownAnswerCharacters = 120;

QString programName(const QProcess *process)
{
    return DiagnosticText::oneLine(process->program());
}

void reportRefusal(const QProcess *process, const QString &refusal)
{
    qWarning().noquote() << QStringLiteral("The answer of the dialog program %1 is refused: it %2; "
                                           "nothing is chosen")
                                .arg(programName(process), refusal);
}

} // namespace

qsizetype FileOpenDialogProcess::maxAnswerBytes(AnswerForm form)
{
    // Both forms that allow several paths share the larger limit.
    return form == AnswerForm::OnePath ? maxOnePathBytes : maxSeveralPathsBytes;
}

QString FileOpenDialogProcess::find(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

QFuture<QStringList> FileOpenDialogProcess::notFound(const QString &name)
{
    return DeferredReply::failure<QStringList>(
        QStringLiteral("Couldn't find the executable %1 in the path.").arg(name));
}

QFuture<QString> FileOpenDialogProcess::run(const QString &program, const QStringList &arguments,
                                            AnswerForm form)
{
    // Shared because several handlers need it and a QPromise cannot be copied.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();

    // Parented to the application so a dialog still open at exit is cleaned up
    // with it; otherwise deleted as soon as it has ended.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    // A program that reads its input meets the end of file at once instead of waiting.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // The output is taken in as it comes, so that no more than the longest
    // answer (and one pipe's worth) is ever held.
    struct Reading
    {
        QByteArray output;
        bool refused = false;
    };
    auto reading = std::make_shared<Reading>();
    auto answer = [promise](const QString &text) {
        // The first answer stands: a promise that has finished takes no second result.
        if (promise->future().isFinished())
            return;
        promise->addResult(text);
        promise->finish();
    };
    // Past the limit: refused at once, and the program ended.
    auto tooLong = [process, reading, form, answer] {
        // An answer of exactly the limit still passes: for one path 16384 bytes are taken and
        // 16385 refused.
        if (reading->output.size() <= maxAnswerBytes(form))
            return false;
        // Set before the kill, whose finished() signal must neither report a crash nor answer
        // again.
        reading->refused = true;
        reportRefusal(process, checkedAnswer(reading->output, form).refusal);
        reading->output.clear();
        answer(QString());
        process->kill();
        return true;
    };
    QObject::connect(process, &QProcess::readyReadStandardOutput, process,
                     [process, reading, tooLong] {
                         // Read even after a refusal, so that output still arriving is thrown away
                         // and does not pile up in the process's buffer.
                         const QByteArray more = process->readAllStandardOutput();
                         if (reading->refused)
                             return;
                         reading->output.append(more);
                         tooLong();
                     });
    QObject::connect(
        process, &QProcess::finished, process,
        [process, reading, form, answer, tooLong](int exitCode, QProcess::ExitStatus status) {
            // Deleted later, since the process is still emitting this signal.
            process->deleteLater();
            if (reading->refused)
                return;
            // Takes what is left in the buffer, which can carry the answer past the limit, hence
            // the second check.
            reading->output.append(process->readAllStandardOutput());
            if (tooLong())
                return;
            // Cancelling is no failure: it exits with 1.
            if (status == QProcess::CrashExit) {
                qWarning().noquote()
                    << QStringLiteral("The dialog program %1 crashed").arg(programName(process));
            } else if (exitCode != 0 && exitCode != 1) {
                qWarning().noquote() << QStringLiteral("The dialog program %1 ended with status %2")
                                            .arg(programName(process))
                                            .arg(exitCode);
            }
            // Output written before a crash or a non-zero exit is dropped, even if it looks like a
            // path.
            if (status != QProcess::NormalExit || exitCode != 0) {
                answer(QString());
                return;
            }
            const CheckedAnswer checked = checkedAnswer(reading->output, form);
            if (!checked.refusal.isEmpty())
                reportRefusal(process, checked.refusal);
            answer(checked.text);
        });
    // A program that never starts sends no finished(); other errors are followed by it.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         // After the other errors the finished handler answers and deletes the
                         // process; doing it here too would act twice.
                         if (error != QProcess::FailedToStart)
                             return;
                         qWarning().noquote()
                             << QStringLiteral("Cannot start the dialog program %1: %2")
                                    .arg(programName(process),
                                         DiagnosticText::oneLine(process->errorString()));
                         answer(QString());
                         process->deleteLater();
                     });
    // Started only once the handlers are connected, so that a failure raised during the start is
    // heard too.
    process->start(QIODevice::ReadOnly);
    return promise->future();
}

QString FileOpenDialogProcess::answerText(const QByteArray &output)
{
    QByteArray text = output;
    // Only one line end goes, as a file name may itself end in one: "a\n\n" becomes "a\n", which
    // checkedAnswer() then refuses unless the form is a path a line.
    if (text.endsWith('\n'))
        text.chop(1);
    // A path's bytes, kept also where they are no UTF-8.
    return FileName::fromBytes(text);
}

FileOpenDialogProcess::CheckedAnswer FileOpenDialogProcess::checkedAnswer(const QByteArray &output,
                                                                          AnswerForm form)
{
    const qsizetype limit = maxAnswerBytes(form);
    // Tested first, so that an oversized output is never decoded whole. One byte more than is
    // shown is taken, so that plain ASCII text comes out longer than the excerpt and gets its "…".
    if (output.size() > limit) {
        // Only the beginning is decoded: the rest may be any size.
        return {{},
                QStringLiteral("is more than %1 bytes long, more than any answer needs (it begins "
                               "\"%2\")")
                    .arg(limit)
                    .arg(DiagnosticText::excerpt(
                        QString::fromLocal8Bit(output.left(shownAnswerCharacters + 1)),
                        shownAnswerCharacters))};
    }
    const QString text = answerText(output);
    const QString shown = DiagnosticText::excerpt(text, shownAnswerCharacters);
    if (output.contains('\0'))
        return {{}, QStringLiteral("holds a NUL byte, which no path holds (\"%1\")").arg(shown)};
    // The closing line end is already gone, so "a\n" passes and "a\nb\n" is refused. A PathList
    // must be one line as well.
    if (form != AnswerForm::PathPerLine && text.contains(QLatin1Char('\n')))
        return {{},
                QStringLiteral("holds more than one line where one path was asked for (\"%1\")")
                    .arg(shown)};
    return {text, {}};
}
