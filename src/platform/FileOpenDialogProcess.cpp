/*
 * Wraps one run of a child process in a future. run() starts the program, lets its output collect
 * until it ends, and answers with the text that answerText() makes of it; a cancel, a crash or a
 * failed start answers with an empty text, and the last two also leave a warning. notFound()
 * instead gives a future that fails. The answers come through Qt's event loop, so the calling
 * thread must be running one.
 */
#include "platform/FileOpenDialogProcess.h"

#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

QString FileOpenDialogProcess::find(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

QFuture<QStringList> FileOpenDialogProcess::notFound(const QString &name)
{
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    const QString text = QStringLiteral("Couldn't find the executable %1 in the path.").arg(name);
    // The zero timer puts the failure off until control is back in the event loop; the lambda's
    // copy of the promise keeps it alive until then.
    QTimer::singleShot(0, [promise, text] {
        promise->setException(Failure(text));
        promise->finish();
    });
    return promise->future();
}

QFuture<QString> FileOpenDialogProcess::run(const QString &program, const QStringList &arguments)
{
    // QPromise cannot be copied but the handlers below are, so they share one through the pointer.
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();

    // Parented to the application so a dialog still open at exit is cleaned up
    // with it; otherwise deleted as soon as it has answered.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(arguments);
    // A program that tries to read input gets end of file at once instead of waiting for it.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // Only the first answer counts, so the promise is finished once. The process is deleted later,
    // not here, because this runs inside one of its own signals.
    auto answer = [promise, process](const QString &text) {
        if (promise->future().isFinished())
            return;
        promise->addResult(text);
        promise->finish();
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int exitCode, QProcess::ExitStatus status) {
                         // Cancelling is no failure: it exits with 1.
                         if (status == QProcess::CrashExit) {
                             qWarning().noquote()
                                 << QStringLiteral("The dialog program %1 crashed").arg(process->program());
                         } else if (exitCode != 0 && exitCode != 1) {
                             qWarning().noquote() << QStringLiteral("The dialog program %1 ended with status %2")
                                                         .arg(process->program())
                                                         .arg(exitCode);
                         }
                         // Output counts only after a normal exit with 0: "/a/b.png\n" then gives
                         // "/a/b.png", while the same output with exit code 1 gives "".
                         const bool chosen = status == QProcess::NormalExit && exitCode == 0;
                         answer(chosen ? answerText(process->readAllStandardOutput()) : QString());
                     });
    // A program that never starts sends no finished(); other errors are followed by it.
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         qWarning().noquote() << QStringLiteral("Cannot start the dialog program %1: %2")
                                                     .arg(process->program(), process->errorString());
                         answer(QString());
                     });
    // Started only after both handlers are connected, so that an early failure to start is not
    // missed.
    process->start(QIODevice::ReadOnly);
    return promise->future();
}

QString FileOpenDialogProcess::answerText(const QByteArray &output)
{
    // Just one line feed goes: "a\n\n" becomes "a\n", so a name that itself ends in a line break
    // keeps it.
    QByteArray text = output;
    if (text.endsWith('\n'))
        text.chop(1);
    return QString::fromLocal8Bit(text);
}
