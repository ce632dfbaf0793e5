#pragma once

#include "platform/files/Folder.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QtGlobal>

// Small helpers shared by the tests.

// Makes a directory the working directory for as long as it lives.
class WorkingDirectory
{
public:
    explicit WorkingDirectory(const QString &path) : m_saved(QDir::currentPath())
    {
        QDir::setCurrent(path);
        WorkingFolder::remember();
    }
    ~WorkingDirectory()
    {
        QDir::setCurrent(m_saved);
        WorkingFolder::remember();
    }

private:
    QString m_saved;
};

// Runs the event loop until it has nothing left to do now: no posted event,
// no timer due. What a chain of continuations would still send is sent.
inline void runUntilIdle()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 10000; ++turn) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// The dialog programs running now (each a child of the application while it runs).
inline int runningDialogs()
{
    int running = 0;
    for (const QProcess *process :
         qApp->findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly))
        running += process->state() == QProcess::Running;
    return running;
}

// Waits until every dialog program has ended and its answer has been taken.
inline bool dialogsAnswered()
{
    if (!QTest::qWaitFor([] {
            return qApp->findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
        }))
        return false;
    // What the answers set off is queued behind them.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    return true;
}

// The warnings written while it lives, one entry per line.
class WarningRecorder
{
public:
    WarningRecorder() { s_previous = qInstallMessageHandler(record); }
    ~WarningRecorder()
    {
        qInstallMessageHandler(s_previous);
        s_lines.clear();
    }
    static const QStringList &lines() { return s_lines; }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg)
            s_lines += text.split(u'\n');
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};
